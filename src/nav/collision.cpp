/*
 * Works out how two vessels will pass from their present positions, courses and speeds, and
 * projects one vessel forward along its course. The encounter takes range and bearing from
 * spherical formulas, but the closest approach from a flat east/north plane on which only the
 * relative motion counts. Both parts take longitude differences through one helper.
 */
#include "nav/collision.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double RAD = M_PI / 180.0;

// Longitude difference in (-180, 180]: across the 180th meridian too.
double longitude_difference(double from, double to)
{
    // From 170 to -170, fmod leaves -340, and adding 360 gives 20 degrees eastward.
    double d = std::fmod(to - from, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    return d;
}

}  // namespace

double range_nm(double lat1, double lon1, double lat2, double lon2)
{
    const double dlat = (lat2 - lat1) * RAD, dlon = longitude_difference(lon1, lon2) * RAD;
    const double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
                     std::cos(lat1 * RAD) * std::cos(lat2 * RAD) * std::sin(dlon / 2) * std::sin(dlon / 2);
    // One minute of arc of a great circle is a nautical mile.
    return 2 * std::atan2(std::sqrt(a), std::sqrt(std::max(0.0, 1 - a))) / RAD * 60.0;
}

double bearing_deg(double lat1, double lon1, double lat2, double lon2)
{
    const double dlon = longitude_difference(lon1, lon2) * RAD;
    const double y = std::sin(dlon) * std::cos(lat2 * RAD);
    const double x = std::cos(lat1 * RAD) * std::sin(lat2 * RAD) - std::sin(lat1 * RAD) * std::cos(lat2 * RAD) * std::cos(dlon);
    const double b = std::atan2(y, x) / RAD;
    return b < 0 ? b + 360.0 : b;
}

Encounter encounter(const Motion& own, const Motion& other)
{
    Encounter e;
    e.range = range_nm(own.latitude, own.longitude, other.latitude, other.longitude);
    e.bearing = bearing_deg(own.latitude, own.longitude, other.latitude, other.longitude);

    // The other's place and its motion relative to ours, east and north in
    // miles and knots.
    const double east = longitude_difference(own.longitude, other.longitude) * 60.0 *
                        std::cos((own.latitude + other.latitude) / 2 * RAD);
    const double north = (other.latitude - own.latitude) * 60.0;
    const double ve = other.speed * std::sin(other.course * RAD) - own.speed * std::sin(own.course * RAD);
    const double vn = other.speed * std::cos(other.course * RAD) - own.speed * std::cos(own.course * RAD);
    const double v2 = ve * ve + vn * vn;
    if (v2 < 1e-9) {
        // Same course and speed: the distance stays as it is.
        e.cpa = std::hypot(east, north);
        e.tcpa = 0;
        return e;
    }
    // The time at which the squared distance is least. With the other vessel 6 miles north and
    // closing at 24 knots, this is -(6 * -24) / 576 = 0.25 hours, a TCPA of 15 minutes.
    const double hours = -(east * ve + north * vn) / v2;
    e.tcpa = hours * 60.0;
    // Once the closest point is past, the CPA is the present distance, while the TCPA stays
    // negative.
    const double t = std::max(hours, 0.0);
    e.cpa = std::hypot(east + ve * t, north + vn * t);
    return e;
}

void dead_reckon(const Motion& from, double seconds, double* latitude, double* longitude)
{
    const double miles = from.speed * seconds / 3600.0;
    const double lat = from.latitude + miles * std::cos(from.course * RAD) / 60.0;
    const double meanLat = (from.latitude + lat) / 2;
    double lon = from.longitude;
    const double c = std::cos(meanLat * RAD);
    // At latitude 60 the cosine is 0.5, so 30 miles due east is one degree of longitude. At a pole
    // the longitude is kept, since the divisor vanishes there.
    if (c > 1e-6) lon += miles * std::sin(from.course * RAD) / 60.0 / c;
    // Brings 180.1 back to -179.9; exactly 180 becomes -180.
    lon = std::fmod(lon + 540.0, 360.0) - 180.0;
    *latitude = std::clamp(lat, -90.0, 90.0);
    *longitude = lon;
}
