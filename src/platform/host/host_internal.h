// What the host's own files share among themselves: the key script, the
// window backend, the signal wake-up and the quit hook. Nothing outside
// src/platform includes this; tests may, to reach the pieces one by one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/pointer.h"

// ---- Clocks (clock.cpp) ------------------------------------------------------

// The sleep a test put in place of the host's; null when none.
using HostSleep = void (*)(int64_t ns);
HostSleep host_injected_sleep();

// ---- Key queue ----------------------------------------------------------------

// A key or a pointer event is in the queue (no events pumped, no script
// line run).
bool key_queue_waiting();
// Keys ever pushed and taken, which order the pointer events among them.
uint64_t key_queue_pushed();
uint64_t key_queue_taken();

// ---- Pointer queue (pointer.cpp) ----------------------------------------------

// The first pointer event when no key came before it (copied to out when not null).
bool pointer_due(PointerEvent* out);
void pointer_pop();
// Drops the pointer events that no key came before.
void pointer_drop_due();

// ---- Key script (--keys FILE) ---------------------------------------------

struct KeyScriptEntry {
    enum class Kind { Key, Wait, WaitUntil, Screenshot, Pointer, Stay };
    Kind kind = Kind::Key;
    int key = 0;             // Key
    PointerEvent pointer;    // Pointer
    int64_t waitMs = 0;      // Wait; WaitUntil: its time limit
    ScriptEvent event;       // WaitUntil
    std::string text;        // WaitUntil: the line as written, for the message
    std::string path;        // Screenshot
    int line = 0;            // line in the script, for messages
};

// Reads a script; false with a reason naming the file and line.
bool key_script_load(const std::string& path, std::vector<KeyScriptEntry>* out, std::string* error);
// The same for a script already in memory.
bool key_script_parse(const std::string& text, const std::string& name,
                      std::vector<KeyScriptEntry>* out, std::string* error);

// Makes the script the key source; key_script_stop forgets it.
void key_script_begin(std::vector<KeyScriptEntry> entries);
void key_script_stop();
bool key_script_active();
// Runs script lines while the key queue is empty: queues the next key, starts
// a wait, writes screenshots; at the end runs the quit hook.
void key_script_advance();
// Monotonic time in ms at which the running wait: ends, or at which a
// wait-until: looks again at its event; -1 when none.
int64_t key_script_deadline_ms();
bool key_script_exhausted();

// ---- Backends ---------------------------------------------------------------

enum class HostBackend { None, Headless, Window };
HostBackend host_backend();

// Moves window events into the key queue (never blocks); a no-op without a
// window. A closed window runs the quit hook.
void host_pump_events();

// Where the screen goes: a window on the desktop a display variable names,
// the console's display through KMS/DRM when none is named and a DRM device
// is there, else nowhere (headless).
enum class VideoChoice { Headless, Desktop, Console };
VideoChoice video_choice(bool headless, bool displayNamed, const std::string& drmDevice);
// The first card* device of a DRM folder (/dev/dri), "" when there is none.
std::string drm_device_in(const std::string& folder);

// Opens the window with SDL's named video driver (null: SDL's own choice
// for the desktop).
bool sdl_backend_start(const HostOptions& options, const char* videoDriver, std::string* error);
void sdl_backend_set_title(const std::string& title);
bool sdl_backend_geometry(int* scale, int* x, int* y);
// The scale a window starts at on a display whose usable area is
// width x height, when none is stored or given: the largest whole number at
// which the screen fits in it, at least 1.
int scale_for_display(int width, int height);
// A window on the desktop: the inner window's box, the frame's borders
// around it.
struct WindowBox {
    int x = 0, y = 0, w = 0, h = 0;
};
struct FrameBorders {
    int top = 0, left = 0, bottom = 0, right = 0;
};
// Where the inner window goes to stand on a display's usable area: moved
// as little as keeps its frame whole there, else the inner window whole,
// else its top-left corner at the area's.
WindowBox window_kept_on(const WindowBox& inner, const FrameBorders& borders, const WindowBox& usable);
void sdl_backend_stop();
void sdl_backend_pump();
void sdl_backend_present(bool force);
// Sleeps until a window event, receiverFd or the signal wake-up is ready, or
// sliceMs passes (-1: no limit).
void sdl_backend_sleep(int receiverFd, int sliceMs);
// True when a window close is waiting to be acted on; clears it.
bool sdl_backend_take_quit();
// The alarm tone on the window's audio device (backend_sdl_audio.cpp),
// opened at the first tone; false with the reason when there is none.
bool sdl_audio_tone(bool on, std::string* reason);
void sdl_audio_stop();

// ---- Input watch (keys.cpp) -----------------------------------------------------

// The shell's watch over the input waits: how long a wait may last, the
// hook to run when it ends with nothing, and whether an input is taken.
int input_watch_wait_ms();
void input_watch_idle();
bool input_watch_takes();
// key_read without the watch's take: for input_read, which takes itself.
int key_read_untaken();

// Maps one SDL key press to its BIOS code; 0 when the key gives none (plain
// printable keys come through text input instead).
int sdl_key_to_bios(int scancode, int keycode, int modifiers);
// The BIOS codes of text input, one a character; characters without a code
// in code page 437 are left out.
void sdl_text_to_bios(const char* utf8, int modifiers, std::vector<int>* keys);

// ---- Quit hook ----------------------------------------------------------------

// Runs the quit hook; false when none is set.
bool host_run_quit_hook();

// ---- Signals ------------------------------------------------------------------

// Read end of the self-pipe the handler writes to; -1 before installation.
int signal_wake_fd();
void signal_drain_wake();
// A SIGINT, SIGTERM or SIGHUP was recorded and its hook has not run yet.
bool signal_pending();
// The sub-code name of a fault by its si_code.
HostSubcode host_subcode_for(int signo, int siCode);
HostSignal host_signal_for(int signo);
// Puts back the handlers that were there before host_install_signals.
void host_uninstall_signals();
