// The colours the screen is shown in, chosen under Settings > Display: the
// program draws in black and white, and the window shows those two levels
// as day (black on white), night (dim red on black), inverse (white on
// black) or two colours of the user's.
#pragma once

#include <cstdint>
#include <string>

struct Settings;

enum ScreenColours { COLOURS_DAY = 0, COLOURS_NIGHT = 1, COLOURS_INVERSE = 2, COLOURS_OWN = 3 };

// Gives the screen the colours the settings choose; a choice outside the
// table is day, the entry the program uses for such a value.
void screen_colours_apply(const Settings& settings);

// A colour as six hexadecimal digits RRGGBB (a leading '#' allowed when
// read); false, leaving *out alone, for anything else.
bool colour_from_text(const std::string& text, uint32_t* out);
std::string colour_text(uint32_t colour);
