// A voyage along a route: the waypoints of a route list file joined by
// great-circle legs, travelled at one speed from the first waypoint to the
// last. The receiver simulator asks where the voyage is at a moment.
#pragma once

#include <string>
#include <vector>

// One great-circle leg; ends as unit vectors of a sphere (x toward 0 N 0 E,
// z toward the north pole), so that any point between them is exact.
struct VoyageLeg {
    std::string from, to;      // the waypoints' names
    double a[3], b[3];
    double angle = 0;          // central angle, radians
    double altitudeA = 0, altitudeB = 0;
    double start = 0;          // seconds from departure at which the leg begins
    double duration = 0;       // seconds
};

struct Voyage {
    std::vector<VoyageLeg> legs;
    double speedKnots = 0;
    double duration = 0;       // seconds from the first waypoint to the last
};

// Where the voyage is: ROVAN's angles (minutes of arc, north and west
// positive), altitude in metres, true course in degrees 0 <= c < 360, speed
// in knots (0 once arrived).
struct VoyagePoint {
    double latitude = 0, longitude = 0;
    double altitude = 0;
    double course = 0;
    double speedKnots = 0;
    int leg = 0;
    bool arrived = false;
};

// Reads the route list file (ROVAN's waypoint line format) and lays out its
// legs. Blank lines and repeated positions make no leg. False with a reason
// naming the file when it cannot be read or holds fewer than two places,
// and naming the line too when a line is no place on the earth (a number
// that is not finite, a latitude beyond 90 degrees, a longitude beyond 180)
// or is the antipode of the place before it.
bool voyage_load(const std::string& path, double speedKnots, Voyage* out, std::string* error);

// The point `seconds` after departure; past the end the voyage rests at the
// last waypoint, keeping the last leg's course.
VoyagePoint voyage_at(const Voyage& voyage, double seconds);

// Converts between ROVAN's angles and the unit vectors of the legs.
void voyage_vector(double latitudeMinutes, double longitudeMinutes, double out[3]);
void voyage_angles(const double v[3], double* latitudeMinutes, double* longitudeMinutes);
