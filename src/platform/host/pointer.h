// The pointer: mouse clicks, the wheel and touch taps, in screen pixels.
// Pointer events are records of their own, queued beside the keys in the
// order they came; keys stay BIOS codes.
#pragma once

#include <cstdint>

enum class PointerKind {
    Click,         // a press of the left button, or a tap
    DoubleClick,   // the second press of a double click (its first came as a Click)
    WheelUp,
    WheelDown,
};

struct PointerEvent {
    PointerKind kind = PointerKind::Click;
    int x = 0, y = 0;   // screen pixels, 0..639 and 0..199
};

// What the key loops that take the pointer read: the next key or pointer
// event, whichever came first.
struct InputEvent {
    bool isPointer = false;
    int key = 0;              // when not a pointer event
    PointerEvent pointer;     // when one
};

// Queues a pointer event after the keys already queued. Backends and the
// key script call it; tests may too.
void pointer_queue_push(const PointerEvent& event);
// Forgets every queued pointer event.
void pointer_queue_clear();
bool pointer_queue_waiting();

// Waits for the next key or pointer event (as key_read waits for a key).
InputEvent input_read();
// The same without the shell's input watch taking anything: for the main
// loop, which acknowledges alarms itself and must not wait for another key.
InputEvent input_read_unwatched();

// Where the 640 x 200 screen lies in a window of outWidth x outHeight
// pixels: scaled by the largest whole number that fits (at least 1) and
// centred, the rest a margin.
struct ScreenPlacement {
    int x = 0, y = 0, scale = 1;
};
ScreenPlacement screen_placement(int outWidth, int outHeight);
// The screen pixel under a window pixel; false in the margin.
bool screen_point_at(const ScreenPlacement& placement, double windowX, double windowY, int* x, int* y);

// Taps give no double clicks of their own: a tap that follows the last one
// within this time and distance is the second press of a double tap.
constexpr int64_t DOUBLE_TAP_MS = 500;
constexpr int DOUBLE_TAP_PIXELS = 8;
struct TapMemory {
    int64_t lastMs = -1;
    int lastX = 0, lastY = 0;
};
// Click or DoubleClick for a tap at (x, y) at time nowMs; remembers it.
PointerKind tap_kind(TapMemory* memory, int64_t nowMs, int x, int y);
