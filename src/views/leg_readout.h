// The cross-track error off the leg being followed, as the Navigate view
// and the Map view's info line show it. The leg is kept by the shell on the
// record (NavWatch); a leg found for another goto waypoint (the route has
// just moved on) or a route no longer followed shows nothing.
#pragma once

#include <string>

#include "nav/cross_track.h"

struct AppContext;

bool leg_cross_track(const AppContext* ctx, float latitude, float longitude, CrossTrack* out);
// "XTE 0.25 NM R", "" without a leg.
std::string leg_cross_track_text(const AppContext* ctx, float latitude, float longitude);
