// Course line, waypoint line, info line and navigation panel.
#include "views/course_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "nav/coordinates.h"
#include "nav/great_circle.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "shell/record/app_context.h"
#include "views/leg_readout.h"
#include "views/map_calibration.h"
#include "views/map_view.h"
#include "views/position_cursor.h"

namespace {
constexpr double PI = 3.141592653589793;
constexpr uint16_t LINE_SOLID = 0xFFFF;
constexpr uint16_t LINE_DASHED = 0xCCCC;
// The course line is long enough to reach beyond any window edge.
constexpr double COURSE_LENGTH = 800.0;
constexpr int PANEL_CENTRE_X = 533;

bool has_end(int32_t x, int32_t y) { return x != 0 || y != 0; }

// A map pixel on the screen; map pixels stop at MAP_PIXEL_LIMIT, so this
// neither overflows nor brings a point far off the map onto it.
int32_t screen_coordinate(int32_t mapPixel, int32_t origin, int32_t windowStart)
{
    int64_t v = int64_t{mapPixel} - origin + windowStart;
    return static_cast<int32_t>(std::clamp<int64_t>(v, -MAP_PIXEL_LIMIT, MAP_PIXEL_LIMIT));
}

// Clips the end towards the start, then the start towards the end, and
// draws the line between them.
void draw_clipped(const MapWindow& w, int32_t sx, int32_t sy, int32_t* ex, int32_t* ey)
{
    clip_to_window(w, ex, ey, sx, sy);
    clip_to_window(w, &sx, &sy, *ex, *ey);
    gfx_line(sx, sy, *ex, *ey);
}

float angle_radians(double degrees) { return static_cast<float>(degrees * PI / 180.0); }

bool goto_set(const AppContext* ctx) { return !ctx->settings.gotoWaypoint.name.empty(); }
bool panel_shown(const AppContext* ctx) { return (ctx->settings.flags & FLAG_MAP_STATE) != 0; }
}  // namespace

void clip_to_window(const MapWindow& w, int32_t* px, int32_t* py, int32_t ax, int32_t ay)
{
    int32_t right = w.x + w.width - 1;
    int32_t bottom = w.y + w.height - 1;
    // Products in 64 bits: an end far off the window would overflow 32.
    auto along = [](int32_t from, int32_t to, int32_t num, int32_t den) {
        return static_cast<int32_t>(from + static_cast<int64_t>(to - from) * num / den);
    };
    if (*py > bottom && ay != *py) {
        *px = along(*px, ax, bottom - *py, ay - *py);
        *py = bottom;
    } else if (*py < w.y && ay != *py) {
        *px = along(*px, ax, w.y - *py, ay - *py);
        *py = w.y;
    }
    if (*px > right && ax != *px) {
        *py = along(*py, ay, right - *px, ax - *px);
        *px = right;
    } else if (*px < w.x && ax != *px) {
        *py = along(*py, ay, w.x - *px, ax - *px);
        *px = w.x;
    }
}

void draw_position(AppContext* ctx, const MapPlacement& p, const MapWindow& w)
{
    MapViewState* s = map_view_state(ctx);
    int32_t sx = p.x - p.originX + w.x;
    int32_t sy = p.y - p.originY + w.y;
    int saved = gfx_rule_set(RULE_XOR);
    gfx_color(COLOR_BLACK);
    bool courseErased = false, waypointErased = false;
    if (!s->cursorMode && has_end(s->courseEndX, s->courseEndY)) {
        gfx_line(s->lineStartX, s->lineStartY, s->courseEndX, s->courseEndY);
        courseErased = true;
    }
    if (has_end(s->waypointEndX, s->waypointEndY)) {
        gfx_line_style(LINE_DASHED);
        gfx_line(s->lineStartX, s->lineStartY, s->waypointEndX, s->waypointEndY);
        gfx_line_style(LINE_SOLID);
        waypointErased = true;
    }
    // An erased line that is not drawn again must not be drawn back by the
    // next erase.
    if (courseErased) s->courseEndX = s->courseEndY = 0;
    if (waypointErased) s->waypointEndX = s->waypointEndY = 0;

    if (!s->cursorMode && ((ctx->settings.flags & FLAG_SHOW_COURSE_LINE) || goto_set(ctx))) {
        float a = angle_radians(ctx->fix.trueCourse - 90.0);
        int32_t ex = truncate_pixel(std::cos(a) * COURSE_LENGTH + sx);
        int32_t ey = truncate_pixel(std::sin(a) * COURSE_LENGTH + sy);
        draw_clipped(w, sx, sy, &ex, &ey);
        s->courseEndX = ex;
        s->courseEndY = ey;
    }
    if (goto_set(ctx) && !s->calibrating) {
        const Waypoint& target = ctx->settings.gotoWaypoint;
        // The marker's own conversion: a waypoint under the marker ends the line there.
        MapPixel at = map_to_pixel(p.info.calibration, target.latitude, target.longitude);
        int32_t ex = screen_coordinate(at.x, p.originX, w.x);
        int32_t ey = screen_coordinate(at.y, p.originY, w.y);
        gfx_line_style(LINE_DASHED);
        draw_clipped(w, sx, sy, &ex, &ey);
        gfx_line_style(LINE_SOLID);
        s->waypointEndX = ex;
        s->waypointEndY = ey;
    }
    s->lineStartX = sx;
    s->lineStartY = sy;
    gfx_rule_set(saved);
    cursor_place(p, w);
}

