/*
 * Lays a route out as timed great-circle legs and finds the place, course and altitude at a given
 * time. voyage_load turns the waypoints into unit vectors and gives each leg its start and
 * duration, end to end. voyage_at picks the leg by time, blends its two end vectors and turns the
 * result back into angles. It reads the first leg without a check, so it needs a Voyage that
 * voyage_load has filled with success.
 */
#include "sim/voyage.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "nav/coordinates.h"
#include "nav/great_circle.h"
#include "nav/waypoint_file.h"

namespace {

constexpr double PI = 3.141592653589793;
// One minute of great-circle arc is one nautical mile, as everywhere in ROVAN.
constexpr double NM_PER_RADIAN = 60.0 * 180.0 / PI;

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void normalise(double v[3])
{
    double n = std::sqrt(dot(v, v));
    for (int i = 0; i < 3; ++i) v[i] /= n;
}

// An empty line counts as blank too, as does one holding just a carriage return.
bool blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

// The way the leg points at v: the point a quarter circle ahead on its great
// circle, so the bearing stays well defined right up to the leg's end.
double course_at(const VoyageLeg& leg, const double v[3], double along)
{
    double ahead[3];
    // These are the weights of voyage_at taken a quarter circle further on: sin(angle - along - 90
    // degrees) is -cos(angle - along), and sin(along + 90 degrees) is cos(along).
    const double s = std::sin(leg.angle);
    for (int i = 0; i < 3; ++i)
        ahead[i] = (-std::cos(leg.angle - along) * leg.a[i] + std::cos(along) * leg.b[i]) / s;
    normalise(ahead);
    double lat1, lon1, lat2, lon2;
    voyage_angles(v, &lat1, &lon1);
    voyage_angles(ahead, &lat2, &lon2);
    const double toRadians = PI / (60.0 * 180.0);
    double course = initial_bearing(lat1 * toRadians, lon1 * toRadians, lat2 * toRadians, lon2 * toRadians, PI / 2);
    // NMEA courses run 0 <= c < 360: due north is 0 here, not ROVAN's 360.
    return course >= 360.0 ? course - 360.0 : course;
}

}  // namespace

void voyage_vector(double latitudeMinutes, double longitudeMinutes, double out[3])
{
    const double lat = latitudeMinutes / 60.0 * PI / 180.0;
    // ROVAN counts west as positive while y points east, so the sign turns: 5400 minutes on the
    // equator is 90 W, the vector (0, -1, 0).
    const double east = -longitudeMinutes / 60.0 * PI / 180.0;
    out[0] = std::cos(lat) * std::cos(east);
    out[1] = std::cos(lat) * std::sin(east);
    out[2] = std::sin(lat);
}

void voyage_angles(const double v[3], double* latitudeMinutes, double* longitudeMinutes)
{
    // The arc tangent of both parts stays accurate near the poles, where an arc sine of z would
    // lose digits.
    const double lat = std::atan2(v[2], std::hypot(v[0], v[1]));
    const double east = std::atan2(v[1], v[0]);
    *latitudeMinutes = lat * 180.0 / PI * 60.0;
    *longitudeMinutes = -east * 180.0 / PI * 60.0;
}

bool voyage_load(const std::string& path, double speedKnots, Voyage* out, std::string* error)
{
    // The waypoint reader passes over a file it cannot open; the simulator
    // must say why there is no route.
    FILE* probe = std::fopen(path.c_str(), "r");
    if (!probe) {
        *error = "can't read route " + path + ": " + std::strerror(errno);
        return false;
    }
    std::fclose(probe);

    WaypointLineList list;
    const int count = load_waypoint_file(&list, path.c_str(), nullptr);
    std::vector<Waypoint> places;
    for (int i = 0; i < count; ++i) {
        const WaypointLine& entry = list.entries[static_cast<size_t>(i)];
        if (blank(entry.line)) continue;
        Waypoint w;
        waypoint_set_from_line(entry, &w);
        // Compares with the last place kept, by position alone. The first of a run keeps its name
        // and altitude, and a route may still come back to an earlier place: A, A, B, A becomes A,
        // B, A.
        if (!places.empty() && places.back().latitude == w.latitude && places.back().longitude == w.longitude)
            continue;
        places.push_back(w);
    }
    // Freed ahead of the size test, so the failing return releases the list as well.
    free_waypoint_list(&list);
    if (places.size() < 2) {
        *error = "route " + path + " holds fewer than two places";
        return false;
    }

    *out = Voyage{};
    out->speedKnots = speedKnots;
    // The speed must be above zero. At 10 knots a mile takes 360 seconds.
    const double secondsPerNm = 3600.0 / speedKnots;
    for (size_t i = 0; i + 1 < places.size(); ++i) {
        const Waypoint& a = places[i];
        const Waypoint& b = places[i + 1];
        VoyageLeg leg;
        leg.from = a.name;
        leg.to = b.name;
        voyage_vector(a.latitude, a.longitude, leg.a);
        voyage_vector(b.latitude, b.longitude, leg.b);
        leg.angle = central_angle(minutes_to_radians(a.latitude), minutes_to_radians(a.longitude),
                                  minutes_to_radians(b.latitude), minutes_to_radians(b.longitude));
        // A leg without length would make voyage_at divide by zero, both by the sine of its angle
        // and by its duration.
        if (leg.angle <= 0) continue;
        leg.altitudeA = a.altitude;
        leg.altitudeB = b.altitude;
        // The running total makes each leg begin where the one before ends, and the search in
        // voyage_at relies on these rising starts. A leg of one degree at 10 knots adds 60 * 360 =
        // 21600 seconds.
        leg.start = out->duration;
        leg.duration = leg.angle * NM_PER_RADIAN * secondsPerNm;
        out->duration += leg.duration;
        out->legs.push_back(leg);
    }
    // Two or more places can still leave no leg, if the angle between them came out as zero.
    if (out->legs.empty()) {
        *error = "route " + path + " holds fewer than two places";
        return false;
    }
    return true;
}

VoyagePoint voyage_at(const Voyage& voyage, double seconds)
{
    VoyagePoint point;
    // Ends on the last leg that has begun. The final leg takes all later times, which is how the
    // fraction can pass 1 and mark the arrival.
    size_t index = 0;
    while (index + 1 < voyage.legs.size() && seconds >= voyage.legs[index + 1].start) ++index;
    const VoyageLeg& leg = voyage.legs[index];
    // Times before departure rest at the first waypoint.
    double fraction = seconds <= leg.start ? 0.0 : (seconds - leg.start) / leg.duration;
    point.arrived = fraction >= 1.0;
    if (point.arrived) fraction = 1.0;
    const double along = fraction * leg.angle;
    double v[3];
    // Spherical interpolation moves at an even speed along the arc, which a straight blend would
    // not. Halfway along a 60 degree leg both weights are sin 30 / sin 60 = 0.577.
    const double s = std::sin(leg.angle);
    for (int i = 0; i < 3; ++i)
        v[i] = (std::sin(leg.angle - along) * leg.a[i] + std::sin(along) * leg.b[i]) / s;
    normalise(v);
    voyage_angles(v, &point.latitude, &point.longitude);
    point.altitude = leg.altitudeA + (leg.altitudeB - leg.altitudeA) * fraction;
    point.course = course_at(leg, v, along);
    point.speedKnots = point.arrived ? 0.0 : voyage.speedKnots;
    point.leg = static_cast<int>(index);
    return point;
}
