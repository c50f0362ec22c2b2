// Map view: the part of the calibrated PCX map around the position, with
// the position marker (the graphics cursor) on it. The map is repainted
// only when the position leaves the scroll box, the map changes or a mode
// changes; ordinary fixes only move the marker. When the position leaves
// the map, or on "+" and "-", another calibrated map of the same folder is
// opened (map_selection.cpp). Cursor mode (map_cursor_mode.cpp) frees the
// marker to read positions, save a waypoint there, or calibrate the map.
#include "views/map_view.h"

#include <cstring>

#include "map/pcx_map.h"
#include "platform/host/host.h"
#include "platform/host/keys.h"
#include "platform/host/memory.h"
#include "platform/host/pointer.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "platform/ui/ui.h"
#include "shell/record/app_context.h"
#include "views/anchor_circle.h"
#include "views/course_panel.h"
#include "views/map_index_kept.h"
#include "views/position_cursor.h"
#include "views/ais_layer.h"
#include "views/trails_overlay.h"
#include "views/views_register.h"

namespace {
const char* const EXTRA_KEYS[] = {"Move", "Calib", nullptr};

constexpr int KEY_MOVE = KEY_VIEW_BASE;
constexpr int KEY_CALIB = KEY_VIEW_BASE + 1;

constexpr int16_t AREA_FULL = 640;
constexpr int16_t AREA_BESIDE_PANEL = 426;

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
    {"  F1 SaveWay, dblclick", "save a waypoint at the cursor"},
    {"  F2 ToRoute", "add the cursor's place to the route"},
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

const std::string& map_path(const AppContext* ctx) { return ctx->settings.mapFile; }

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

}  // namespace

int map_view_paint(AppContext* ctx, MapPlacement* p, MapRepaint repaint, int layers)
{
    MapViewState* s = map_view_state(ctx);
    int painted = 0;
    if (repaint == MapRepaint::InPlace) {
        map_paint(map_path(ctx), p->originX, p->originY, s->window, map_invert(ctx, *p), map_kept_rows(ctx),
                  map_index_memo(ctx), map_file_kept(ctx));
        painted = 1;
    } else if (repaint != MapRepaint::Never) {
        painted = map_keep_in_view(map_path(ctx), p, s->window, map_invert(ctx, *p), repaint == MapRepaint::Always,
                                   map_kept_rows(ctx), map_index_memo(ctx), map_file_kept(ctx));
    }
    if (painted) {
        // The repaint wiped the lines over the map.
        s->courseEndX = s->courseEndY = 0;
        s->waypointEndX = s->waypointEndY = 0;
        if (layers & MAP_LAYER_TRAIL) trail_redraw(ctx);
        if (layers & MAP_LAYER_OVERLAY) {
            overlay_draw(ctx, *p, s->window);
            ais_layer_draw(ctx, *p, s->window);
            s->aisChanges = ctx->aisTargets.changes;
            s->aisDrawnMs = host_monotonic_ms();
        }
        anchor_circle_draw(ctx, *p, s->window);
    }
    if (layers & MAP_LAYER_CURSOR_NEW) cursor_setup(ctx);
    if (layers & MAP_LAYER_POSITION) draw_position(ctx, *p, s->window);
    return painted;
}

bool map_goto_set(const AppContext* ctx) { return !ctx->settings.gotoWaypoint.name.empty(); }

MapViewState* map_view_state(AppContext* ctx) { return static_cast<MapViewState*>(map_view_record(ctx)->privateData); }

void map_view_state_free(MapViewState* s)
{
    trail_free(s);
    overlay_free(s);
    map_kept_indexes_free(s);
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
    if (placement_calibrated(s->live)) map_index_when_missing(ctx, path);
    s->window = map_window_layout(s->areaWidth, ctx->lineHeight, ctx->settings.scrollDist, map_goto_set(ctx));
    if ((ctx->waypointsChanged || ctx->gotoChanged) && placement_calibrated(s->live)) {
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
    map_view_paint(ctx, &s->live, MapRepaint::Always,
                   MAP_LAYER_TRAIL | MAP_LAYER_OVERLAY | MAP_LAYER_CURSOR_NEW | MAP_LAYER_POSITION);
    ctx->mapMarkerDrawn = 1;
    return 1;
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
    if (!placement_calibrated(s->live)) map_calibration_enter(ctx);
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
    // The targets move between fixes: the map is painted again under them.
    if (!s->cursorMode && !ctx->fix.newData && ais_layer_due(ctx, s->aisChanges, s->aisDrawnMs, host_monotonic_ms())) {
        map_view_paint(ctx, &s->live, MapRepaint::InPlace, MAP_LAYER_TRAIL | MAP_LAYER_OVERLAY | MAP_LAYER_POSITION);
        return;
    }
    if (s->cursorMode || !ctx->fix.newData) return;
    MapPixel at = map_to_pixel(s->live.info.calibration, ctx->fix.latitude, ctx->fix.longitude);
    s->live.x = at.x;
    s->live.y = at.y;
    // Off the map: another map of the folder may hold the position; if none
    // does, the marker stays clamped to this map's edge.
    bool switched = placement_off_map(s->live) && map_switch(ctx, 0);
    // The map switched to has been painted with its layers already.
    MapRepaint repaint = switched ? MapRepaint::Never : s->forceRecentre ? MapRepaint::Always : MapRepaint::WhenLeft;
    s->forceRecentre = 0;
    map_view_paint(ctx, &s->live, repaint, MAP_LAYER_TRAIL | MAP_LAYER_OVERLAY | MAP_LAYER_POSITION);
    if (s->trail && (s->live.x != s->lastX || s->live.y != s->lastY)) trail_add(ctx);
    if (ctx->fix.newData && map_goto_set(ctx)) info_line(ctx, ctx->fix);
    s->lastX = s->live.x;
    s->lastY = s->live.y;
}

int map_view_settings_changed(AppContext* ctx, bool mapChanged)
{
    View* view = map_view_record(ctx);
    if (!view || ctx->currentView != view) return -1;
    // Trail points and the position are pixels of the map they were taken on.
    if (mapChanged) ctx->mapMarkerDrawn = 0;
    int position = 0;
    for (View* v = ctx->views; v != view; v = v->next) ++position;
    return position;
}

int16_t map_view_may_select(AppContext* ctx)
{
    MapViewState* s = map_view_state(ctx);
    return map_read_info(map_path(ctx), &s->live.info) && placement_calibrated(s->live) ? 1 : 0;
}

int16_t map_view_key(AppContext* ctx, int key)
{
    MapViewState* s = map_view_state(ctx);
    if (s->cursorMode) {
        map_cursor_mode_key(ctx, key);
        return 1;
    }
    if (key == KEY_MOVE) {
        map_move_mode_enter(ctx);
        return 1;
    }
    if (key == KEY_CALIB) {
        map_calibration_enter(ctx);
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
        map_cursor_mode_key(ctx, event.kind == PointerKind::WheelUp ? KEY_UP : KEY_DOWN);
        return 1;
    }
    const MapWindow& w = s->window;
    // The first click of a double click put the cursor there.
    if (event.kind == PointerKind::DoubleClick) {
        map_cursor_save_waypoint(ctx);
        return 1;
    }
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
