// The window's keys as BIOS codes. Keys that give a character come through
// SDL's text input, so the user's own keyboard layout decides what is typed;
// every other key is mapped here from the key press.
#include <SDL.h>

#include <iterator>

#include "platform/host/host_internal.h"
#include "platform/host/keys.h"
#include "platform/screen/cp437.h"

namespace {

// Keys with one code whatever the modifiers (Tab is the exception, below).
struct ScancodeKey {
    SDL_Scancode scancode;
    int key;
};
constexpr ScancodeKey kFixedKeys[] = {
    {SDL_SCANCODE_ESCAPE, KEY_ESC},       {SDL_SCANCODE_RETURN, KEY_ENTER},
    {SDL_SCANCODE_KP_ENTER, KEY_ENTER},   {SDL_SCANCODE_BACKSPACE, KEY_BACKSPACE},
    {SDL_SCANCODE_UP, KEY_UP},            {SDL_SCANCODE_DOWN, KEY_DOWN},
    {SDL_SCANCODE_LEFT, KEY_LEFT},        {SDL_SCANCODE_RIGHT, KEY_RIGHT},
    {SDL_SCANCODE_HOME, KEY_HOME},        {SDL_SCANCODE_END, KEY_END},
    {SDL_SCANCODE_PAGEUP, KEY_PGUP},      {SDL_SCANCODE_PAGEDOWN, KEY_PGDN},
    {SDL_SCANCODE_DELETE, KEY_DELETE},    {SDL_SCANCODE_INSERT, 0x5200},
    {SDL_SCANCODE_APPLICATION, KEY_MENU}, {SDL_SCANCODE_MENU, KEY_MENU},
};

// The keypad without Num Lock moves the cursor; with it, it types digits,
// which text input delivers.
constexpr ScancodeKey kKeypadMoves[] = {
    {SDL_SCANCODE_KP_8, KEY_UP},     {SDL_SCANCODE_KP_2, KEY_DOWN},     {SDL_SCANCODE_KP_4, KEY_LEFT},
    {SDL_SCANCODE_KP_6, KEY_RIGHT},  {SDL_SCANCODE_KP_7, KEY_HOME},     {SDL_SCANCODE_KP_1, KEY_END},
    {SDL_SCANCODE_KP_9, KEY_PGUP},   {SDL_SCANCODE_KP_3, KEY_PGDN},     {SDL_SCANCODE_KP_0, 0x5200},
    {SDL_SCANCODE_KP_PERIOD, KEY_DELETE},
};

int lookup(const ScancodeKey* table, size_t count, int scancode)
{
    for (size_t i = 0; i < count; ++i)
        if (table[i].scancode == scancode) return table[i].key;
    return 0;
}

int function_key(int index, int modifiers)
{
    // BIOS scan codes: F1..F10 0x3B.., Shift 0x54.., Ctrl 0x5E.., Alt 0x68..
    if (modifiers & KMOD_ALT) return (0x68 + index) << 8;
    if (modifiers & KMOD_CTRL) return (0x5E + index) << 8;
    if (modifiers & KMOD_SHIFT) return (0x54 + index) << 8;
    return (0x3B + index) << 8;
}

}  // namespace

int sdl_key_to_bios(int scancode, int keycode, int modifiers)
{
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
        return function_key(scancode - SDL_SCANCODE_F1, modifiers);
    // F11 and F12 have codes of their own on the enhanced keyboard:
    // 0x85/0x86, Shift 0x87/0x88, Ctrl 0x89/0x8A, Alt 0x8B/0x8C.
    if (scancode == SDL_SCANCODE_F11 || scancode == SDL_SCANCODE_F12) {
        const int index = scancode - SDL_SCANCODE_F11;
        const int base = modifiers & KMOD_ALT ? 0x8B : modifiers & KMOD_CTRL ? 0x89 : modifiers & KMOD_SHIFT ? 0x87 : 0x85;
        return (base + index) << 8;
    }
    if (scancode == SDL_SCANCODE_TAB) return modifiers & KMOD_SHIFT ? KEY_SHIFT_TAB : KEY_TAB;
    if (int key = lookup(kFixedKeys, std::size(kFixedKeys), scancode)) return key;
    if (!(modifiers & KMOD_NUM))
        if (int key = lookup(kKeypadMoves, std::size(kKeypadMoves), scancode)) return key;
    // Ctrl and Alt with a letter give no text; the key press carries them.
    // The right Alt is left to text input: it is AltGr on many layouts.
    if (keycode >= 'a' && keycode <= 'z' && (modifiers & (KMOD_CTRL | KMOD_LALT))) {
        const int scan = key_scan(key_code_for_char(static_cast<char>(keycode)));
        return modifiers & KMOD_CTRL ? scan << 8 | (keycode - 'a' + 1) : scan << 8;
    }
    return 0;
}

void sdl_text_to_bios(const char* utf8, int modifiers, std::vector<int>* keys)
{
    // With Ctrl or the left Alt held the key press already gave the key (the
    // right Alt is AltGr on many layouts and does type text).
    if (modifiers & (KMOD_CTRL | KMOD_LALT)) return;
    for (char32_t code : utf8_characters(utf8))
        if (int key = key_code_for_unicode(code)) keys->push_back(key);
}
