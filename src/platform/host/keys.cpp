// The keyboard: BIOS key codes, the names the key scripts use, and the one
// key queue that every backend feeds.
#include "platform/host/keys.h"

#include <array>
#include <cctype>
#include <cstring>
#include <deque>
#include <strings.h>

#include "platform/host/host_internal.h"
#include "platform/host/pointer.h"
#include "platform/screen/cp437.h"

namespace {

// PC scan codes of the US layout, by the character each key gives unshifted
// and shifted.
struct ScanRow {
    char plain, shifted;
    int scan;
};
constexpr ScanRow kScanRows[] = {
    {'`', '~', 0x29},  {'1', '!', 0x02},  {'2', '@', 0x03},  {'3', '#', 0x04},  {'4', '$', 0x05},
    {'5', '%', 0x06},  {'6', '^', 0x07},  {'7', '&', 0x08},  {'8', '*', 0x09},  {'9', '(', 0x0A},
    {'0', ')', 0x0B},  {'-', '_', 0x0C},  {'=', '+', 0x0D},  {'q', 'Q', 0x10},  {'w', 'W', 0x11},
    {'e', 'E', 0x12},  {'r', 'R', 0x13},  {'t', 'T', 0x14},  {'y', 'Y', 0x15},  {'u', 'U', 0x16},
    {'i', 'I', 0x17},  {'o', 'O', 0x18},  {'p', 'P', 0x19},  {'[', '{', 0x1A},  {']', '}', 0x1B},
    {'\\', '|', 0x2B}, {'a', 'A', 0x1E},  {'s', 'S', 0x1F},  {'d', 'D', 0x20},  {'f', 'F', 0x21},
    {'g', 'G', 0x22},  {'h', 'H', 0x23},  {'j', 'J', 0x24},  {'k', 'K', 0x25},  {'l', 'L', 0x26},
    {';', ':', 0x27},  {'\'', '"', 0x28}, {'z', 'Z', 0x2C},  {'x', 'X', 0x2D},  {'c', 'C', 0x2E},
    {'v', 'V', 0x2F},  {'b', 'B', 0x30},  {'n', 'N', 0x31},  {'m', 'M', 0x32},  {',', '<', 0x33},
    {'.', '>', 0x34},  {'/', '?', 0x35},  {' ', ' ', 0x39},
};

// Key names of the key scripts.
struct NamedKey {
    const char* name;
    int code;
};
constexpr NamedKey kNamedKeys[] = {
    {"F1", KEY_F1},         {"F2", KEY_F2},
    {"F3", KEY_F3},         {"F4", KEY_F4},
    {"F5", KEY_F5},         {"F6", KEY_F6},
    {"F7", KEY_F7},         {"F8", KEY_F8},
    {"F9", KEY_F9},         {"F10", KEY_F10},
    {"F12", KEY_F12},
    {"Alt+F10", KEY_ALT_F10}, {"Menu", KEY_MENU},
    {"Esc", KEY_ESC},       {"Enter", KEY_ENTER},
    {"Tab", KEY_TAB},       {"Shift+Tab", KEY_SHIFT_TAB},
    {"Space", KEY_SPACE},   {"Up", KEY_UP},
    {"Down", KEY_DOWN},     {"Left", KEY_LEFT},
    {"Right", KEY_RIGHT},   {"Home", KEY_HOME},
    {"End", KEY_END},       {"PgUp", KEY_PGUP},
    {"PgDn", KEY_PGDN},     {"Backspace", KEY_BACKSPACE},
    {"Delete", KEY_DELETE},
};

// The keys waiting for the program. The backends and the key script push
// and the loop takes through calls without a handle, and the process has one
// keyboard: this is its one queue.
struct KeyQueue {
    std::deque<int> keys;
    // Counts that order the pointer events among the keys (pointer.cpp).
    uint64_t pushed = 0, taken = 0;
};
KeyQueue queue;

// Set once by the shell, like the quit hook: one program, one watch.
HostInputWatch inputWatch;

int scan_of_letter(char c)
{
    for (const ScanRow& row : kScanRows)
        if (row.plain == c) return row.scan;
    return 0;
}

}  // namespace

