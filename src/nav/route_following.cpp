// Route following: when the fix comes within the proximity of the goto
// waypoint, the goto waypoint moves on to the next entry of the route file.
#include <numbers>

#include "nav/coordinates.h"
#include "nav/great_circle.h"
#include "nav/waypoint_dialogs.h"
#include "nav/waypoint_file.h"
#include "shell/app_context.h"
#include "shell/views.h"

bool advance_along_list(AppContext* ctx)
{
    WaypointLineList list;
    int n = load_waypoint_file(&list, ctx->settings.waypointListFile.c_str(), nullptr);
    if (n <= 0) {
        ctx->proximityArmed = 0;
        return false;
    }
    Waypoint& target = ctx->settings.gotoWaypoint;
    bool moved = false;
    // A position listed twice advances from its first occurrence.
    for (int i = 0; i < n; ++i) {
        Waypoint entry;
        waypoint_line_parse(list.entries[static_cast<size_t>(i)].line.c_str(), &entry);
        if (entry.latitude != target.latitude || entry.longitude != target.longitude) continue;
        if (i < n - 1) {
            waypoint_set_from_line(list.entries[static_cast<size_t>(i) + 1], &target);
            ctx->gotoChanged = 1;
            moved = true;
        }
        break;
    }
    // Arrived at the end of the route, or at a waypoint that is not on it.
    if (!moved) ctx->proximityArmed = 0;
    free_waypoint_list(&list);
    return moved;
}

void check_proximity(AppContext* ctx)
{
    const Waypoint& target = ctx->settings.gotoWaypoint;
    if (!ctx->proximityArmed || target.name.empty()) return;
    float lat1 = minutes_to_radians(ctx->fix.latitude), lon1 = minutes_to_radians(ctx->fix.longitude);
    float lat2 = minutes_to_radians(target.latitude), lon2 = minutes_to_radians(target.longitude);
    double miles = 0.0;
    if (lat1 != lat2 || lon1 != lon2) miles = central_angle(lat1, lon1, lat2, lon2) * 60.0 * 180.0 / std::numbers::pi;
    if (ctx->settings.proximity > miles * 1852.0 && advance_along_list(ctx)) view_redraw(ctx);
}
