// Keys in the BIOS form: scan code x 256 + character code.
#pragma once

#include <string>

constexpr int KEY_F1 = 0x3B00;
constexpr int KEY_F2 = 0x3C00;
constexpr int KEY_F3 = 0x3D00;
constexpr int KEY_F4 = 0x3E00;
constexpr int KEY_F5 = 0x3F00;
constexpr int KEY_F6 = 0x4000;
constexpr int KEY_F7 = 0x4100;
constexpr int KEY_F8 = 0x4200;
constexpr int KEY_F9 = 0x4300;
constexpr int KEY_F10 = 0x4400;
constexpr int KEY_ALT_F10 = 0x7100;
constexpr int KEY_F12 = 0x8600;
constexpr int KEY_MENU = 0xC800;
constexpr int KEY_ESC = 0x011B;
constexpr int KEY_ENTER = 0x1C0D;
constexpr int KEY_TAB = 0x0F09;
constexpr int KEY_SHIFT_TAB = 0x0F00;
constexpr int KEY_SPACE = 0x3920;
constexpr int KEY_BACKSPACE = 0x0E08;
constexpr int KEY_CTRL_B = 0x3002;
constexpr int KEY_UP = 0x4800;
constexpr int KEY_DOWN = 0x5000;
constexpr int KEY_LEFT = 0x4B00;
constexpr int KEY_RIGHT = 0x4D00;
constexpr int KEY_HOME = 0x4700;
constexpr int KEY_END = 0x4F00;
constexpr int KEY_PGUP = 0x4900;
constexpr int KEY_PGDN = 0x5100;
constexpr int KEY_DELETE = 0x5300;

// A view's own function keys reach its key callback as 0xFF00 + label index.
constexpr int KEY_VIEW_BASE = 0xFF00;

inline int key_char(int key) { return key & 0xFF; }
inline int key_scan(int key) { return (key >> 8) & 0xFF; }

// The BIOS code of a printable character (its PC scan code and the character).
int key_code_for_char(char c);
// The key that types a Unicode character: printable ASCII as key_code_for_char
// gives it, a character of code page 437 above 0x7F as that byte with scan
// code 0 (as the BIOS gives a character typed on the keypad with Alt); 0 when
// no key types it (control characters, what the code page lacks).
int key_code_for_unicode(char32_t code);
// A key name as the headless key scripts write it ("F1", "Alt+F10", "Esc",
// "Ctrl+B", "a", ...) to its code; 0 for an unknown name.
int key_code_for_name(const std::string& name);

// Keyboard: key_ready tells whether a key, or a pointer event, is waiting
// (it never blocks), so that every wait that a key ends a click ends too;
// key_read takes the next key, waiting for one when needed, and drops the
// pointer events before it (input_read, pointer.h, takes both).
bool key_ready();
int key_read();

// The key queue that every backend feeds. Tests push keys directly. With no
// backend started, key_read on an empty queue runs the quit hook when one is
// set (host.h) and otherwise returns KEY_ESC, so a test's dialog loop always ends.
void key_queue_push(int key);
void key_queue_clear();
