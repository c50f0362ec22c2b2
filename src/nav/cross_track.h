// The leg of a route and how far the position is off it: the great circle
// from the previous waypoint to the goto waypoint, on the same sphere as the
// bearings (one minute of arc is one nautical mile).
#pragma once

#include "nav/waypoint.h"

struct CrossTrack {
    double nauticalMiles = 0;   // distance off the leg's great circle; always >= 0
    bool right = false;         // the position is to the right of the leg, looking along it
};

// Positions in float minutes, north and west positive. A leg whose ends
// coincide (or are antipodal) has no direction: the error is 0.
CrossTrack cross_track_error(const Waypoint& from, const Waypoint& to, float latitude, float longitude);

// "0.25 NM R": the error in the distance unit of unitFactor with its label.
void format_cross_track(const CrossTrack& xte, double unitFactor, const char* unitLabel, char* out, unsigned size);
