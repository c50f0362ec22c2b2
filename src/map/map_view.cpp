// Map view: the part of the calibrated PCX map around the position, with
// the position marker (the graphics cursor) on it. The map is repainted
// only when the position leaves the scroll box, the map changes or a mode
// changes; ordinary fixes only move the marker. When the position leaves
// the map, or on "+" and "-", another calibrated map of the same folder is
// opened. Cursor mode frees the marker to read positions, save a waypoint
// there, or calibrate the map from two reference points.
#include "map/map_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "map/course_panel.h"
#include "map/map_calibration.h"
#include "map/map_index_kept.h"
#include "map/pcx_map.h"
#include "map/position_cursor.h"
#include "map/trails_overlay.h"
#include "nav/waypoint_dialogs.h"
#include "platform/keys.h"
#include "platform/memory.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/ui.h"
#include "shell/app_context.h"
#include "shell/readouts.h"
#include "shell/screen_helpers.h"
#include "shell/views.h"
#include "views/views_register.h"

namespace {
const char* const EXTRA_KEYS[] = {"Move", "Calib", nullptr};

constexpr int KEY_MOVE = KEY_VIEW_BASE;
constexpr int KEY_CALIB = KEY_VIEW_BASE + 1;

constexpr int16_t AREA_FULL = 640;
constexpr int16_t AREA_BESIDE_PANEL = 426;

const FkeyLabels CURSOR_LABELS = {"SaveWay", "", "", "", "", "", "", "", "", "Done"};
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

// The view's keys as the keys page lists them.
const KeyHelp MAP_KEYS_HELP[] = {
    {"F6 Move", "cursor mode: read places, save a waypoint"},
    {"F7 Calib", "calibrate the map from two points"},
    {"+  -", "a map of more, of less detail"},
    {"n", "navigation panel on or off"},
    {"Cursor mode:", ""},
    {"  Arrows, 8 4 6 2", "move the cursor 10 pixels"},
    {"  Keypad 8 4 6 2, ] ; ' >", "move the cursor 1 pixel"},
    {"  Home PgUp PgDn End", "cursor to a corner (also 7 9 3 1)"},
    {"  5", "cursor to the middle of the map"},
    {"  Click, wheel", "cursor to the pixel clicked; up, down"},
    {"  F1 SaveWay", "save a waypoint at the cursor"},
    {"  F10 Done, Esc", "leave cursor mode"},
    {"Calibration:", ""},
    {"  F1, F2", "point 1, point 2 at the cursor"},
    {"  F4 Invert", "show the map inverted"},
    {"  F8 Index", "build the map's row index"},
    {"  F9 Save", "save the calibration in the map"},
    {"  F10 Done, Esc", "leave calibration"},
    {nullptr, nullptr},
};

View* map_view_record(AppContext* ctx)
{
    for (View* v = ctx->views; v; v = v->next)
        if (v->draw == map_view_activate) return v;
    return nullptr;
}

bool goto_set(const AppContext* ctx) { return !ctx->settings.gotoWaypoint.name.empty(); }
bool calibrated(const MapPlacement& p) { return p.info.calibration.columnsPerMinute != 0.0f; }
bool off_map(const MapPlacement& p) { return p.x < 0 || p.x >= p.info.width || p.y < 0 || p.y >= p.info.height; }
const std::string& map_path(const AppContext* ctx) { return ctx->settings.mapFile; }

int keep_in_view(AppContext* ctx, MapPlacement* p, int force)
{
    MapViewState* s = map_view_state(ctx);
    return map_keep_in_view(map_path(ctx), p, s->window, map_invert(ctx, *p), force, map_kept_rows(ctx));
}

// The title line shows the map's name: its file name up to the first '.'.
void status_text_set(AppContext* ctx, const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    View* view = map_view_record(ctx);
    mem_free(const_cast<char*>(view->statusText));
    view->statusText = mem_strdup(name.c_str());
}

// The cursor's position in the status line and, towards a goto waypoint,
// bearing, distance and time from the cursor in the info line.
void readout_refresh(AppContext* ctx)
{
    MapViewState* s = map_view_state(ctx);
    cursor_readout_draw(ctx, s->cursor, s->calibrating);
    if (!goto_set(ctx) || s->calibrating) return;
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
    if (keep_in_view(ctx, &s->cursor, 0))
        overlay_redraw(ctx, s->cursor, s->window);
    draw_position(ctx, s->cursor, s->window);
    readout_refresh(ctx);
}

void cursor_mode_leave(AppContext* ctx)
{
    set_cursor_mode(ctx, 0);
    fkey_bar_update(ctx);
}

void calibration_enter(AppContext* ctx)
{
    map_view_state(ctx)->calibrating = 1;
    set_cursor_mode(ctx, 1);
    fkey_labels_set(CALIBRATION_LABELS);
}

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
        // Repainted where it stands, so the user sees the map's new look at once.
        s->cursor.info.calibration.flags ^= MAP_FLAG_INVERT;
        map_paint(map_path(ctx), s->cursor.originX, s->cursor.originY, s->window, map_invert(ctx, s->cursor),
                  map_kept_rows(ctx));
        // The repaint wiped the waypoint line.
        s->waypointEndX = s->waypointEndY = 0;
        break;
    case KEY_F8: calibration_index_build(map_path(ctx)); break;
    case KEY_F9: calibration_save(map_path(ctx), s->cursor.info.calibration); break;
    case KEY_F10: cursor_mode_leave(ctx); break;
    default: break;
    }
}

