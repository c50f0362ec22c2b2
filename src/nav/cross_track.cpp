#include "nav/cross_track.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {
constexpr double MINUTES_PER_RADIAN = 60.0 * 180.0 / std::numbers::pi;

// A point on the unit sphere, east-positive, from minutes west-positive.
struct Unit3 {
    double x, y, z;
};
Unit3 unit_of(double latitudeMinutes, double longitudeMinutes)
{
    const double lat = latitudeMinutes / MINUTES_PER_RADIAN;
    const double lon = -longitudeMinutes / MINUTES_PER_RADIAN;
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}
Unit3 cross(const Unit3& a, const Unit3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const Unit3& a, const Unit3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
}  // namespace

// The leg's pole (from x to) is to the left of the direction of travel: the
// sine of the angle between the position and the leg's plane is the
// position's component along the pole, negative to the right. Vectors stay
// exact across the 180th meridian and near the poles, where bearings do not.
CrossTrack cross_track_error(const Waypoint& from, const Waypoint& to, float latitude, float longitude)
{
    const Unit3 a = unit_of(from.latitude, from.longitude);
    const Unit3 b = unit_of(to.latitude, to.longitude);
    Unit3 pole = cross(a, b);
    const double length = std::sqrt(dot(pole, pole));
    CrossTrack out;
    if (!(length > 1e-12)) return out;
    pole = {pole.x / length, pole.y / length, pole.z / length};
    double s = dot(pole, unit_of(latitude, longitude));
    if (s > 1) s = 1;
    if (s < -1) s = -1;
    out.nauticalMiles = std::fabs(std::asin(s)) * MINUTES_PER_RADIAN;
    out.right = s < 0;
    return out;
}

void format_cross_track(const CrossTrack& xte, double unitFactor, const char* unitLabel, char* out, unsigned size)
{
    const double shown = xte.nauticalMiles * unitFactor;
    // On the line (as printed) there is no side to name.
    const char* side = shown < 0.005 ? " " : xte.right ? "R" : "L";
    std::snprintf(out, size, "%.2f %s %s", shown, unitLabel, side);
}
