// Route following on the record: the arrival test run for every update with
// new data, and the step of the goto waypoint along the route file.
#pragma once

struct AppContext;

// Moves the goto waypoint on to the next route entry; true when it moved.
// At the route's end, off the route or without a route file, route
// following stops (proximityArmed cleared).
bool advance_along_list(AppContext* ctx);
// The arrival test; true when the goto waypoint advanced, and the view
// shown must then be drawn again with it.
bool check_proximity(AppContext* ctx);
