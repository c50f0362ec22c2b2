/*
 * Computes which satellites a place on the ground sees at a given moment, and how strongly.
 * satellites_above runs through a constellation: satellite_position puts each satellite on its
 * circular orbit and gives its Earth-fixed place in km, look_angles turns that into elevation and
 * azimuth, and signal_strength derives the strength from the elevation. Nothing is stored between
 * calls, so the same arguments give the same sky. Places come in as minutes of arc with west
 * positive; the trigonometry runs in radians.
 */
#include "sim/constellation.h"

#include <cmath>

namespace {

constexpr double PI = 3.141592653589793;
constexpr double DEG = PI / 180.0;
// 2000-01-01 12:00 UTC: the epoch of the orbits' starting places and of
// sidereal time.
constexpr double J2000_UNIX = 946728000.0;

// Greenwich mean sidereal angle, radians: how far the Earth has turned.
double sidereal_angle(double utcSeconds)
{
    const double days = (utcSeconds - J2000_UNIX) / 86400.0;
    return std::fmod(280.46061837 + 360.98564736629 * days, 360.0) * DEG;
}

// The place in Earth-fixed km, on a sphere. The longitude changes sign because west is positive in
// the input: 4260 minutes becomes -71 degrees east.
void ground_point(double latitudeMinutes, double longitudeMinutes, double altitudeM, double* lat, double* east,
                  double out[3])
{
    *lat = latitudeMinutes / 60.0 * DEG;
    *east = -longitudeMinutes / 60.0 * DEG;
    const double r = EARTH_RADIUS_KM + altitudeM / 1000.0;
    out[0] = r * std::cos(*lat) * std::cos(*east);
    out[1] = r * std::cos(*lat) * std::sin(*east);
    out[2] = r * std::sin(*lat);
}

// A steady signal that grows with elevation (less air and a better antenna
// gain overhead), a couple of dB apart from one satellite to the next.
int signal_strength(double elevation, int number)
{
    // Between -2 and 2: number 1 gives 7 % 5 - 2 = 0, number 2 gives 2 and number 5 gives -2.
    const double spread = (number * 7) % 5 - 2;
    return static_cast<int>(std::lround(30.0 + 18.0 * std::sin(elevation * DEG) + spread));
}

}  // namespace

ConstellationOrbits gps_constellation(int satellites)
{
    return {SKY_GPS, satellites, 6, 55.0, 26560.0, 0.0, 1, 1};
}
// 24 slots, numbered from 65 as NMEA numbers GLONASS under GN and GL.
const ConstellationOrbits GLONASS_CONSTELLATION = {SKY_GLONASS, 24, 3, 64.8, 25510.0, 15.0, 1, 65};
const ConstellationOrbits GALILEO_CONSTELLATION = {SKY_GALILEO, 24, 3, 56.0, 29600.0, 35.0, 1, 1};
// The medium orbits of BeiDou; its numbers start where its MEO satellites do.
const ConstellationOrbits BEIDOU_CONSTELLATION = {SKY_BEIDOU, 24, 3, 55.0, 27900.0, 75.0, 1, 19};

// Kepler's third law; a radius of 26560 km gives about 43,078 seconds, just under 12 hours.
double orbit_period_seconds(double radiusKm) { return 2 * PI * std::sqrt(radiusKm * radiusKm * radiusKm / EARTH_MU_KM3_S2); }

void satellite_position(const ConstellationOrbits& orbits, int index, double utcSeconds, double out[3])
{
    // Satellites are dealt to the planes in turn: of 24 in 6 planes, index 7 is slot 1 of plane 1.
    const int plane = index % orbits.planes;
    const int slot = index / orbits.planes;
    // Rounded up, so 31 satellites in 6 planes are spaced as 6 to a plane, and the planes that get
    // fewer keep a gap.
    const int perPlane = (orbits.satellites + orbits.planes - 1) / orbits.planes;
    const double node = (orbits.firstNodeDeg + 360.0 * plane / orbits.planes) * DEG;
    const double motion = 2 * PI / orbit_period_seconds(orbits.radiusKm);
    // For that index 7 the slot gives 90 degrees and a phasing of 1 adds 15, so it starts at 105.
    const double start = (360.0 * slot / perPlane + 360.0 * orbits.phasing * plane / orbits.satellites) * DEG;
    const double u = start + motion * (utcSeconds - J2000_UNIX);
    const double inc = orbits.inclinationDeg * DEG;
    // In the inertial frame, then turned with the Earth.
    const double x = orbits.radiusKm * (std::cos(node) * std::cos(u) - std::sin(node) * std::sin(u) * std::cos(inc));
    const double y = orbits.radiusKm * (std::sin(node) * std::cos(u) + std::cos(node) * std::sin(u) * std::cos(inc));
    const double z = orbits.radiusKm * std::sin(u) * std::sin(inc);
    const double turn = sidereal_angle(utcSeconds);
    // A turn about the polar axis, so z stays as it is.
    out[0] = x * std::cos(turn) + y * std::sin(turn);
    out[1] = -x * std::sin(turn) + y * std::cos(turn);
    out[2] = z;
}

void look_angles(const double satellite[3], double latitudeMinutes, double longitudeMinutes, double altitudeM,
                 double* elevation, double* azimuth)
{
    double lat, east, ground[3];
    ground_point(latitudeMinutes, longitudeMinutes, altitudeM, &lat, &east, ground);
    const double d[3] = {satellite[0] - ground[0], satellite[1] - ground[1], satellite[2] - ground[2]};
    // The line from the place to the satellite, split along the place's own east, north and up.
    const double e = -std::sin(east) * d[0] + std::cos(east) * d[1];
    const double n = -std::sin(lat) * std::cos(east) * d[0] - std::sin(lat) * std::sin(east) * d[1] + std::cos(lat) * d[2];
    const double u = std::cos(lat) * std::cos(east) * d[0] + std::cos(lat) * std::sin(east) * d[1] + std::sin(lat) * d[2];
    *elevation = std::atan2(u, std::hypot(e, n)) / DEG;
    double a = std::atan2(e, n) / DEG;
    if (a < 0) a += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which must become 0.
    if (a >= 360.0) a -= 360.0;
    *azimuth = a;
}

void satellites_above(const ConstellationOrbits& orbits, double utcSeconds, double latitudeMinutes,
                      double longitudeMinutes, double altitudeM, std::vector<SeenSatellite>* out)
{
    for (int i = 0; i < orbits.satellites; ++i) {
        double position[3];
        satellite_position(orbits, i, utcSeconds, position);
        SeenSatellite seen;
        look_angles(position, latitudeMinutes, longitudeMinutes, altitudeM, &seen.elevation, &seen.azimuth);
        if (seen.elevation <= 0) continue;
        seen.system = orbits.system;
        seen.number = orbits.firstNumber + i;
        seen.snr = signal_strength(seen.elevation, seen.number);
        // Appended without clearing the list, so one list can collect several constellations.
        out->push_back(seen);
    }
}
