// The Map view's cursor mode: the marker leaves the fix to read positions,
// jump about the map and save a waypoint where it stands; layered on it,
// calibration mode places the two reference points, inverts, indexes and
// saves the map.
#include "views/map_cursor_mode.h"

#include "map/pcx_map.h"
#include "platform/host/keys.h"
#include "platform/ui/screen_helpers.h"
#include "shell/record/app_context.h"
#include "views/course_panel.h"
#include "views/map_calibration.h"
#include "views/map_index_kept.h"
#include "views/map_view.h"
#include "views/trails_overlay.h"
#include "views/waypoint_dialogs.h"

namespace {
// The status line is the shell's: the view asks for it blanked.
void status_line_blank(AppContext* ctx)
{
    ctx->viewRequests.statusLine = true;
    ctx->viewRequests.statusText.clear();
}

const FkeyLabels CURSOR_LABELS = {"SaveWay", "ToRoute", "", "", "", "", "", "", "", "Done"};
const FkeyLabels CALIBRATION_LABELS = {"Point 1", "Point 2", "", "Invert", "", "", "", "Index", "Save", "Done"};

// Cursor mode keys, compared as whole codes: cursor moves and jumps to
// percentages of the map.
struct CursorStep {
    int key, dx, dy;
};
const CursorStep CURSOR_STEPS[] = {
    // key      dx   dy
    {0x4B00, -10, 0}, {0x4D00, 10, 0}, {0x4800, 0, -10}, {0x5000, 0, 10},   // arrows
    {0x4B34, -1, 0},  {0x4D36, 1, 0},  {0x4838, 0, -1},  {0x5032, 0, 1},    // keypad 4 6 8 2
    {0x0534, -10, 0}, {0x0736, 10, 0}, {0x0938, 0, -10}, {0x0332, 0, 10},   // top-row 4 6 8 2
    {0x273B, -1, 0},  {0x2827, 1, 0},  {0x1B5D, 0, -1},  {0x343E, 0, 1},    // ; ' ] >
};
struct CursorJump {
    int key, percentX, percentY;
};
const CursorJump CURSOR_JUMPS[] = {
    {0x0837, 0, 0},   {0x4700, 0, 0},     // 7, Home
    {0x0A39, 100, 0}, {0x4900, 100, 0},   // 9, PgUp
    {0x0433, 100, 100}, {0x5100, 100, 100},   // 3, PgDn
    {0x0231, 0, 100}, {0x4F00, 0, 100},   // 1, End
    {0x0635, 50, 50}, {0x4C35, 50, 50},   // 5, keypad 5
};

// The cursor's position in the status line and, towards a goto waypoint,
// bearing, distance and time from the cursor in the info line.
void readout_refresh(AppContext* ctx)
{
    MapViewState* s = map_view_state(ctx);
    cursor_readout_show(ctx, s->cursor, s->calibrating);
    if (!map_goto_set(ctx) || s->calibrating) return;
    MapPosition at = pixel_to_map(s->cursor.info.calibration, s->cursor.x, s->cursor.y);
    GpsFix fix;
    fix.latitude = at.latitude;
    fix.longitude = at.longitude;
    fix.speed = 0.0f;
    fix.trueCourse = 0;
    fix.magneticVariation = 0.0f;
    info_line(ctx, fix);
}

// What follows every cursor move: scroll when needed, place the marker and
// show where it stands.
void cursor_follow(AppContext* ctx)
{
    MapViewState* s = map_view_state(ctx);
    map_view_paint(ctx, &s->cursor, MapRepaint::WhenLeft, MAP_LAYER_OVERLAY | MAP_LAYER_POSITION);
    readout_refresh(ctx);
}

void cursor_mode_leave(AppContext* ctx)
{
    set_cursor_mode(ctx, 0);
    // The bar shows the views' labels again.
    ctx->viewRequests.fkeyBar = true;
}

}  // namespace

void map_calibration_enter(AppContext* ctx)
{
    map_view_state(ctx)->calibrating = 1;
    set_cursor_mode(ctx, 1);
    fkey_labels_set(CALIBRATION_LABELS);
}

