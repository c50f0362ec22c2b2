// Calibration and projection. Products and quotients are formed in extended
// precision and rounded to 32-bit floats where the map keeps them, so a map
// calibrated here projects the same on every run.
#include "map/map_calibration.h"

#include <cmath>
#include <iterator>

#include "map/pcx_map.h"
#include "nav/coordinates.h"
#include "platform/screen.h"
#include "platform/ui.h"
#include "shell/app_context.h"
#include "shell/readouts.h"
#include "shell/screen_helpers.h"

namespace {

using Extended = long double;

// edge + pixels / scale, or the edge itself for a map without that scale.
float along(float edge, Extended pixels, float perMinute)
{
    if (perMinute == 0.0f) return edge;
    return static_cast<float>(pixels * (1.0L / perMinute) + edge);
}

enum { POINT_OK = 0, POINT_CANCEL = 1, POINT_LATITUDE = 2, POINT_LONGITUDE = 3 };

const DialogItemSpec kPointItems[] = {
    {ItemKind::Button, 71, 64, 40, 25, "Ok"},
    {ItemKind::Button, 161, 64, 80, 25, "Cancel"},
    {ItemKind::Edit, 28, 11, 250, 14, "Latitude "},
    {ItemKind::Edit, 18, 31, 260, 14, "Longitude "},
};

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

int calibrate_from_points(MapPlacement* cursor, MapPlacement* live, const CalibrationPoint& p1,
                          const CalibrationPoint& p2)
{
    if (p1.x == p2.x || p1.y == p2.y) {
        msg_box("Error", "Point 1 and Point 2 share a row or a column|The calibration is unchanged", "Ok");
        return 0;
    }
    // The per-pixel steps are kept as floats before they are used, as the
    // map file keeps its scales.
    float longitudePerColumn = static_cast<float>((Extended{p2.longitude} - p1.longitude) / (p2.x - p1.x));
    float latitudePerRow = static_cast<float>((Extended{p2.latitude} - p1.latitude) / (p2.y - p1.y));
    // The same position typed twice, or two texts that did not parse (both
    // 0.0), would make every pixel show one place.
    if (longitudePerColumn == 0.0f || latitudePerRow == 0.0f) {
        msg_box("Error", "Point 1 and Point 2 share a latitude or a longitude|The calibration is unchanged", "Ok");
        return 0;
    }
    MapCalibration c = cursor->info.calibration;
    c.leftLongitude = static_cast<float>(p1.longitude - static_cast<Extended>(p1.x) * longitudePerColumn);
    c.topLatitude = static_cast<float>(p1.latitude - static_cast<Extended>(p1.y) * latitudePerRow);
    c.rowsPerMinute = static_cast<float>(1.0L / latitudePerRow);
    c.columnsPerMinute = static_cast<float>(1.0L / longitudePerColumn);
    if (!calibration_usable(c)) {
        msg_box("Error", "Point 1 and Point 2 give a scale out of range|The calibration is unchanged", "Ok");
        return 0;
    }
    cursor->info.calibration = c;
    // The live position is drawn with the new calibration at once.
    live->info = cursor->info;
    return 1;
}

int edit_calibration_point(const char* title, CalibrationPoint* point, const MapPlacement& cursor)
{
    Dialog d;
    dlg_init(&d, 298, 122, kPointItems, static_cast<int>(std::size(kPointItems)), POINT_LATITUDE);
    if (point->latitude != 0.0f) dlg_item_send(&d, POINT_LATITUDE, format_coordinate(point->latitude, 1));
    if (point->longitude != 0.0f) dlg_item_send(&d, POINT_LONGITUDE, format_coordinate(point->longitude, 0));
    DialogSpec setup{&d, title, {}};
    setup.labels[8] = "Cancel";
    setup.labels[9] = "OK";
    int result = dialog_run_modal(&setup);
    bool confirmed = result == POINT_OK || result == DLG_OK;
    if (confirmed) {
        point->latitude = parse_coordinate_text(dlg_item_query(&d, POINT_LATITUDE).c_str());
        point->longitude = parse_coordinate_text(dlg_item_query(&d, POINT_LONGITUDE).c_str());
        point->x = cursor.x;
        point->y = cursor.y;
        point->set = 1;
    }
    dlg_close(&d);
    return confirmed ? 1 : 0;
}

int calibration_save(const std::string& mapPath, const MapCalibration& calibration)
{
    int savedCursor = cursor_state_set(CURSOR_HIDE);
    Window box;
    busy_box(&box, "Saving calibration info");
    std::string reason;
    int saved = map_write_calibration(mapPath, calibration, &reason);
    busy_box_close(&box);
    // The program goes on with the new values either way; the user must
    // know the file still holds the old ones.
    if (!saved) msg_box("Error", ("Can't save calibration info|" + mapPath + ": " + reason).c_str(), "Ok");
    cursor_state_set(savedCursor);
    return saved;
}

void calibration_index_build(const std::string& mapPath)
{
    int savedCursor = cursor_state_set(CURSOR_HIDE);
    Window box;
    busy_box(&box, "Indexing map");
    map_index_build(mapPath);
    busy_box_close(&box);
    cursor_state_set(savedCursor);
}

std::string cursor_readout_text(const MapPlacement& cursor, int calibrating)
{
    const MapCalibration& c = cursor.info.calibration;
    if (c.columnsPerMinute == 0.0f) return "Map not calibrated";
    MapPosition at = pixel_to_map(c, cursor.x, cursor.y);
    std::string text = calibrating ? "Calibrating... " : "Moving... ";
    text += format_coordinate(at.latitude, 1);   // one shared buffer: copy before the next call
    text += "  ";
    text += format_coordinate(at.longitude, 0);
    return text;
}

void cursor_readout_draw(AppContext* ctx, const MapPlacement& cursor, int calibrating)
{
    gfx_rule_set(RULE_TEXT);
    status_line_clear(ctx);
    status_line_draw(ctx, cursor_readout_text(cursor, calibrating).c_str());
}