void info_line_text(AppContext* ctx, const char* text)
{
    text_grid_font(FONT_SMALL);
    gfx_color(COLOR_BLACK);
    // Centred; a line wider than the screen starts at its left edge and is
    // cut at its right one.
    size_t charWidth = ctx->charWidth > 0 ? static_cast<size_t>(ctx->charWidth) : 1;
    std::string shown(text, std::min(std::strlen(text), SCREEN_WIDTH / charWidth));
    auto x = static_cast<int>((SCREEN_WIDTH - shown.size() * charWidth) / 2);
    gfx_text(x, 11, shown.c_str());
}

void info_line_blank(AppContext* ctx)
{
    char blanks[81];
    std::memset(blanks, ' ', 80);
    blanks[80] = '\0';
    info_line_text(ctx, blanks);
}

void info_line(AppContext* ctx, const GpsFix& fix)
{
    const Waypoint& target = ctx->settings.gotoWaypoint;
    NavSolution nav;
    const NavStart start{fix.latitude, fix.longitude, fix.magneticVariation, fix.speed};
    compute_navigation(start, &target, distance_unit(ctx->settings.distanceUnit).factor, &nav);
    char text[160];
    std::snprintf(text, sizeof text, "%.45s | BRG %03d\xF8 | %6.1f %s | ETE %02d:%02d", target.name.c_str(),
                  nav.magneticBearing, static_cast<double>(nav.distance),
                  distance_unit(ctx->settings.distanceUnit).label, nav.eteHours, nav.eteMinutes);
    // The leg's error where the line has room for it.
    std::string xte = leg_cross_track_text(ctx, fix.latitude, fix.longitude);
    // Of one width, so that a shorter figure leaves nothing of a longer one.
    if (!xte.empty()) xte.resize(std::max<size_t>(xte.size(), 17), ' ');
    if (!xte.empty() && std::strlen(text) + 3 + xte.size() <= 80) {
        std::strncat(text, " | ", sizeof text - std::strlen(text) - 1);
        std::strncat(text, xte.c_str(), sizeof text - std::strlen(text) - 1);
    }
    info_line_text(ctx, text);
    if (panel_shown(ctx)) nav_panel_readouts(ctx, fix, nav);
}

void nav_panel_frame(AppContext* ctx)
{
    const MapWindow& w = map_view_state(ctx)->window;
    int r = static_cast<uint16_t>(w.height) >> 2;
    gfx_color(COLOR_BLACK);
    draw_circle(r, PANEL_CENTRE_X, w.y + r);
    static const TextGridEntry LABELS[] = {
        {45, 1, "CRS"}, {59, 1, "BRG"}, {45, 6, "SPD"}, {45, 7, "ALT"}, {45, 8, "DST"}, {45, 9, "ETE"}, {0, 0, nullptr},
    };
    text_grid_list(FONT_LARGE, LABELS);
}

void nav_panel_readouts(AppContext* ctx, const GpsFix& fix, const NavSolution& nav)
{
    MapViewState* s = map_view_state(ctx);
    const MapWindow& w = s->window;
    int r = static_cast<uint16_t>(w.height) >> 2;
    int cy = w.y + r;
    int saved = gfx_rule_set(RULE_XOR);
    gfx_color(COLOR_BLACK);
    if (s->needleX != 0 || s->needleY != 0) gfx_line(PANEL_CENTRE_X, cy, PANEL_CENTRE_X + s->needleX, cy + s->needleY);
    // Relative to the course: straight up when the waypoint is dead ahead.
    float a = angle_radians(static_cast<double>(nav.trueBearing) - fix.trueCourse - 90.0);
    s->needleX = static_cast<int16_t>(std::clamp(truncate_pixel(std::cos(a) * r), -r, r));
    s->needleY = static_cast<int16_t>(std::clamp(truncate_pixel(std::sin(a) * r), -r, r));
    gfx_line(PANEL_CENTRE_X, cy, PANEL_CENTRE_X + s->needleX, cy + s->needleY);
    gfx_rule_set(saved);

    char text[32];
    text_grid_font(FONT_LARGE);
    std::snprintf(text, sizeof text, "%03d\xF8", nav.magneticBearing);
    text_grid_put(59, 2, text);
    std::snprintf(text, sizeof text, "%6.1f %2s", static_cast<double>(nav.distance),
                  distance_unit(ctx->settings.distanceUnit).label);
    text_grid_put(50, 8, text);
    if (s->cursorMode) {
        text_grid_put(45, 2, "    ");
        text_grid_put(53, 6, "       ");
        text_grid_put(51, 7, "        ");
        text_grid_put(50, 9, "     ");
        return;
    }
    std::snprintf(text, sizeof text, "%03d\xF8", fix.magneticCourse);
    text_grid_put(45, 2, text);
    text_grid_put(53, 6, fix.speedText);
    text_grid_put(51, 7, fix.altitudeText);
    std::snprintf(text, sizeof text, "%02d:%02d", nav.eteHours, nav.eteMinutes);
    text_grid_put(50, 9, text);
}
