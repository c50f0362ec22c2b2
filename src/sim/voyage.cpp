#include "sim/voyage.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "nav/coordinates.h"
#include "nav/great_circle.h"
#include "nav/waypoint_file.h"
#include "platform/files/stdio_file.h"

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

struct RoutePlace {
    std::string name;
    float latitude = 0, longitude = 0;   // minutes of arc, north and west positive
    float altitude = 0;                  // metres
    long line = 0;                       // in the route file
};

// The name part of a route line: what follows the three numbers and any
// "@tag" tokens.
std::string line_name(const char* line)
{
    const char* p = line;
    auto blanks = [&p] { while (*p == ' ' || *p == '\t') ++p; };
    auto field = [&p] { while (*p && *p != ' ' && *p != '\t') ++p; };
    blanks();
    for (int i = 0; i < 3; ++i) {
        field();
        blanks();
    }
    while (*p == '@') {
        field();
        blanks();
    }
    return p;
}

// A number of a route line as the waypoint format reads it: a double taken
// into a float. Whatever is not finite as a float (nan, inf, 1e39) is no
// number of a place.
bool finite_float(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }

// The line's place, or why it is none. A latitude beyond 90 degrees or a
// longitude beyond 180 is a typing slip, not a place on the earth: a voyage
// there would run for days of fixes, and one to nan or inf for ever.
bool line_place(const std::string& line, RoutePlace* place, std::string* why)
{
    double number[3];
    waypoint_line_numbers(line.c_str(), number);
    // The fields as written, for the message.
    std::string token[3];
    for (size_t i = 0, at = 0; i < 3; ++i) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string::npos) break;
        const size_t end = std::min(line.find_first_of(" \t", at), line.size());
        token[i] = line.substr(at, end - at);
        at = end;
    }
    const char* what[3] = {"latitude", "longitude", "altitude"};
    for (int i = 0; i < 3; ++i) {
        if (!finite_float(number[i])) {
            *why = std::string(what[i]) + " " + token[i] + " is not a number";
            return false;
        }
    }
    place->latitude = nmea_to_minutes(static_cast<float>(number[0]));
    place->longitude = nmea_to_minutes(static_cast<float>(number[1]));
    place->altitude = static_cast<float>(number[2]);
    if (std::fabs(place->latitude) > 90 * 60.0f) {
        *why = "latitude " + token[0] + " is beyond 90 degrees (DDMM.MMMM, south negative)";
        return false;
    }
    if (std::fabs(place->longitude) > 180 * 60.0f) {
        *why = "longitude " + token[1] + " is beyond 180 degrees (DDDMM.MMMM, east negative)";
        return false;
    }
    place->name = line_name(line.c_str());
    return true;
}

// The places of a route list file, read as the waypoint format reads a file:
// 199 characters at a time (the rest of a longer line read as a line of its
// own), '#' lines passed over. Blank lines and repeated positions make no
// place. False with the file and line of the first line that is no place.
bool read_route(const std::string& path, std::vector<RoutePlace>* places, std::string* error)
{
    StdioFile file(std::fopen(path.c_str(), "r"));
    if (!file) {
        *error = "can't read route " + path + ": " + std::strerror(errno);
        return false;
    }
    char buffer[WAYPOINT_LINE_MAX + 1];
    long lineNumber = 1;
    while (std::fgets(buffer, sizeof buffer, file.get())) {
        const long here = lineNumber;
        std::string line = buffer;   // text after a NUL byte is not part of the line
        const size_t length = std::strlen(buffer);
        if (length > 0 && buffer[length - 1] == '\n') ++lineNumber;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (blank(line) || line[0] == '#') continue;
        RoutePlace place;
        place.line = here;
        std::string why;
        if (!line_place(line, &place, &why)) {
            *error = "route " + path + ", line " + std::to_string(here) + ": " + why;
            return false;
        }
        if (!places->empty() && places->back().latitude == place.latitude &&
            places->back().longitude == place.longitude)
            continue;
        places->push_back(place);
    }
    return true;
}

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
    std::vector<RoutePlace> places;
    if (!read_route(path, &places, error)) return false;
    if (places.size() < 2) {
        *error = "route " + path + " holds fewer than two places";
        return false;
    }

    *out = Voyage{};
    out->speedKnots = speedKnots;
    const double secondsPerNm = 3600.0 / speedKnots;
    for (size_t i = 0; i + 1 < places.size(); ++i) {
        const RoutePlace& a = places[i];
        const RoutePlace& b = places[i + 1];
        VoyageLeg leg;
        leg.from = a.name;
        leg.to = b.name;
        voyage_vector(a.latitude, a.longitude, leg.a);
        voyage_vector(b.latitude, b.longitude, leg.b);
        // Every great circle through a place leads to its antipode: the leg
        // there has no one way to go.
        if (dot(leg.a, leg.b) < -1 + 1e-12) {
            *error = "route " + path + ", line " + std::to_string(b.line) +
                     ": the place is the antipode of the one before it, where no one great circle leads; put a place between them";
            return false;
        }
        leg.angle = central_angle(minutes_to_radians(a.latitude), minutes_to_radians(a.longitude),
                                  minutes_to_radians(b.latitude), minutes_to_radians(b.longitude));
        if (leg.angle <= 0) continue;
        leg.altitudeA = a.altitude;
        leg.altitudeB = b.altitude;
        leg.start = out->duration;
        leg.duration = leg.angle * NM_PER_RADIAN * secondsPerNm;
        out->duration += leg.duration;
        out->legs.push_back(leg);
    }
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
