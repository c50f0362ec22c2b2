/*
 * Checks the two ways by which SDL keyboard input becomes BIOS key codes, with a table of cases
 * for each. A key press goes through sdl_key_to_bios, which gives one code or 0; typed text goes
 * through sdl_text_to_bios, which fills a list. The two share the work so that one keystroke does
 * not count twice: plain a gives 0 as a press and 0x1E61 as text, while Alt+b gives no key as text
 * because the press gave it.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/host/host_internal.h"
#include "platform/host/keys.h"

namespace {

struct PressCase {
    const char* legend;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    // Modifiers decide between the same key's meanings: keypad 8 is KEY_UP without Num Lock and 0
    // with it, while F9 ignores Num Lock. Right Alt counts as Alt for F10 but as AltGr for q,
    // which must be left to the text path.
    int modifiers;
    // 0 means the press itself gives no key, either because the text will bring it or because a
    // modifier went down alone.
    int expected;
};

TEST(HostWindowKeys, KeyPressesGiveBiosCodes)
{
    const PressCase cases[] = {
        {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, KEY_F1},
        {"F9", SDL_SCANCODE_F9, SDLK_F9, KMOD_NUM, KEY_F9},
        {"Alt+F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_LALT, KEY_ALT_F10},
        {"right Alt+F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_RALT, KEY_ALT_F10},
        {"Shift+F2", SDL_SCANCODE_F2, SDLK_F2, KMOD_LSHIFT, 0x5500},
        {"Menu key", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, KMOD_NONE, KEY_MENU},
        {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, KEY_ESC},
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, KEY_ENTER},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, KEY_ENTER},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, KEY_TAB},
        {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_RSHIFT, KEY_SHIFT_TAB},
        {"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, KEY_UP},
        {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, KEY_PGDN},
        {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, KEY_DELETE},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, KEY_BACKSPACE},
        {"keypad 8 without Num Lock", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, KEY_UP},
        {"keypad 7 without Num Lock", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NONE, KEY_HOME},
        {"keypad . without Num Lock", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE, KEY_DELETE},
        {"keypad 8 with Num Lock types", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, 0},
        {"Ctrl+B", SDL_SCANCODE_B, SDLK_b, KMOD_LCTRL, KEY_CTRL_B},
        {"Alt+A", SDL_SCANCODE_A, SDLK_a, KMOD_LALT, 0x1E00},
        {"plain a types", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 0},
        {"AltGr+q types", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, 0},
        {"Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, 0},
    };
    for (const PressCase& c : cases)
        EXPECT_EQ(sdl_key_to_bios(c.scancode, c.keycode, c.modifiers), c.expected) << c.legend;
}

struct TextCase {
    const char* legend;
    const char* text;
    int modifiers;
    // Letters and digits carry the scan code in the high byte and the character in the low one:
    // 0x1E61 is key 0x1E with 'a' (0x61). Characters beyond ASCII have only their code page 437
    // byte: the UTF-8 pair C2 B0 becomes 0xF8. A character without such a form, or a sequence cut
    // off by the end of the text, adds nothing.
    std::vector<int> expected;
};

TEST(HostWindowKeys, TextInputGivesPrintableKeys)
{
    const TextCase cases[] = {
        {"letter", "a", KMOD_NONE, {0x1E61}},
        {"capital", "A", KMOD_LSHIFT, {0x1E41}},
        {"digit from the keypad", "7", KMOD_NUM, {0x0837}},
        {"blank", " ", KMOD_NONE, {KEY_SPACE}},
        {"two at once", "ok", KMOD_NONE, {0x186F, 0x256B}},
        {"degree sign", "\xC2\xB0", KMOD_NONE, {0xF8}},
        {"accented letters", "\xC3\xA9\xC3\x9C", KMOD_SHIFT, {0x82, 0x9A}},
        {"no code page 437 form", "\xE2\x82\xAC", KMOD_NONE, {}},
        {"cut-off sequence", "\xC3", KMOD_NONE, {}},
        {"Alt+b gave its key already", "b", KMOD_LALT, {}},
        {"AltGr types", "@", KMOD_RALT, {0x0340}},
    };
    for (const TextCase& c : cases) {
        std::vector<int> keys;
        sdl_text_to_bios(c.text, c.modifiers, &keys);
        EXPECT_EQ(keys, c.expected) << c.legend;
    }
}

}  // namespace
