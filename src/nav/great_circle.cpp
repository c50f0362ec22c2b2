#include "nav/great_circle.h"

#include <cmath>

#include "nav/coordinates.h"

namespace {

constexpr double PI = 3.141592653589793;
constexpr double TWO_PI = 6.283185307179586;
constexpr float POLE_MINUTES = 90 * 60;

// Rounding can take a cosine a hair outside [-1, 1] for coincident or
// antipodal points; acos must never see that.
template <typename T>
T clamp_cosine(T c)
{
    if (c >= 1.0) c = 1.0;
    if (c < -1.0) c = -1.0;
    return c;
}

double radians_to_nautical_miles(float angle) { return angle * 60.0 * 180.0 / PI; }

// Whole degrees toward zero; a garbage variation must not make the
// conversion undefined.
int16_t whole_degrees(float degrees)
{
    if (std::isnan(degrees)) return 0;
    if (degrees <= -32768.0f) return -32768;
    if (degrees >= 32767.0f) return 32767;
    return static_cast<int16_t>(degrees);
}

// Time for distance at speed, both in the chosen units; capped at 99:99.
void time_en_route(float distance, float speed, NavSolution* out)
{
    out->eteHours = 0;
    out->eteMinutes = 0;
    if (speed == 0 || distance == 0) return;
    double minutes = distance / speed * 60.0;
    // Past 99 hours, infinite, or no sensible time at all (a negative or
    // undefined speed): the capped display.
    if (!(minutes >= 0) || minutes >= 100 * 60) {
        out->eteHours = 99;
        out->eteMinutes = 99;
        return;
    }
    auto total = static_cast<int64_t>(minutes);
    out->eteHours = static_cast<uint16_t>(total / 60);
    out->eteMinutes = static_cast<uint16_t>(total - out->eteHours * 60);
}

}  // namespace

// A waypoint to the west (positive sine, longitude growing westward) or on the
// same or opposite meridian is measured the long way round, so due north is
// 360, not 0.
float initial_bearing(double lat1, double lon1, double lat2, double lon2, double d)
{
    double x = (std::sin(lat2) - std::sin(lat1) * std::cos(d)) / (std::sin(d) * std::cos(lat1));
    float b = static_cast<float>(std::acos(clamp_cosine(x)));
    if (std::sin(lon2 - lon1) >= 0) b = static_cast<float>(TWO_PI - b);
    return static_cast<float>(b * 180.0 / PI);
}

double central_angle(float lat1, float lon1, float lat2, float lon2)
{
    long double c = std::sin(static_cast<long double>(lat1)) * std::sin(static_cast<long double>(lat2)) +
                    std::cos(static_cast<long double>(lat1)) * std::cos(static_cast<long double>(lat2)) *
                        std::cos(static_cast<long double>(lon2) - lon1);
    return std::acos(static_cast<double>(clamp_cosine(c)));
}

void compute_navigation(const NavStart& start, const Waypoint* target, double unitFactor, NavSolution* out)
{
    const NavStart* fix = &start;
    float lat1 = minutes_to_radians(fix->latitude);
    float lon1 = minutes_to_radians(fix->longitude);
    float lat2 = minutes_to_radians(target->latitude);
    float lon2 = minutes_to_radians(target->longitude);

    double nauticalMiles = 0;
    float bearing = 0;
    if (lat1 != lat2 || lon1 != lon2) {
        float d = static_cast<float>(central_angle(lat1, lon1, lat2, lon2));
        if (d != 0) {
            nauticalMiles = radians_to_nautical_miles(d);
            // On a pole every way leads south (north pole) or north (south pole).
            if (fix->latitude >= POLE_MINUTES)
                bearing = 180;
            else if (fix->latitude <= -POLE_MINUTES)
                bearing = 360;
            else
                bearing = initial_bearing(lat1, lon1, lat2, lon2, d);
            // A position that is not a number (a hand-edited waypoint file)
            // has no way to it; the needle and the readouts need a defined angle.
            if (std::isnan(bearing)) bearing = 0;
        }
    }

    out->distance = static_cast<float>(nauticalMiles * unitFactor);
    out->trueBearing = bearing;
    out->magneticBearing = course_wrap(whole_degrees(fix->magneticVariation + bearing));
    time_en_route(out->distance, fix->speed, out);
}

float waypoint_distance(const Waypoint* a, const Waypoint* b, double unitFactor)
{
    float d = static_cast<float>(central_angle(minutes_to_radians(a->latitude), minutes_to_radians(a->longitude),
                                               minutes_to_radians(b->latitude), minutes_to_radians(b->longitude)));
    return static_cast<float>(radians_to_nautical_miles(d) * unitFactor);
}
