// Satellite constellations from orbit geometry: circular orbits in inclined
// planes (a Walker pattern), propagated in time under the Earth's gravity,
// with the Earth turning beneath them, seen from a place on the ground as
// azimuth, elevation and signal strength.
#pragma once

#include <cstdint>
#include <vector>

#include "receiver/sky_model.h"

constexpr double EARTH_MU_KM3_S2 = 398600.4418;   // the Earth's gravitational parameter
// The sphere on which one minute of arc is one nautical mile.
constexpr double EARTH_RADIUS_KM = 1.852 * 60.0 * 180.0 / 3.141592653589793;

struct ConstellationOrbits {
    SkySystem system;
    int satellites;          // spread over the planes in turn
    int planes;
    double inclinationDeg;
    double radiusKm;         // from the Earth's centre
    double firstNodeDeg;     // longitude of the first plane's ascending node at the reference epoch
    int phasing;             // the Walker phasing factor between neighbouring planes
    int firstNumber;         // the NMEA number of the first satellite
};

// The constellations a receiver of ours tracks: GPS (24 to 31 of them),
// GLONASS, Galileo and BeiDou's medium orbits.
ConstellationOrbits gps_constellation(int satellites);
extern const ConstellationOrbits GLONASS_CONSTELLATION;
extern const ConstellationOrbits GALILEO_CONSTELLATION;
extern const ConstellationOrbits BEIDOU_CONSTELLATION;

// Seconds for one revolution at that orbit radius.
double orbit_period_seconds(double radiusKm);

// Satellite `index` of the constellation, Earth-fixed (x toward 0 N 0 E, z
// toward the north pole), in km, at a UTC moment in seconds since 1970.
void satellite_position(const ConstellationOrbits& orbits, int index, double utcSeconds, double out[3]);

// One satellite as seen from the ground.
struct SeenSatellite {
    SkySystem system = SKY_GPS;
    int number = 0;
    double elevation = 0;    // degrees, -90..90
    double azimuth = 0;      // degrees from true north, 0 <= a < 360
    int snr = 0;             // dB-Hz
};

// Every satellite of the constellation above the horizon of the place
// (ROVAN's angles: minutes of arc, north and west positive; altitude in m).
void satellites_above(const ConstellationOrbits& orbits, double utcSeconds, double latitudeMinutes,
                      double longitudeMinutes, double altitudeM, std::vector<SeenSatellite>* out);

// Where a satellite looks from the place: elevation and azimuth in degrees.
void look_angles(const double satellite[3], double latitudeMinutes, double longitudeMinutes, double altitudeM,
                 double* elevation, double* azimuth);
