// The three bitmap fonts, converted at build time from Debian's console fonts.
#pragma once

#include <cstdint>

struct FontFace {
    int id;                  // width x 256 + height
    int width, height;       // exact cell size
    int bytesPerRow;         // 1 for widths up to 8, 2 up to 16
    const uint8_t* glyphs;   // 256 glyphs (code page 437), height rows each, MSB = leftmost pixel
};

// The face for a font id; unknown ids give the small font.
const FontFace& font_face(int id);
