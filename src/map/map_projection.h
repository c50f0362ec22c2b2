// How map pixels and positions relate: a linear mapping of minutes of arc
// onto pixels in both axes, and the calibration two reference points give.
// Pure arithmetic on the calibration block: the map maker uses it as the
// Map view does, so a made map is read exactly as it was meant.
#pragma once

#include <cstdint>

#include "map/map_types.h"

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

// Why two points give no calibration.
enum class PointsRefusal { None, SameRowOrColumn, SameLatitudeOrLongitude, ScaleOutOfRange };
// "Point 1 and Point 2 share a row or a column", ...; "" for None.
const char* points_refusal_text(PointsRefusal refusal);

// The calibration through the two points, the flags taken from base. Two
// points in the same row or column, or at the same latitude or longitude,
// cannot give a scale, and steps too fine for a float give none either:
// then *out is untouched and the reason is returned.
PointsRefusal calibration_from_points(const MapCalibration& base, const CalibrationPoint& point1,
                                      const CalibrationPoint& point2, MapCalibration* out);