namespace {

void calibration_point(AppContext* ctx, const char* title, CalibrationPoint* point)
{
    MapViewState* s = map_view_state(ctx);
    edit_calibration_point(title, point, s->cursor);
    if (s->point1.set && s->point2.set && calibrate_from_points(&s->cursor, &s->live, s->point1, s->point2))
        readout_refresh(ctx);
}

void calibration_key(AppContext* ctx, int key)
{
    MapViewState* s = map_view_state(ctx);
    switch (key) {
    case KEY_F1: calibration_point(ctx, "Point 1", &s->point1); break;
    case KEY_F2: calibration_point(ctx, "Point 2", &s->point2); break;
    case KEY_F4:
        // Repainted where it stands, so the user sees the map's new look at
        // once; nothing is drawn over it until the next move.
        s->cursor.info.calibration.flags ^= MAP_FLAG_INVERT;
        map_view_paint(ctx, &s->cursor, MapRepaint::InPlace, 0);
        break;
    case KEY_F8: calibration_index_build(ctx->settings.mapFile); break;
    case KEY_F9: calibration_save(ctx->settings.mapFile, s->cursor.info.calibration); break;
    case KEY_F10: cursor_mode_leave(ctx); break;
    default: break;
    }
}

// F1 saves the cursor's position in the user waypoint file, F2 appends it
// to the route (the waypoint list file); both ask its name.
void waypoint_at_cursor(AppContext* ctx, bool toRoute)
{
    MapViewState* s = map_view_state(ctx);
    MapPosition at = pixel_to_map(s->cursor.info.calibration, s->cursor.x, s->cursor.y);
    GpsFix fix;
    fix.latitude = at.latitude;
    fix.longitude = at.longitude;
    fix.altitude = 0.0f;
    const bool saved = toRoute ? waypoint_save_dialog_to(ctx, &fix, ctx->settings.waypointListFile, "Add to Route")
                               : waypoint_save_dialog(ctx, &fix);
    if (!saved) return;
    // The new waypoint shows on the map at once.
    overlay_collect(ctx);
    ctx->waypointsChanged = 0;
    ctx->gotoChanged = 0;
    // No repaint: the lines on the screen stay as they were drawn.
    overlay_draw(ctx, s->cursor, s->window);
}

}  // namespace

void map_cursor_mode_key(AppContext* ctx, int key)
{
    MapViewState* s = map_view_state(ctx);
    for (const CursorStep& step : CURSOR_STEPS)
        if (step.key == key) return cursor_move_by(ctx, step.dx, step.dy);
    for (const CursorJump& jump : CURSOR_JUMPS) {
        if (jump.key != key) continue;
        int32_t x = ((jump.percentX * 256 / 100) * (s->cursor.info.width - 1)) >> 8;
        int32_t y = ((jump.percentY * 256 / 100) * (s->cursor.info.height - 1)) >> 8;
        return cursor_jump_to(ctx, x, y);
    }
    if (key == KEY_ESC) return cursor_mode_leave(ctx);
    if (s->calibrating) return calibration_key(ctx, key);
    char c = static_cast<char>(key & 0xFF);
    if (key == KEY_F1) waypoint_at_cursor(ctx, false);
    else if (key == KEY_F2) waypoint_at_cursor(ctx, true);
    else if (key == KEY_F10) cursor_mode_leave(ctx);
    else if ((c == '+' && map_switch(ctx, -1)) || (c == '-' && map_switch(ctx, 1))) s->cursor = s->live;
    else if (c == 'n') toggle_nav_panel(ctx);
}

bool map_cursor_position(AppContext* ctx, float* latitude, float* longitude)
{
    View* view = ctx->currentView;
    if (!view || view->draw != map_view_activate) return false;
    MapViewState* s = map_view_state(ctx);
    if (!s->cursorMode || s->calibrating) return false;
    const MapPosition at = pixel_to_map(s->cursor.info.calibration, s->cursor.x, s->cursor.y);
    *latitude = at.latitude;
    *longitude = at.longitude;
    return true;
}

void map_cursor_save_waypoint(AppContext* ctx)
{
    if (!map_view_state(ctx)->calibrating) waypoint_at_cursor(ctx, false);
}

void map_move_mode_enter(AppContext* ctx)
{
    MapViewState* s = map_view_state(ctx);
    // Reading positions needs a calibration.
    if (!placement_calibrated(s->cursor) && !placement_calibrated(s->live)) return;
    s->calibrating = 0;
    set_cursor_mode(ctx, 1);
    fkey_labels_set(CURSOR_LABELS);
}

void set_cursor_mode(AppContext* ctx, int on)
{
    MapViewState* s = map_view_state(ctx);
    MapPlacement* p = &s->live;
    if (on) {
        s->cursorMode = 1;
        ctx->fixSummaryOn = 0;
        s->cursor = s->live;
        status_line_blank(ctx);
        readout_refresh(ctx);
        p = &s->cursor;
    } else {
        s->cursorMode = 0;
        ctx->fixSummaryOn = 1;
        status_line_blank(ctx);
        if (map_goto_set(ctx)) info_line_blank(ctx);
    }
    map_view_paint(ctx, p, MapRepaint::Always, MAP_LAYER_OVERLAY | MAP_LAYER_POSITION);
}

void cursor_move_by(AppContext* ctx, int dx, int dy)
{
    MapViewState* s = map_view_state(ctx);
    s->cursor.x += dx;
    s->cursor.y += dy;
    // The new map shows the cursor at the same latitude and longitude.
    if (placement_off_map(s->cursor) && map_switch(ctx, 0)) {
        s->cursor = s->live;
        return;
    }
    cursor_follow(ctx);
}

void cursor_jump_to(AppContext* ctx, int32_t x, int32_t y)
{
    MapViewState* s = map_view_state(ctx);
    s->cursor.x = x;
    s->cursor.y = y;
    cursor_follow(ctx);
}
