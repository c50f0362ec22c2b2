/*
 * Draws the anchor watch's radius as a ring of separate points, and nothing when no anchor is set.
 * The radius in pixels comes from projecting a second point due north of the anchor. The points
 * are exclusive-or, so a second drawing at the same placement erases the ring.
 */
#include "views/anchor_circle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "map/map_projection.h"
#include "map/map_types.h"
#include "platform/screen/screen.h"
#include "shell/record/app_context.h"

void anchor_circle_draw(AppContext* ctx, const MapPlacement& p, const MapWindow& w)
{
    const AlarmWatch& watch = ctx->watch.alarms;
    if (!watch.anchorSet) return;
    const double radius = std::max<int>(1, ctx->settings.anchorRadius);
    // A minute of latitude is a nautical mile, 1852 metres: a radius of 463 gives 0.25 minutes.
    const double radiusMinutes = radius / 1852.0;
    const MapPixel centre = map_to_pixel(p.info.calibration, watch.anchorLatitude, watch.anchorLongitude);
    const MapPixel north = map_to_pixel(p.info.calibration, static_cast<float>(watch.anchorLatitude + radiusMinutes),
                                        watch.anchorLongitude);
    const double r = std::fabs(static_cast<double>(north.y) - centre.y);
    // A circle smaller than the marker, or larger than any window, says nothing.
    if (r < 2 || r > 4000) return;
    const int32_t cx = centre.x - p.originX + w.x, cy = centre.y - p.originY + w.y;
    const int saved = gfx_rule_set(RULE_XOR);
    gfx_color(COLOR_BLACK);
    // Every other step is plotted: r = 100 gives 200 steps and 100 points, about 6 pixels apart.
    const int steps = std::clamp(static_cast<int>(r * 2), 16, 4000);
    for (int i = 0; i < steps; i += 2) {
        const double a = 2 * std::numbers::pi * i / steps;
        const auto x = static_cast<int32_t>(std::lround(cx + r * std::cos(a)));
        const auto y = static_cast<int32_t>(std::lround(cy + r * std::sin(a)));
        if (x >= w.x && x < w.x + w.width && y >= w.y && y < w.y + w.height) gfx_point(x, y);
    }
    gfx_rule_set(saved);
}
