// Trail ring and waypoint overlay over the map.
#include "views/trails_overlay.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "nav/coordinates.h"
#include "platform/files/file_checks.h"
#include "platform/host/memory.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "platform/ui/ui.h"
#include "shell/record/app_context.h"
#include "views/map_calibration.h"
#include "views/map_view.h"

namespace {
// The right and bottom edges are exclusive: a window at x 10 with width 100 takes 10 to 109. Only
// the given point is tested, not the extent of what is drawn around it.
bool inside(const MapWindow& w, int32_t sx, int32_t sy)
{
    return sx >= w.x && sx < w.x + w.width && sy >= w.y && sy < w.y + w.height;
}

// Map pixel of a position: the marker's conversion, so that a waypoint and
// the marker at its position share a pixel, and one far off stays off.
void to_pixel(const MapCalibration& c, float latitude, float longitude, int32_t* x, int32_t* y)
{
    MapPixel p = map_to_pixel(c, latitude, longitude);
    *x = p.x;
    *y = p.y;
}

void lower_in_place(std::string* text)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // accented letters give where char is signed.
    for (char& ch : *text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
}

bool is_gap(char ch) { return ch == ' ' || ch == '\t'; }
}  // namespace

// A diamond of 13 pixels in rows of 1, 3, 5, 3 and 1. Each pixel is plotted once, which matters
// under RULE_XOR, where a second plot would undo the first.
void draw_marker(int x, int y)
{
    gfx_point(x, y - 2);
    for (int dx = -1; dx <= 1; ++dx) gfx_point(x + dx, y - 1);
    for (int dx = -2; dx <= 2; ++dx) gfx_point(x + dx, y);
    for (int dx = -1; dx <= 1; ++dx) gfx_point(x + dx, y + 1);
    gfx_point(x, y + 2);
}

void trail_free(MapViewState* s)
{
    mem_free(s->trail);
    s->trail = nullptr;
    s->trailCount = 0;
    s->trailNext = 0;
}

// Drops the old ring and starts an empty one. A count of zero or less leaves no ring, and the
// other trail functions then do nothing or return false.
void trail_reset(MapViewState* s, int numTrails)
{
    trail_free(s);
    if (numTrails <= 0) return;
    if (numTrails > TRAIL_MAX_POINTS) numTrails = TRAIL_MAX_POINTS;
    s->trail = static_cast<TrailPoint*>(mem_alloc(sizeof(TrailPoint) * static_cast<size_t>(numTrails)));
    // An x of -1 marks an unused slot; trail_redraw stops at the first one.
    for (int i = 0; i < numTrails; ++i) s->trail[i] = TrailPoint{-1, 0};
    s->trailCount = static_cast<int16_t>(numTrails);
}

// Draws the live position and records it. The ring holds map pixels, not screen pixels, so
// trail_redraw can place the points again after the map's origin has moved.
void trail_add(AppContext* ctx)
{
    MapViewState* s = map_view_state(ctx);
    if (!s->trail || s->trailCount <= 0) return;
    const MapPlacement& p = s->live;
    const MapWindow& w = s->window;
    int saved = gfx_rule_set(RULE_XOR);
    gfx_color(COLOR_BLACK);
    // Map pixel to screen pixel: with x 500, origin 450 and the window at 8, the marker lands at
    // 58.
    draw_marker(p.x - p.originX + w.x, p.y - p.originY + w.y);
    gfx_rule_set(saved);
    // The ring wraps: the oldest point is overwritten, its marker stays on
    // the screen until the next repaint.
    if (s->trailNext >= s->trailCount) s->trailNext = 0;
    s->trail[s->trailNext] = TrailPoint{p.x, p.y};
    // May leave trailNext equal to trailCount; the wrap to 0 waits for the next add, so after any
    // add the newest point is at trailNext - 1.
    s->trailNext = static_cast<int16_t>(s->trailNext + 1);
}

bool trail_ends_at(const MapViewState* s, int32_t x, int32_t y)
{
    if (!s->trail || s->trailCount <= 0) return false;
    // trailNext is 0 only before the first add, and the last slot then still holds the unused
    // mark.
    int newest = s->trailNext > 0 ? s->trailNext - 1 : s->trailCount - 1;
    return s->trail[newest].x == x && s->trail[newest].y == y;
}

void trail_redraw(AppContext* ctx)
{
    MapViewState* s = map_view_state(ctx);
    if (!s->trail) return;
    const MapPlacement& p = s->live;
    const MapWindow& w = s->window;
    int saved = gfx_rule_set(RULE_XOR);
    gfx_color(COLOR_BLACK);
    // Slots fill from 0 upwards, so the first unused one ends the trail; once the ring has
    // wrapped, all are in use.
    for (int i = 0; i < s->trailCount && s->trail[i].x != -1; ++i) {
        int32_t sx = s->trail[i].x - p.originX + w.x;
        int32_t sy = s->trail[i].y - p.originY + w.y;
        if (inside(w, sx, sy)) draw_marker(sx, sy);
    }
    gfx_rule_set(saved);
}

void overlay_free(MapViewState* s)
{
    while (s->overlay) {
        // The link must be read before its entry is freed.
        OverlayWaypoint* next = s->overlay->next;
        mem_free(s->overlay->name);
        mem_free(s->overlay);
        s->overlay = next;
    }
}

