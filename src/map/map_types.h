// The records the moving map passes around: a map's calibration and size,
// a map with a point on it (a placement), the screen window it is painted
// into, and the two reference points of a calibration.
#pragma once

#include <cstdint>

// Bit 0 of MapCalibration::flags: paint this map's pixels inverted.
constexpr uint8_t MAP_FLAG_INVERT = 0x01;

// Latitudes and longitudes in minutes of arc, north and west positive, for
// the top-left pixel; both scales of a north-up map are negative. A map
// with columnsPerMinute 0.0 is not calibrated.
struct MapCalibration {
    float topLatitude = 0.0f;
    float leftLongitude = 0.0f;
    float columnsPerMinute = 0.0f;
    float rowsPerMinute = 0.0f;
    uint8_t flags = 0;
};

// Map pixel coordinates are 32-bit: a map may be up to 65536 pixels on a
// side and a position far off it must not wrap onto it.
struct MapInfo {
    int32_t width = 0;
    int32_t height = 0;
    MapCalibration calibration;
};

// A map together with a point on it and the part that is shown.
struct MapPlacement {
    int32_t x = 0, y = 0;               // the point, map pixels
    int32_t originX = 0, originY = 0;   // map pixel at the window's top-left; originX a multiple of 8
    MapInfo info;
};

// The screen rectangle of the map and the inner box outside which the map
// scrolls (screen coordinates).
struct MapWindow {
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t scrollLeft = 0, scrollTop = 0, scrollRight = 0, scrollBottom = 0;
};

// One reference point of a calibration: its typed position and the map
// pixel where the cursor stood when it was confirmed.
struct CalibrationPoint {
    float latitude = 0.0f;
    float longitude = 0.0f;
    int32_t x = 0, y = 0;
    int16_t set = 0;
};
