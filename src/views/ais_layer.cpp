/*
 * Draws the received AIS targets over a map already placed in its window, and tells the caller
 * when another drawing is due. ais_layer_draw takes each target's present position through Screen,
 * which turns degrees into window pixels and plots nothing outside the window, then picks a symbol
 * by kind and adds a label if there is room. Earlier targets in the list claim label space first,
 * so the list's order decides which names show in a crowd. The drawing rule is restored at the
 * end; colour and font stay changed.
 */
#include "views/ais_layer.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "map/map_projection.h"
#include "platform/host/host.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "receiver/ais_targets.h"
#include "shell/record/app_context.h"

namespace {

constexpr int64_t AIS_REDRAW_MS = 1000;

// Holds references only, so it must not outlive the placement and window it was made from.
struct Screen {
    const MapPlacement& p;
    const MapWindow& w;
    bool inside(int x, int y) const { return x >= w.x && x < w.x + w.width && y >= w.y && y < w.y + w.height; }
    void point(int x, int y) const
    {
        if (inside(x, y)) gfx_point(x, y);
    }
    // A line clipped to the window, point by point (the lines are short).
    void line(int x1, int y1, int x2, int y2, bool dashed = false) const
    {
        // Integer stepping with dy kept negative, so err weighs both axes without division. From
        // (0,0) to (3,1) err starts at 2 and the points are (0,0), (1,0), (2,1), (3,1).
        const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
        const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
        int err = dx + dy, n = 0;
        for (;;) {
            // Three points on, three off. Points outside the window are counted too, so clipping
            // does not shift the dashes.
            if (!dashed || (n++ / 3) % 2 == 0) point(x1, y1);
            if (x1 == x2 && y1 == y2) break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x1 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y1 += sy;
            }
        }
    }
    // The screen point of a position (degrees, east positive).
    bool at(double latitude, double longitude, int* x, int* y) const
    {
        // The map's angles are minutes, west positive.
        const MapPixel m = map_to_pixel(p.info.calibration, static_cast<float>(latitude * 60.0),
                                        static_cast<float>(-longitude * 60.0));
        const double sxValue = static_cast<double>(m.x) - p.originX + w.x, syValue = static_cast<double>(m.y) - p.originY + w.y;
        // Keeps the casts to int in range and bounds the number of steps line() can take. On
        // false, x and y are left as they were.
        if (std::fabs(sxValue) > 30000 || std::fabs(syValue) > 30000) return false;
        *x = static_cast<int>(sxValue);
        *y = static_cast<int>(syValue);
        return true;
    }
};

struct Box {
    int x1, y1, x2, y2;
    // Edges are inclusive: spans 10 to 20 and 20 to 30 meet, 10 to 20 and 21 to 30 do not.
    bool meets(const Box& o) const { return x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2; }
};

// The unit direction on the screen of a course at the target: the map's
// scale may differ across and along.
bool direction(const Screen& s, const Motion& m, double course, int x, int y, double* ux, double* uy)
{
    // Only the position in m is read; its speed and course are ignored, so the caller may pass
    // zeros for them.
    double lat = 0, lon = 0;
    dead_reckon(Motion{m.latitude, m.longitude, 60, course}, 60, &lat, &lon);   // a mile on
    int x2 = 0, y2 = 0;
    if (!s.at(lat, lon, &x2, &y2)) return false;
    const double dx = x2 - x, dy = y2 - y, length = std::hypot(dx, dy);
    // Also keeps the division below from dividing by zero. Screen y grows downwards, hence the
    // minus: course 0 gives (0,-1), course 90 gives (1,0).
    if (length < 1e-9) {
        // Less than a pixel a mile: the direction as on a square chart.
        *ux = std::sin(course * M_PI / 180);
        *uy = -std::cos(course * M_PI / 180);
        return true;
    }
    *ux = dx / length;
    *uy = dy / length;
    return true;
}

void vessel(const Screen& s, int x, int y, double ux, double uy, bool filled)
{
    // Tip 6 pixels ahead, the base 3 behind and 3 to each side.
    const double px = -uy, py = ux;
    // (px, py) is the heading turned a quarter. Pointing up from (100,100), the tip is (100,94)
    // and the base corners are (103,103) and (97,103).
    const int tipX = static_cast<int>(std::lround(x + 6 * ux)), tipY = static_cast<int>(std::lround(y + 6 * uy));
    const int lx = static_cast<int>(std::lround(x - 3 * ux + 3 * px)), ly = static_cast<int>(std::lround(y - 3 * uy + 3 * py));
    const int rx = static_cast<int>(std::lround(x - 3 * ux - 3 * px)), ry = static_cast<int>(std::lround(y - 3 * uy - 3 * py));
    s.line(tipX, tipY, lx, ly);
    s.line(tipX, tipY, rx, ry);
    s.line(lx, ly, rx, ry);
    if (!filled) return;
    // Filled: lines from the tip to every point of the base.
    const int steps = std::max(std::abs(rx - lx), std::abs(ry - ly));
    // The ends of the base are left out because the sides already cover them: 6 steps give five
    // inner lines. With zero steps the loop never runs, so nothing divides by zero.
    for (int i = 1; i < steps; ++i)
        s.line(tipX, tipY, lx + (rx - lx) * i / steps, ly + (ry - ly) * i / steps);
}