void waypoint_at_cursor(AppContext* ctx)
{
    MapViewState* s = map_view_state(ctx);
    MapPosition at = pixel_to_map(s->cursor.info.calibration, s->cursor.x, s->cursor.y);
    GpsFix fix;
    fix.latitude = at.latitude;
    fix.longitude = at.longitude;
    fix.altitude = 0.0f;
    if (!waypoint_save_dialog(ctx, &fix)) return;
    // The new waypoint shows on the map at once.
    overlay_collect(ctx);
    ctx->waypointsChanged = 0;
    ctx->gotoChanged = 0;
    // No repaint: the lines on the screen stay as they were drawn.
    overlay_draw(ctx, s->cursor, s->window);
}

void cursor_mode_key(AppContext* ctx, int key)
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
    if (key == KEY_F1) waypoint_at_cursor(ctx);
    else if (key == KEY_F10) cursor_mode_leave(ctx);
    else if ((c == '+' && map_switch(ctx, -1)) || (c == '-' && map_switch(ctx, 1))) s->cursor = s->live;
    else if (c == 'n') toggle_nav_panel(ctx);
}
}  // namespace

MapViewState* map_view_state(AppContext* ctx) { return static_cast<MapViewState*>(map_view_record(ctx)->privateData); }

void map_view_state_free(MapViewState* s)
{
    trail_free(s);
    overlay_free(s);
    map_kept_indexes_free(s);
}

MapPosition map_current_point(AppContext* ctx)
{
    MapViewState* s = map_view_state(ctx);
    if (ctx->running && !s->cursorMode) return MapPosition{ctx->fix.latitude, ctx->fix.longitude};
    const MapPlacement& p = s->cursorMode ? s->cursor : s->live;
    return pixel_to_map(p.info.calibration, p.x, p.y);
}

