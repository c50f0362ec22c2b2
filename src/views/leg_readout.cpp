/*
 * Gives the error off the followed leg as numbers or as text. The text is built on the numeric
 * form, so both report nothing under the same conditions.
 */
#include "views/leg_readout.h"

#include "nav/coordinates.h"
#include "shell/record/app_context.h"

bool leg_cross_track(const AppContext* ctx, float latitude, float longitude, CrossTrack* out)
{
    const NavWatch& w = ctx->watch;
    const Waypoint& target = ctx->settings.gotoWaypoint;
    // The leg's end must equal the goto waypoint's position exactly; names are not compared. On
    // false, *out is untouched.
    if (!w.legActive || !ctx->proximityArmed || target.name.empty() || w.legTo.latitude != target.latitude ||
        w.legTo.longitude != target.longitude)
        return false;
    *out = cross_track_error(w.legFrom, w.legTo, latitude, longitude);
    return true;
}

std::string leg_cross_track_text(const AppContext* ctx, float latitude, float longitude)
{
    CrossTrack xte;
    if (!leg_cross_track(ctx, latitude, longitude, &xte)) return "";
    const UnitEntry& unit = distance_unit(ctx->settings.distanceUnit);
    char text[48];
    format_cross_track(xte, unit.factor, unit.label, text, sizeof text);
    return std::string("XTE ") + text;
}
