// Route following on the record: the goto waypoint, the route file and the
// arming flag live in the settings and the record; the tests on them are
// nav's (nav/route_following.h).
#include "shell/route_following.h"

#include "nav/route_following.h"
#include "nav/waypoint_file.h"
#include "shell/record/app_context.h"

bool advance_along_list(AppContext* ctx)
{
    WaypointLineList list;
    int n = load_waypoint_file(&list, ctx->settings.waypointListFile.c_str(), nullptr);
    if (n <= 0) {
        ctx->proximityArmed = 0;
        return false;
    }
    int next = route_next_entry(list, ctx->settings.gotoWaypoint);
    if (next >= 0) {
        waypoint_set_from_line(list.entries[static_cast<size_t>(next)], &ctx->settings.gotoWaypoint);
        ctx->gotoChanged = 1;
    } else {
        // Arrived at the end of the route, or at a waypoint that is not on it.
        ctx->proximityArmed = 0;
    }
    free_waypoint_list(&list);
    return next >= 0;
}

bool check_proximity(AppContext* ctx)
{
    const Waypoint& target = ctx->settings.gotoWaypoint;
    if (!ctx->proximityArmed || target.name.empty()) return false;
    return route_arrived(ctx->fix.latitude, ctx->fix.longitude, target, ctx->settings.proximity) &&
           advance_along_list(ctx);
}