MapWindow map_window_layout(int16_t areaWidth, int16_t lineHeight, int16_t scrollDist, bool gotoSet)
{
    MapWindow w;
    int L = lineHeight;
    w.x = 0;
    w.y = 11;
    w.width = areaWidth;
    w.height = static_cast<int16_t>(SCREEN_HEIGHT - 3 * L - L / 2 - 5);
    if (gotoSet) {
        w.y = static_cast<int16_t>(w.y + L + 3);
        w.height = static_cast<int16_t>(w.height - (L + 3));
    }
    // Unsigned 16-bit, as the setting has always been applied.
    auto mx = static_cast<uint16_t>(static_cast<uint16_t>(w.width * scrollDist) / 100);
    auto my = static_cast<uint16_t>(static_cast<uint16_t>(w.height * scrollDist) / 100);
    w.scrollLeft = static_cast<int16_t>(w.x + mx);
    w.scrollRight = static_cast<int16_t>(w.x + w.width - mx);
    w.scrollTop = static_cast<int16_t>(w.y + my);
    w.scrollBottom = static_cast<int16_t>(w.y + w.height - my);
    // With no margin the box is the window itself: its last column and row,
    // not the ones beyond, so the marker cannot leave it.
    w.scrollRight = std::min<int16_t>(w.scrollRight, static_cast<int16_t>(w.x + w.width - 1));
    w.scrollBottom = std::min<int16_t>(w.scrollBottom, static_cast<int16_t>(w.y + w.height - 1));
    return w;
}

int map_keep_in_view(const std::string& path, MapPlacement* p, const MapWindow& w, int invert, int force,
                     const MapRowOffsets* kept)
{
    const MapInfo& m = p->info;
    if (p->x > m.width - 1) p->x = m.width - 1;
    if (p->x < 0) p->x = 0;
    if (p->y > m.height - 1) p->y = m.height - 1;
    if (p->y < 0) p->y = 0;
    int32_t sx = p->x - p->originX + w.x;
    int32_t sy = p->y - p->originY + w.y;
    // A side where the map's first or last column or row is already shown
    // never scrolls.
    bool inView = (sx >= w.scrollLeft || p->originX == 0) && (sx <= w.scrollRight || m.width - p->originX <= w.width) &&
                  (sy >= w.scrollTop || p->originY == 0) && (sy <= w.scrollBottom || m.height - p->originY <= w.height);
    if (!force && inView) return 0;
    // Whole bytes: painting copies rows byte for byte.
    p->originX = std::max<int32_t>(0, (p->x - w.width / 2) & ~7);
    p->originY = std::max<int32_t>(0, p->y - w.height / 2);
    map_paint(path, p->originX, p->originY, w, invert, kept);
    return 1;
}

int map_invert(AppContext* ctx, const MapPlacement& placement)
{
    bool own = (placement.info.calibration.flags & MAP_FLAG_INVERT) != 0;
    bool all = (ctx->settings.flags & FLAG_INVERT_MAP) != 0;
    return own != all ? 1 : 0;
}

int map_open_at(AppContext* ctx, float latitude, float longitude)
{
    MapViewState* s = map_view_state(ctx);
    int16_t markerWasDrawn = ctx->mapMarkerDrawn;
    ctx->mapMarkerDrawn = 0;
    const std::string& path = map_path(ctx);
    status_text_set(ctx, path);
    std::string reason;
    if (!map_read_info(path, &s->live.info, &reason)) {
        std::string text = "Problem opening map file:|" + path + (reason.empty() ? "" : ": " + reason);
        msg_box("Error", text.c_str(), "Ok");
        return 0;
    }
    if (calibrated(s->live)) map_index_when_missing(ctx, path);
    s->window = map_window_layout(s->areaWidth, ctx->lineHeight, ctx->settings.scrollDist, goto_set(ctx));
    if ((ctx->waypointsChanged || ctx->gotoChanged) && calibrated(s->live)) {
        overlay_collect(ctx);
        ctx->waypointsChanged = 0;
        ctx->gotoChanged = 0;
    }
    // While tracking runs, reopening the same map keeps the position and the trail.
    if (!(markerWasDrawn && ctx->running)) {
        s->live.originX = s->live.originY = 0;
        MapPixel at{0, 0};
        if (latitude != 0.0f && longitude != 0.0f) at = map_to_pixel(s->live.info.calibration, latitude, longitude);
        s->live.x = at.x;
        s->live.y = at.y;
        // Trail points are map pixels of the map they were taken on.
        trail_reset(s, ctx->settings.numTrails);
        s->forceRecentre = 1;
    }
    s->lastX = s->live.x;
    s->lastY = s->live.y;
    keep_in_view(ctx, &s->live, 1);
    trail_redraw(ctx);
    overlay_redraw(ctx, s->live, s->window);
    cursor_setup(ctx);
    draw_position(ctx, s->live, s->window);
    ctx->mapMarkerDrawn = 1;
    return 1;
}

