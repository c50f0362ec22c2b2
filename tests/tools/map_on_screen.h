// What the tests of made maps compare on the Map view's screen: a fix's
// angle as a receiver writes it, and the window against the map with the
// position marker over it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "support/program_run.h"
#include "tools/raster_fixture.h"
#include "views/position_cursor.h"

// The Map view's window on the screen, below the title and info lines.
constexpr int MAP_WINDOW_Y = 11, MAP_WINDOW_HEIGHT = 167;

// DDMM.MMMM or DDDMM.MMMM of a value in degrees.
inline std::string nmea_angle(double degrees, int width)
{
    double whole = std::floor(std::fabs(degrees));
    char text[32];
    snprintf(text, sizeof text, "%0*.0f%07.4f", width, whole, (std::fabs(degrees) - whole) * 60.0);
    return text;
}

// How many window pixels differ from the map at origin with the marker's
// hot spot at screen (hx, hy); counting stops past `enough`.
inline int differing(const Picture& shot, const MapBits& map, int originX, int originY, int hx, int hy,
                     int enough = 1 << 30)
{
    CursorShape marker = cursor_builtin_shape();
    int wrong = 0;
    for (int y = MAP_WINDOW_Y; y < MAP_WINDOW_Y + MAP_WINDOW_HEIGHT; ++y)
        for (int x = 0; x < 640; ++x) {
            int mx = originX + x, my = originY + y - MAP_WINDOW_Y;
            int want = mx < map.width && my < map.height ? map.at(mx, my) : 0;
            int col = x - (hx - 7), row = y - (hy - 7);
            if (col >= 0 && col < 16 && row >= 0 && row < 16) {
                uint16_t bit = static_cast<uint16_t>(0x8000 >> col);
                if (!(marker.screenMask[row] & bit)) want = 0;
                if (marker.cursorMask[row] & bit) want ^= 1;
            }
            wrong += shot.at(x, y) != want;
            if (wrong > enough) return wrong;
        }
    return wrong;
}
