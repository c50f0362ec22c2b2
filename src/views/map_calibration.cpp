// Calibrating a map in the Map view: the points, their dialog, saving, the
// readout. Messages are shown here; the arithmetic only gives reasons.
#include "views/map_calibration.h"

#include <iterator>

#include "map/pcx_map.h"
#include "nav/coordinates.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "platform/ui/ui.h"
#include "shell/record/app_context.h"

namespace {

enum { POINT_OK = 0, POINT_CANCEL = 1, POINT_LATITUDE = 2, POINT_LONGITUDE = 3 };

const DialogItemSpec kPointItems[] = {
    {ItemKind::Button, 71, 64, 40, 25, "Ok"},
    {ItemKind::Button, 161, 64, 80, 25, "Cancel"},
    {ItemKind::Edit, 28, 11, 250, 14, "Latitude "},
    {ItemKind::Edit, 18, 31, 260, 14, "Longitude "},
};

}  // namespace

int calibrate_from_points(MapPlacement* cursor, MapPlacement* live, const CalibrationPoint& p1,
                          const CalibrationPoint& p2)
{
    MapCalibration c;
    PointsRefusal refusal = calibration_from_points(cursor->info.calibration, p1, p2, &c);
    if (refusal != PointsRefusal::None) {
        msg_box("Error", (std::string(points_refusal_text(refusal)) + "|The calibration is unchanged").c_str(), "Ok");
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
    std::string reason;
    const int built = map_index_build(mapPath, nullptr, &reason);
    busy_box_close(&box);
    // Asked for by the user, so a failure is said (a read-only folder, a
    // map cut short); the map still paints, from row 0.
    if (!built) msg_box("Error", ("Can't index map|" + reason).c_str(), "Ok");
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

void cursor_readout_show(AppContext* ctx, const MapPlacement& cursor, int calibrating)
{
    ctx->viewRequests.statusLine = true;
    ctx->viewRequests.statusText = cursor_readout_text(cursor, calibrating);
}