void set_cursor_mode(AppContext* ctx, int on)
{
    MapViewState* s = map_view_state(ctx);
    MapPlacement* p = &s->live;
    if (on) {
        s->cursorMode = 1;
        ctx->fixSummaryOn = 0;
        s->cursor = s->live;
        status_line_clear(ctx);
        readout_refresh(ctx);
        p = &s->cursor;
    } else {
        s->cursorMode = 0;
        ctx->fixSummaryOn = 1;
        status_line_clear(ctx);
        if (goto_set(ctx)) info_line_blank(ctx);
    }
    if (keep_in_view(ctx, p, 1)) overlay_redraw(ctx, *p, s->window);
    draw_position(ctx, *p, s->window);
}

void cursor_move_by(AppContext* ctx, int dx, int dy)
{
    MapViewState* s = map_view_state(ctx);
    s->cursor.x += dx;
    s->cursor.y += dy;
    // The new map shows the cursor at the same latitude and longitude.
    if (off_map(s->cursor) && map_switch(ctx, 0)) {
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

void toggle_nav_panel(AppContext* ctx)
{
    MapViewState* s = map_view_state(ctx);
    MapPosition at = map_current_point(ctx);
    ctx->settings.flags = static_cast<int16_t>(ctx->settings.flags ^ FLAG_MAP_STATE);
    s->areaWidth = (ctx->settings.flags & FLAG_MAP_STATE) ? AREA_BESIDE_PANEL : AREA_FULL;
    ctx->waypointsChanged = 1;
    ctx->mapMarkerDrawn = 0;
    int saved = cursor_state_set(CURSOR_HIDE);
    gfx_fill_rect(0, s->window.y, SCREEN_WIDTH - 1, s->window.y + s->window.height - 1, COLOR_WHITE);
    cursor_state_set(saved);
    map_open_at(ctx, at.latitude, at.longitude);
    if (ctx->settings.flags & FLAG_MAP_STATE) nav_panel_frame(ctx);
    s->cursor = s->live;
    s->needleX = s->needleY = 0;
}

int16_t map_view_activate(AppContext* ctx)
{
    MapViewState* s = map_view_state(ctx);
    s->areaWidth = (ctx->settings.flags & FLAG_MAP_STATE) ? AREA_BESIDE_PANEL : AREA_FULL;
    s->areaHeight = SCREEN_HEIGHT;
    s->needleX = s->needleY = 0;
    // A fresh position is the fix's last one (after Stop, the place where
    // tracking ended); without one, the map's top-left pixel.
    if (!map_open_at(ctx, ctx->fix.latitude, ctx->fix.longitude)) return 0;
    if (ctx->settings.flags & FLAG_MAP_STATE) nav_panel_frame(ctx);
    // A trail kept from before already holds the position and the repaint
    // has drawn its mark; an exclusive-or mark drawn twice would vanish.
    if (s->trail && (ctx->fix.latitude != 0.0f || ctx->fix.longitude != 0.0f) && !trail_ends_at(s, s->live.x, s->live.y))
        trail_add(ctx);
    if (!calibrated(s->live)) calibration_enter(ctx);
    return 1;
}

void map_view_leave(AppContext* ctx)
{
    ctx->fixSummaryOn = 1;
    map_view_state(ctx)->cursorMode = 0;
}

void map_view_update(AppContext* ctx)
{
    MapViewState* s = map_view_state(ctx);
    if (s->cursorMode || !ctx->fix.newData) return;
    MapPixel at = map_to_pixel(s->live.info.calibration, ctx->fix.latitude, ctx->fix.longitude);
    s->live.x = at.x;
    s->live.y = at.y;
    // Off the map: another map of the folder may hold the position; if none
    // does, the marker stays clamped to this map's edge.
    bool switched = off_map(s->live) && map_switch(ctx, 0);
    if (!switched && keep_in_view(ctx, &s->live, s->forceRecentre)) {
        trail_redraw(ctx);
        overlay_redraw(ctx, s->live, s->window);
    }
    s->forceRecentre = 0;
    draw_position(ctx, s->live, s->window);
    if (s->trail && (s->live.x != s->lastX || s->live.y != s->lastY)) trail_add(ctx);
    if (ctx->fix.newData && goto_set(ctx)) info_line(ctx, ctx->fix);
    s->lastX = s->live.x;
    s->lastY = s->live.y;
}

void map_view_settings_changed(AppContext* ctx, bool mapChanged)
{
    View* view = map_view_record(ctx);
    if (!view || ctx->currentView != view) return;
    // Trail points and the position are pixels of the map they were taken on.
    if (mapChanged) ctx->mapMarkerDrawn = 0;
    int position = 0;
    for (View* v = ctx->views; v != view; v = v->next) ++position;
    // As if chosen again: a map that cannot be opened gives way to another view.
    view_select(ctx, position);
}

int16_t map_view_may_select(AppContext* ctx)
{
    MapViewState* s = map_view_state(ctx);
    return map_read_info(map_path(ctx), &s->live.info) && calibrated(s->live) ? 1 : 0;
}

int16_t map_view_key(AppContext* ctx, int key)
{
    MapViewState* s = map_view_state(ctx);
    if (s->cursorMode) {
        cursor_mode_key(ctx, key);
        return 1;
    }
    if (key == KEY_MOVE) {
        // Reading positions needs a calibration.
        if (calibrated(s->cursor) || calibrated(s->live)) {
            s->calibrating = 0;
            set_cursor_mode(ctx, 1);
            fkey_labels_set(CURSOR_LABELS);
        }
        return 1;
    }
    if (key == KEY_CALIB) {
        calibration_enter(ctx);
        return 1;
    }
    char c = static_cast<char>(key & 0xFF);
    if (c == '+') map_switch(ctx, -1);
    else if (c == '-') map_switch(ctx, 1);
    else if (c == 'n') toggle_nav_panel(ctx);
    else return 0;
    return 1;
}

// In cursor mode a click puts the cursor on the pixel clicked and the wheel
// moves it as the up and down arrows do.
int16_t map_view_click(AppContext* ctx, const PointerEvent& event)
{
    MapViewState* s = map_view_state(ctx);
    if (!s->cursorMode) return 0;
    if (event.kind == PointerKind::WheelUp || event.kind == PointerKind::WheelDown) {
        cursor_mode_key(ctx, event.kind == PointerKind::WheelUp ? KEY_UP : KEY_DOWN);
        return 1;
    }
    const MapWindow& w = s->window;
    if (event.kind != PointerKind::Click || event.x < w.x || event.x >= w.x + w.width || event.y < w.y ||
        event.y >= w.y + w.height)
        return 0;
    cursor_jump_to(ctx, s->cursor.originX + (event.x - w.x), s->cursor.originY + (event.y - w.y));
    return 1;
}

int16_t map_view_register(AppContext*, View* view)
{
    strcpy(view->shortName, "Map");
    strcpy(view->title, "Map");
    strcpy(view->menuLabel, "&Map");
    view->extraKeys = EXTRA_KEYS;
    view->draw = map_view_activate;
    view->leave = map_view_leave;
    view->refresh = map_view_update;
    view->maySelect = map_view_may_select;
    view->key = map_view_key;
    view->click = map_view_click;
    view->keysHelp = MAP_KEYS_HELP;
    view->privateData = mem_calloc(1, sizeof(MapViewState));
    return VIEW_SHOWS_READOUTS;
}