int key_code_for_char(char c)
{
    const int ch = static_cast<unsigned char>(c);
    switch (ch) {
    case '\r': return KEY_ENTER;
    case '\t': return KEY_TAB;
    case '\b': return KEY_BACKSPACE;
    case 0x1B: return KEY_ESC;
    default: break;
    }
    for (const ScanRow& row : kScanRows)
        if (row.plain == c || row.shifted == c) return row.scan << 8 | ch;
    // Characters without a key of their own (code page 437 above 0x7F, typed
    // on the keypad with Alt) arrive with scan code 0, as from the BIOS.
    return ch;
}

int key_code_for_unicode(char32_t code)
{
    if (code >= 0x20 && code < 0x7F) return key_code_for_char(static_cast<char>(code));
    if (code < 0x80) return 0;
    const int byte = cp437_from_unicode(code);
    return byte >= 0x80 ? byte : 0;
}

int key_code_for_name(const std::string& name)
{
    for (const NamedKey& named : kNamedKeys)
        if (strcasecmp(named.name, name.c_str()) == 0) return named.code;
    // Ctrl with a letter gives the letter's scan code and its control character.
    if (name.size() == 6 && strncasecmp(name.c_str(), "Ctrl+", 5) == 0 &&
        std::isalpha(static_cast<unsigned char>(name[5]))) {
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[5])));
        return scan_of_letter(letter) << 8 | (letter - 'a' + 1);
    }
    if (name.size() == 1 && std::isprint(static_cast<unsigned char>(name[0])))
        return key_code_for_char(name[0]);
    return 0;
}

void key_queue_push(int key)
{
    queue.keys.push_back(key);
    ++queue.pushed;
}
void key_queue_clear()
{
    queue.taken += queue.keys.size();
    queue.keys.clear();
    pointer_queue_clear();
}
bool key_queue_waiting() { return !queue.keys.empty() || pointer_queue_waiting(); }
uint64_t key_queue_pushed() { return queue.pushed; }
uint64_t key_queue_taken() { return queue.taken; }

bool key_ready()
{
    host_pump_events();
    if (!key_queue_waiting()) key_script_advance();
    return key_queue_waiting();
}

void host_set_input_watch(const HostInputWatch& watch) { inputWatch = watch; }

int input_watch_wait_ms() { return inputWatch.idle ? inputWatch.periodMs : -1; }

void input_watch_idle()
{
    if (inputWatch.idle) inputWatch.idle(inputWatch.shell);
}

bool input_watch_takes() { return inputWatch.take && inputWatch.take(inputWatch.shell); }

int key_read()
{
    for (;;) {
        const int key = key_read_untaken();
        if (!input_watch_takes()) return key;
    }
}

int key_read_untaken()
{
    for (;;) {
        // A Ctrl+C inside a dialog's key loop ends the program as in the main loop.
        host_check_signals();
        // A loop that reads keys only has no use for the clicks before its
        // next key: they were meant for the screen as it stood.
        const bool ready = key_ready();
        pointer_drop_due();
        if (ready && !queue.keys.empty()) {
            const int key = queue.keys.front();
            queue.keys.pop_front();
            ++queue.taken;
            return key;
        }
        if (ready) continue;
        // No source can give a key any more: a used-up script already ran the
        // quit hook; without a backend it runs here. Esc ends any dialog.
        if (key_script_exhausted()) return KEY_ESC;
        if (host_backend() == HostBackend::None && !key_script_active()) {
            host_run_quit_hook();
            return KEY_ESC;
        }
        if (host_wait(-1, input_watch_wait_ms()) == WaitResult::Timeout) input_watch_idle();
    }
}
