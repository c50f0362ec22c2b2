// What the simulated receiver makes of the sky at a moment: the satellites it
// tracks (in view), the ones it uses for the fix, and the dilutions of
// precision of that geometry.
#pragma once

#include <vector>

#include "sim/constellation.h"

// Satellites below this elevation (degrees, as reported) are tracked but not
// used: their signals cross too much air and bounce off the ground.
constexpr int USED_ELEVATION_MASK = 10;
// A GSA lists at most this many per constellation.
constexpr int USED_PER_SYSTEM = 12;

struct SystemSky {
    SkySystem system = SKY_GPS;
    std::vector<SeenSatellite> inView;   // by satellite number
    std::vector<int> used;               // numbers, highest first
};

struct ReceiverSky {
    std::vector<SystemSky> systems;      // in the order of the constellations
    int usedCount = 0;
    bool fix = false;                    // four or more used: a position
    double pdop = 0, hdop = 0, vdop = 0;
};

// The elevation a receiver reports: whole degrees.
int reported_elevation(const SeenSatellite& s);
int reported_azimuth(const SeenSatellite& s);

// The sky of the place at a UTC moment (seconds since 1970). channels > 0
// limits what is tracked to that many satellites, the highest (a 12-channel
// receiver of old); 0 tracks every satellite above the horizon.
void receiver_sky(const std::vector<ConstellationOrbits>& constellations, int channels, double utcSeconds,
                  double latitudeMinutes, double longitudeMinutes, double altitudeM, ReceiverSky* out);
