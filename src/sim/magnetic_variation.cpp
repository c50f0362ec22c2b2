#include "sim/magnetic_variation.h"

#include "nav/coordinates.h"
#include "nav/great_circle.h"

namespace {
// The geomagnetic north pole of the 2020 field model: 80.65 N, 72.68 W.
constexpr float POLE_LATITUDE = 80.65f * 60;
constexpr float POLE_LONGITUDE = 72.68f * 60;
constexpr double POLE_MINUTES = 90.0 * 60;
}  // namespace

double dipole_variation(double latitudeMinutes, double longitudeMinutes)
{
    // On a geographic pole, or on the magnetic one, no way is better than another.
    if (latitudeMinutes >= POLE_MINUTES || latitudeMinutes <= -POLE_MINUTES) return 0;
    const float lat = minutes_to_radians(static_cast<float>(latitudeMinutes));
    const float lon = minutes_to_radians(static_cast<float>(longitudeMinutes));
    const float poleLat = minutes_to_radians(POLE_LATITUDE);
    const float poleLon = minutes_to_radians(POLE_LONGITUDE);
    const double d = central_angle(lat, lon, poleLat, poleLon);
    if (d == 0) return 0;
    double bearing = initial_bearing(lat, lon, poleLat, poleLon, d);
    // A pole to the east of north is an easterly variation, negative here.
    if (bearing > 180) bearing -= 360;
    return -bearing;
}
