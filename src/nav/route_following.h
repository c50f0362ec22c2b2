// Route following: when the fix comes within the proximity of the goto
// waypoint, the goto waypoint moves on to the next entry of the route file.
// What the test and the step need to know, from values alone.
#pragma once

#include "nav/waypoint.h"

struct WaypointLineList;

// True when (latitude, longitude), in minutes, lies nearer to target than
// proximity metres (a proximity of 0 is never reached).
bool route_arrived(float latitude, float longitude, const Waypoint& target, float proximity);

// The entry of the route that follows the first entry at target's position;
// -1 when target is the route's last entry or is not on the route.
int route_next_entry(const WaypointLineList& route, const Waypoint& target);