// Adds a waypoint if it lies within the bounds set by overlay_collect, edges included. Longitude
// grows towards the left edge, hence the reversed test. The caller's name buffer is cut in place,
// while the entry keeps its own copy.
void overlay_add(AppContext* ctx, float latitude, float longitude, char* name)
{
    MapViewState* s = map_view_state(ctx);
    if (longitude < s->overlayRight || longitude > s->overlayLeft || latitude < s->overlayBottom ||
        latitude > s->overlayTop)
        return;
    // Labels show the first word of a name.
    name[std::strcspn(name, " \r\n")] = '\0';
    auto* entry = static_cast<OverlayWaypoint*>(mem_alloc(sizeof(OverlayWaypoint)));
    to_pixel(s->live.info.calibration, latitude, longitude, &entry->x, &entry->y);
    entry->name = mem_strdup(name);
    entry->next = s->overlay;
    s->overlay = entry;
}

// Adds a file's waypoints that pass the filter. The filter setting itself is edited during the
// read, so every exit after that point must first put back the '!' taken off.
void overlay_read_file(AppContext* ctx, const char* path)
{
    FILE* f = file_open_regular(path, "r");
    if (!f) return;
    std::string& filterText = ctx->settings.waypointFilter;
    bool filtering = !filterText.empty();
    bool excluding = filtering && filterText[0] == '!';
    if (excluding) filterText.erase(0, 1);
    // Matching ignores case: the setting is kept in lower case from here on.
    lower_in_place(&filterText);
    char line[200];
    while (std::fgets(line, sizeof line, f)) {
        line[std::strcspn(line, "\r\n")] = '\0';
        // Latitude, longitude, altitude and the rest of the line.
        char* tokens[4] = {};
        int count = 0;
        char* at = line;
        while (count < 4) {
            while (is_gap(*at)) ++at;
            if (!*at) break;
            tokens[count++] = at;
            // Stopping before the end is cut leaves the fourth token as the whole rest of the
            // line, blanks included.
            if (count == 4) break;
            while (*at && !is_gap(*at)) ++at;
            if (*at) *at++ = '\0';
        }
        // A line without a name part is no waypoint.
        if (count < 4) continue;
        char* name = tokens[3];
        // A leading '@' word is a tag: "@lake Pier" gives tag "lake" and name "Pier". Waypoints
        // without a tag skip the filter and are kept.
        if (*name == '@') {
            char* tag = name + 1;
            char* end = tag;
            while (*end && !is_gap(*end)) ++end;
            name = end;
            if (*name) *name++ = '\0';
            while (is_gap(*name)) ++name;
            if (filtering) {
                std::string t(tag);
                lower_in_place(&t);
                bool contains = t.find(filterText) != std::string::npos;
                // With "lake", tags lacking that text are skipped; with "!lake", those containing
                // it are. It is a substring match, so "lakeside" counts as containing it.
                if (contains == excluding) continue;
            }
        }
        float latitude = nmea_to_minutes(static_cast<float>(std::atof(tokens[0])));
        float longitude = nmea_to_minutes(static_cast<float>(std::atof(tokens[1])));
        overlay_add(ctx, latitude, longitude, name);
    }
    std::fclose(f);
    if (excluding) filterText.insert(0, 1, '!');
}

void overlay_collect(AppContext* ctx)
{
    MapViewState* s = map_view_state(ctx);
    if (ctx->waypointsChanged) {
        overlay_free(s);
        const MapInfo& m = s->live.info;
        const MapCalibration& c = m.calibration;
        s->overlayTop = c.topLatitude;
        s->overlayLeft = c.leftLongitude;
        // Inverts the calibration for the last pixel row. With height 401, -20 rows per minute and
        // top 2900, the bottom is 400 / -20 + 2900 = 2880. The scale is negative where latitude
        // falls down the map.
        s->overlayBottom = static_cast<float>(m.height - 1) / c.rowsPerMinute + c.topLatitude;
        s->overlayRight = static_cast<float>(m.width - 1) / c.columnsPerMinute + c.leftLongitude;
        if (ctx->settings.flags & FLAG_SHOW_WAYPOINTS) {
            Window box{};
            busy_box(&box, "Collecting waypoints");
            overlay_read_file(ctx, ctx->settings.userWaypointsFile.c_str());
            overlay_read_file(ctx, ctx->settings.masterWaypointsFile.c_str());
            busy_box_close(&box);
            return;
        }
    }
    // Shown even with Show Waypoints off.
    const Waypoint& target = ctx->settings.gotoWaypoint;
    if (target.name.empty()) return;
    // A copy, because overlay_add writes a terminator into the name it is given.
    std::string name = target.name;
    overlay_add(ctx, target.latitude, target.longitude, name.data());
}

void overlay_draw(AppContext* ctx, const MapPlacement& p, const MapWindow& w)
{
    MapViewState* s = map_view_state(ctx);
    int saved = gfx_rule_set(RULE_TEXT);
    text_grid_font(FONT_SMALL);
    const Waypoint& target = ctx->settings.gotoWaypoint;
    bool gotoSet = !target.name.empty();
    int32_t gx = 0, gy = 0;
    if (gotoSet) to_pixel(p.info.calibration, target.latitude, target.longitude, &gx, &gy);
    for (const OverlayWaypoint* e = s->overlay; e; e = e->next) {
        int32_t sx = e->x - p.originX + w.x;
        int32_t sy = e->y - p.originY + w.y;
        if (!inside(w, sx, sy)) continue;
        gfx_color(COLOR_BLACK);
        draw_marker(sx, sy);
        // The goto target is recognised by map pixel, not by name, so any entry sharing its pixel
        // is ringed too.
        if (gotoSet && e->x == gx && e->y == gy) {
            draw_circle(10, sx, sy);
            draw_circle(9, sx, sy);
        }
        gfx_color(COLOR_WHITE);
        gfx_text(sx + 5, sy - 3, e->name);
    }
    gfx_color(COLOR_BLACK);
    gfx_rule_set(saved);
}

