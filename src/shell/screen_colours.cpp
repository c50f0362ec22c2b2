/*
 * Turns the chosen scheme into the two levels handed to the screen, and converts the user's own
 * colours between numbers and hexadecimal text, keeping no state between calls.
 */
#include "shell/screen_colours.h"

#include <cctype>
#include <cstdio>
#include <iterator>

#include "platform/screen/levels.h"
#include "shell/record/settings.h"

namespace {
// By choice: colour 1 (what the program draws black) and colour 0.
const ScreenLevels kColourChoices[] = {
    {.ink = 0x000000, .paper = 0xFFFFFF},   // day
    {.ink = 0xA00000, .paper = 0x000000},   // night: a dim red that keeps eyes used to the dark
    {.ink = 0xFFFFFF, .paper = 0x000000},   // inverse
};
}  // namespace

void screen_colours_apply(const Settings& s)
{
    // The user's own choice is 3, one past the table's last index, so it must be taken before the
    // range test below would turn it into day.
    if (s.colours == COLOURS_OWN) {
        gfx_set_levels({.ink = s.ownInk, .paper = s.ownPaper});
        return;
    }
    const bool known = s.colours >= 0 && s.colours < static_cast<int>(std::size(kColourChoices));
    gfx_set_levels(kColourChoices[known ? s.colours : int{COLOURS_DAY}]);
}

bool colour_from_text(const std::string& text, uint32_t* out)
{
    const std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (digits.size() != 6) return false;
    uint32_t value = 0;
    for (char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        // Each digit moves the value up four bits: "1A" gives 1, then 1 * 16 + 10 = 26.
        value = value << 4 | static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                                                             : std::toupper(c) - 'A' + 10);
    }
    *out = value;
    return true;
}

std::string colour_text(uint32_t colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(colour & 0xFFFFFF));
    return text;
}