void aid(const Screen& s, int x, int y)
{
    s.line(x, y - 4, x + 4, y);
    s.line(x + 4, y, x, y + 4);
    s.line(x, y + 4, x - 4, y);
    s.line(x - 4, y, x, y - 4);
    s.point(x, y);
}

void station(const Screen& s, int x, int y)
{
    s.line(x - 3, y - 3, x + 3, y - 3);
    s.line(x + 3, y - 3, x + 3, y + 3);
    s.line(x + 3, y + 3, x - 3, y + 3);
    s.line(x - 3, y + 3, x - 3, y - 3);
    s.point(x, y);
}

}  // namespace

bool ais_layer_due(const AppContext* ctx, uint32_t lastChanges, int64_t lastMs, int64_t nowMs)
{
    // An empty list is still due once after a change, so that the last target to go disappears
    // from the screen. With targets present a drawing is due each second even without a change, as
    // their positions are reckoned on.
    if (ctx->aisTargets.list.empty() && lastChanges == ctx->aisTargets.changes) return false;
    return nowMs - lastMs >= AIS_REDRAW_MS;
}

void ais_layer_draw(AppContext* ctx, const MapPlacement& placement, const MapWindow& window)
{
    const AisTargets& targets = ctx->aisTargets;
    if (targets.list.empty()) return;
    const Screen s{placement, window};
    // Taken once, so that all targets are moved on to the same moment.
    const uint32_t now = static_cast<uint32_t>(host_monotonic_ms());
    const int saved = gfx_rule_set(RULE_REPLACE);
    gfx_color(COLOR_BLACK);
    text_grid_font(FONT_SMALL);
    std::vector<Box> labels;
    // Must follow the choice of font, whose height it measures.
    const int textHeight = gfx_font_height();
    for (const AisTarget& t : targets.list) {
        double lat = 0, lon = 0;
        if (!ais_target_now(t, now, &lat, &lon)) continue;
        int x = 0, y = 0;
        // The target's own point decides: one outside the window gets no symbol, line or label,
        // even where its line would cross the window.
        if (!s.at(lat, lon, &x, &y) || !s.inside(x, y)) continue;
        const bool stale = ais_target_stale(t, now);
        if (t.kind == AisKind::AidToNavigation) {
            aid(s, x, y);
        } else if (t.kind == AisKind::BaseStation) {
            station(s, x, y);
        } else {
            // Heading comes before course because a vessel set sideways by wind or current does
            // not point where it moves. With neither, the triangle points up.
            const bool pointed = t.hasHeading || t.hasCourse;
            const double course = t.hasHeading ? t.heading : t.motion.course;
            double ux = 0, uy = -1;
            if (!pointed || !direction(s, Motion{lat, lon, 0, 0}, course, x, y, &ux, &uy)) {
                ux = 0;
                uy = -1;
            }
            vessel(s, x, y, ux, uy, t.kind == AisKind::ClassA && !stale);
            // The run of the setting's minutes on its course over ground.
            const int minutes = ctx->settings.aisVectorMinutes;
            // The line follows the course over ground even when the triangle follows the heading,
            // so the two can differ. At 12 knots and 6 minutes it is reckoned over 360 seconds,
            // 1.2 miles.
            if (!stale && minutes > 0 && t.hasCourse && t.hasSpeed && t.motion.speed > 0.05) {
                double endLat = 0, endLon = 0;
                dead_reckon(Motion{lat, lon, t.motion.speed, t.motion.course}, minutes * 60.0, &endLat, &endLon);
                int ex = 0, ey = 0;
                // An end too far off for at() drops the whole line instead of shortening it.
                if (s.at(endLat, endLon, &ex, &ey)) s.line(x, y, ex, ey, t.kind == AisKind::ClassB);
            }
        }
        // The name (or the MMSI) below and to the right (a line along the
        // course to the east stays clear), where it meets no other label and fits.
        char mmsi[16];
        snprintf(mmsi, sizeof mmsi, "%u", t.mmsi);
        const std::string label = t.name.empty() ? std::string(mmsi) : t.name;
        // The last column and row belong to the box, hence the -1: a 40 pixel text for a target at
        // x = 100 spans 107 to 146.
        const Box box{x + 7, y + 2, x + 7 + gfx_text_width(label.c_str()) - 1, y + 2 + textHeight - 1};
        bool free = s.inside(box.x1, box.y1) && s.inside(box.x2, box.y2);
        // Only labels really drawn are in the list, so one left out blocks no later one.
        for (const Box& other : labels) free = free && !box.meets(other);
        if (!free) continue;
        labels.push_back(box);
        gfx_rule_set(RULE_TEXT);
        gfx_color(COLOR_WHITE);
        gfx_text(box.x1, box.y1, label.c_str());
        // Black and the replace rule must be back before the next target, whose symbol sets
        // neither itself.
        gfx_color(COLOR_BLACK);
        gfx_rule_set(RULE_REPLACE);
    }
    gfx_rule_set(saved);
}
