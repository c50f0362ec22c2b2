// The simulator's satellites obey orbit geometry: the GPS orbit's period,
// every satellite on its sphere, the Earth turning beneath them, elevations
// and azimuths in range, and a satellite straight overhead at the point
// beneath it.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/constellation.h"
#include "sim/receiver_sky.h"

namespace {

constexpr double T0 = 1773527400;   // 2026-03-14 22:30 UTC
constexpr double SIDEREAL_DAY = 86164.0905;

struct Named {
    const char* legend;
    ConstellationOrbits orbits;
};
const Named ALL[] = {
    {"GPS", gps_constellation(31)},
    {"GPS of 24", gps_constellation(24)},
    {"GLONASS", GLONASS_CONSTELLATION},
    {"Galileo", GALILEO_CONSTELLATION},
    {"BeiDou", BEIDOU_CONSTELLATION},
};

double length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

TEST(Constellation, GpsOrbitsTwiceASiderealDayOverATurningEarth)
{
    const double period = orbit_period_seconds(26560.0);
    EXPECT_NEAR(period, SIDEREAL_DAY / 2, 30.0);
    // After one revolution the Earth has turned half-way beneath the
    // satellite: the point below it is at the same latitude, half a world
    // away; after two it is over the same place again.
    const ConstellationOrbits gps = gps_constellation(31);
    const double PI = 3.141592653589793;
    for (int i = 0; i < gps.satellites; ++i) {
        SCOPED_TRACE(i);
        double now[3], half[3], day[3];
        satellite_position(gps, i, T0, now);
        satellite_position(gps, i, T0 + period, half);
        satellite_position(gps, i, T0 + 2 * period, day);
        EXPECT_NEAR(std::asin(half[2] / length(half)), std::asin(now[2] / length(now)), 1e-6);
        const double turned = std::remainder(std::atan2(half[1], half[0]) - std::atan2(now[1], now[0]), 2 * PI);
        EXPECT_NEAR(std::fabs(turned), PI, 0.01);
        EXPECT_LT(std::hypot(now[0] - day[0], now[1] - day[1], now[2] - day[2]), 100.0);
    }
}

TEST(Constellation, SatellitesKeepTheirOrbitsAndPlanes)
{
    for (const Named& c : ALL) {
        SCOPED_TRACE(c.legend);
        double highest = 0;
        for (int i = 0; i < c.orbits.satellites; ++i)
            for (double t = T0; t < T0 + 86400; t += 3 * 3600) {
                double p[3];
                satellite_position(c.orbits, i, t, p);
                EXPECT_NEAR(length(p), c.orbits.radiusKm, 1e-6);
                highest = std::fmax(highest, std::asin(p[2] / length(p)) * 180 / 3.141592653589793);
            }
        // No satellite passes above the latitude of its planes' inclination.
        EXPECT_LE(highest, c.orbits.inclinationDeg + 1e-9);
        EXPECT_GT(highest, c.orbits.inclinationDeg - 5);
    }
}

TEST(Constellation, ASatelliteIsOverheadAtThePointBeneathIt)
{
    for (const Named& c : ALL) {
        SCOPED_TRACE(c.legend);
        for (int i = 0; i < c.orbits.satellites; i += 5) {
            double p[3];
            satellite_position(c.orbits, i, T0, p);
            // ROVAN's angles: minutes, north and west positive.
            const double lat = std::asin(p[2] / length(p)) * 180 / 3.141592653589793 * 60;
            const double west = -std::atan2(p[1], p[0]) * 180 / 3.141592653589793 * 60;
            double elevation = 0, azimuth = 0;
            look_angles(p, lat, west, 0, &elevation, &azimuth);
            EXPECT_GT(elevation, 89.999) << i;
            // From the far side of the Earth it is below the horizon.
            look_angles(p, -lat, west + 180 * 60, 0, &elevation, &azimuth);
            EXPECT_LT(elevation, -60) << i;
        }
    }
}

TEST(Constellation, TheSkyOfAPlaceIsInRange)
{
    struct Place {
        const char* legend;
        double latitude, longitude;   // minutes, north and west positive
    };
    const Place places[] = {{"Oslo fjord", 59 * 60, -10.7 * 60},
                            {"equator", 0, 0},
                            {"Cape Horn", -56 * 60, 67.3 * 60},
                            {"north pole", 90 * 60, 0}};
    const std::vector<ConstellationOrbits> constellations = {gps_constellation(31), GLONASS_CONSTELLATION, GALILEO_CONSTELLATION,
                                                  BEIDOU_CONSTELLATION};
    for (const Place& place : places)
        for (double t = T0; t < T0 + 12 * 3600; t += 1800) {
            SCOPED_TRACE(std::string(place.legend) + " at " + std::to_string(t));
            ReceiverSky sky;
            receiver_sky(constellations, 0, t, place.latitude, place.longitude, 0, &sky);
            ASSERT_EQ(sky.systems.size(), 4u);
            for (const SystemSky& system : sky.systems) {
                // A constellation of 24 or more in medium orbits always shows a few.
                EXPECT_GE(system.inView.size(), 4u);
                EXPECT_LE(system.used.size(), static_cast<size_t>(USED_PER_SYSTEM));
                for (const SeenSatellite& s : system.inView) {
                    EXPECT_GT(s.elevation, 0);
                    EXPECT_LE(s.elevation, 90);
                    EXPECT_GE(s.azimuth, 0);
                    EXPECT_LT(s.azimuth, 360);
                    EXPECT_GE(s.snr, 25);
                    EXPECT_LE(s.snr, 52);
                }
            }
            EXPECT_TRUE(sky.fix);
            EXPECT_GE(sky.hdop, 0.3);
            EXPECT_LT(sky.pdop, 10);
            // An old receiver tracks twelve at most, the highest.
            ReceiverSky old;
            receiver_sky({constellations[0]}, 12, t, place.latitude, place.longitude, 0, &old);
            EXPECT_LE(old.systems[0].inView.size(), 12u);
        }
}
