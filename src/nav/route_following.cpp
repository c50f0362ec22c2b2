/*
 * Decides from positions alone whether a waypoint is reached and which route entry comes next;
 * names play no part.
 */
#include "nav/route_following.h"

#include <numbers>

#include "nav/coordinates.h"
#include "nav/great_circle.h"
#include "nav/waypoint_file.h"

bool route_arrived(float latitude, float longitude, const Waypoint& target, float proximity)
{
    float lat1 = minutes_to_radians(latitude), lon1 = minutes_to_radians(longitude);
    float lat2 = minutes_to_radians(target.latitude), lon2 = minutes_to_radians(target.longitude);
    double miles = 0.0;
    if (lat1 != lat2 || lon1 != lon2) miles = central_angle(lat1, lon1, lat2, lon2) * 60.0 * 180.0 / std::numbers::pi;
    // Nautical miles to metres. An undefined distance compares false, so it never counts as
    // arrival.
    return proximity > miles * 1852.0;
}

int route_next_entry(const WaypointLineList& route, const Waypoint& target)
{
    const int n = static_cast<int>(route.entries.size());
    // A position listed twice advances from its first occurrence.
    for (int i = 0; i < n; ++i) {
        Waypoint entry;
        waypoint_line_parse(route.entries[static_cast<size_t>(i)].line.c_str(), &entry);
        // Exact float equality: target's position must equal what parsing the entry's line yields.
        if (entry.latitude != target.latitude || entry.longitude != target.longitude) continue;
        // With entries A, B, A and target A the result is 1, never the end of the route.
        return i < n - 1 ? i + 1 : -1;
    }
    return -1;
}
