// How map pixels and positions relate: a linear mapping of minutes of arc
// onto pixels in both axes, set up from two reference points that the user
// places on the map and types the positions of.
#pragma once

#include <cstdint>
#include <string>

#include "map/map_types.h"

struct AppContext;

// Pixels of a position far off the map stop here, so they neither wrap
// onto the map nor overflow when the map view adds window offsets.
constexpr int32_t MAP_PIXEL_LIMIT = 0x40000000;

struct MapPixel {
    int32_t x = 0, y = 0;
};
struct MapPosition {
    float latitude = 0.0f, longitude = 0.0f;
};
struct MapExtent {
    float top = 0.0f, bottom = 0.0f, left = 0.0f, right = 0.0f;
};

// A pixel coordinate truncated toward zero, stopped at +-MAP_PIXEL_LIMIT
// (not a number gives -MAP_PIXEL_LIMIT): every conversion of a computed
// value to a pixel goes through it.
int32_t truncate_pixel(long double v);
// x = trunc((lon - left) x columns per minute), y likewise with rows; west
// and north of the map give negative pixels.
MapPixel map_to_pixel(const MapCalibration& calibration, float latitude, float longitude);
// The position a map pixel shows; a zero scale gives the top or left edge.
MapPosition pixel_to_map(const MapCalibration& calibration, int32_t x, int32_t y);
// The positions of the first and last row and column. A map that is not
// calibrated covers only its top-left corner.
MapExtent map_extent(const MapInfo& info);
// Four finite numbers and two scales that are not 0: a calibration every
// pixel of which shows its own position.
bool calibration_usable(const MapCalibration& calibration);
// Bounds included; presumes a north-up map (both scales negative).
bool map_extent_contains(const MapExtent& extent, float latitude, float longitude);

// Derives the calibration from the two points into the cursor's placement
// and copies size and calibration to the live one. Two points in the same
// row or column, or at the same latitude or longitude, cannot give a
// scale, and steps too fine for a float give none either: that is refused
// with a message and both placements stay as they were. 1 when calibrated.
int calibrate_from_points(MapPlacement* cursor, MapPlacement* live, const CalibrationPoint& point1,
                          const CalibrationPoint& point2);

// The point dialog ("Point 1", "Point 2"): on Ok or F10 the typed position
// and the cursor's map pixel become the point's and it is marked set (1);
// Cancel, F9 or Esc leave it as it was (0).
int edit_calibration_point(const char* title, CalibrationPoint* point, const MapPlacement& cursor);

// The calibration keys' work under their busy boxes. A calibration that
// cannot be saved shows an "Error" box naming the file; returns 1 when saved.
int calibration_save(const std::string& mapPath, const MapCalibration& calibration);
void calibration_index_build(const std::string& mapPath);

// The status line in cursor mode: "Map not calibrated", or "Calibrating... "
// / "Moving... " with the cursor's latitude and longitude.
std::string cursor_readout_text(const MapPlacement& cursor, int calibrating);
void cursor_readout_draw(AppContext* ctx, const MapPlacement& cursor, int calibrating);
