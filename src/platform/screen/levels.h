// The colours the screen's two levels are shown in. The screen itself keeps
// 0 and 1 (white and black, as the program draws them); the window, and the
// screenshots that are asked for in the shown colours, turn them into these.
#pragma once

#include <cstdint>

// 0xRRGGBB each.
struct ScreenLevels {
    uint32_t ink = 0x000000;     // colour 1
    uint32_t paper = 0xFFFFFF;   // colour 0
    bool operator==(const ScreenLevels&) const = default;
};

void gfx_set_levels(const ScreenLevels& levels);
ScreenLevels gfx_levels();
// PNG screenshots (gfx_write_png) in the shown colours instead of the
// program's own black and white.
void gfx_screenshots_in_levels(bool on);
bool gfx_screenshots_use_levels();
