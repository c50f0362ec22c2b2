// Calibration and projection. Products and quotients are formed in extended
// precision and rounded to 32-bit floats where the map keeps them, so a map
// calibrated here projects the same on every run.
#include "map/map_projection.h"

#include <cmath>

namespace {

using Extended = long double;

// edge + pixels / scale, or the edge itself for a map without that scale.
float along(float edge, Extended pixels, float perMinute)
{
    if (perMinute == 0.0f) return edge;
    return static_cast<float>(pixels * (1.0L / perMinute) + edge);
}

}  // namespace

int32_t truncate_pixel(long double v)
{
    if (std::isnan(v)) return -MAP_PIXEL_LIMIT;
    if (v >= MAP_PIXEL_LIMIT) return MAP_PIXEL_LIMIT;
    if (v <= -MAP_PIXEL_LIMIT) return -MAP_PIXEL_LIMIT;
    return static_cast<int32_t>(v);   // toward zero
}

MapPixel map_to_pixel(const MapCalibration& c, float latitude, float longitude)
{
    MapPixel p;
    p.x = truncate_pixel((Extended{longitude} - c.leftLongitude) * c.columnsPerMinute);
    p.y = truncate_pixel((Extended{latitude} - c.topLatitude) * c.rowsPerMinute);
    return p;
}

MapPosition pixel_to_map(const MapCalibration& c, int32_t x, int32_t y)
{
    MapPosition m;
    m.latitude = along(c.topLatitude, y, c.rowsPerMinute);
    m.longitude = along(c.leftLongitude, x, c.columnsPerMinute);
    return m;
}

MapExtent map_extent(const MapInfo& info)
{
    const MapCalibration& c = info.calibration;
    MapExtent e;
    e.top = c.topLatitude;
    e.left = c.leftLongitude;
    e.bottom = along(c.topLatitude, info.height - 1, c.rowsPerMinute);
    e.right = along(c.leftLongitude, info.width - 1, c.columnsPerMinute);
    return e;
}

bool calibration_usable(const MapCalibration& c)
{
    return std::isfinite(c.topLatitude) && std::isfinite(c.leftLongitude) && std::isfinite(c.columnsPerMinute) &&
           std::isfinite(c.rowsPerMinute) && c.columnsPerMinute != 0.0f && c.rowsPerMinute != 0.0f;
}

bool map_extent_contains(const MapExtent& e, float latitude, float longitude)
{
    return e.bottom <= latitude && latitude <= e.top && e.right <= longitude && longitude <= e.left;
}

const char* points_refusal_text(PointsRefusal refusal)
{
    switch (refusal) {
    case PointsRefusal::None: return "";
    case PointsRefusal::SameRowOrColumn: return "Point 1 and Point 2 share a row or a column";
    case PointsRefusal::SameLatitudeOrLongitude: return "Point 1 and Point 2 share a latitude or a longitude";
    case PointsRefusal::ScaleOutOfRange: return "Point 1 and Point 2 give a scale out of range";
    }
    return "";
}

PointsRefusal calibration_from_points(const MapCalibration& base, const CalibrationPoint& p1,
                                      const CalibrationPoint& p2, MapCalibration* out)
{
    if (p1.x == p2.x || p1.y == p2.y) return PointsRefusal::SameRowOrColumn;
    // The per-pixel steps are kept as floats before they are used, as the
    // map file keeps its scales.
    float longitudePerColumn = static_cast<float>((Extended{p2.longitude} - p1.longitude) / (p2.x - p1.x));
    float latitudePerRow = static_cast<float>((Extended{p2.latitude} - p1.latitude) / (p2.y - p1.y));
    // The same position typed twice, or two texts that did not parse (both
    // 0.0), would make every pixel show one place.
    if (longitudePerColumn == 0.0f || latitudePerRow == 0.0f) return PointsRefusal::SameLatitudeOrLongitude;
    MapCalibration c = base;
    c.leftLongitude = static_cast<float>(p1.longitude - static_cast<Extended>(p1.x) * longitudePerColumn);
    c.topLatitude = static_cast<float>(p1.latitude - static_cast<Extended>(p1.y) * latitudePerRow);
    c.rowsPerMinute = static_cast<float>(1.0L / latitudePerRow);
    c.columnsPerMinute = static_cast<float>(1.0L / longitudePerColumn);
    if (!calibration_usable(c)) return PointsRefusal::ScaleOutOfRange;
    *out = c;
    return PointsRefusal::None;
}
