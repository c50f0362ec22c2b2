// The cross-track error off a great-circle leg, against a reckoning of our
// own: on legs symmetric about a meridian the track runs due east or west at
// that meridian, so the error there is the latitude difference to the
// track's vertex, whose latitude is atan(tan(lat) / cos(half the longitude span)).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "nav/cross_track.h"

namespace {
constexpr double DEG = std::numbers::pi / 180.0;

// Degrees, north and east positive, into a waypoint's minutes (west positive).
Waypoint at(double latitude, double longitude)
{
    Waypoint w;
    w.name = "W";
    w.latitude = static_cast<float>(latitude * 60.0);
    w.longitude = static_cast<float>(-longitude * 60.0);
    return w;
}

double vertex_latitude(double latitude, double halfSpan)
{
    return std::atan(std::tan(latitude * DEG) / std::cos(halfSpan * DEG)) / DEG;
}

struct Case {
    const char* legend;
    Waypoint from, to;
    double latitude, longitude;   // the position, degrees
    double nauticalMiles;         // expected
    bool right;
};
}  // namespace

TEST(CrossTrack, AgainstOwnReckoning)
{
    const Case cases[] = {
        {"equator eastbound, 1 degree north is left", at(0, 0), at(0, 10), 1, 5, 60, false},
        {"equator eastbound, 1 degree south is right", at(0, 0), at(0, 10), -1, 5, 60, true},
        {"equator westbound, south is left", at(0, 10), at(0, 0), -1, 5, 60, false},
        {"northern leg across the 180th meridian, on the parallel: south of the track",
         at(10, 179), at(10, -179), 10, 180, (vertex_latitude(10, 1) - 10) * 60, true},
        {"northern leg across 180, a degree north of the parallel", at(10, 179), at(10, -179), 11, 180,
         (11 - vertex_latitude(10, 1)) * 60, false},
        {"southern leg across 180 eastbound: north of the track is left", at(-30, 170), at(-30, -170), -30, 180,
         (-30 - vertex_latitude(-30, 10)) * 60, false},
        {"southern leg across 180 westbound: north of the track is right", at(-30, -170), at(-30, 170), -30, 180,
         (-30 - vertex_latitude(-30, 10)) * 60, true},
        {"southern leg about 0 degrees, south of the vertex is right", at(-45, -20), at(-45, 20), -47, 0,
         (vertex_latitude(-45, 20) - -47) * 60, true},
        {"on the leg", at(0, 0), at(0, 10), 0, 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const Waypoint p = at(c.latitude, c.longitude);
        const CrossTrack xte = cross_track_error(c.from, c.to, p.latitude, p.longitude);
        // Float minutes hold a position to about a metre.
        EXPECT_NEAR(xte.nauticalMiles, std::fabs(c.nauticalMiles), 0.002);
        if (c.nauticalMiles > 0.01) {
            EXPECT_EQ(xte.right, c.right);
        }
    }
}

TEST(CrossTrack, ALegWithoutDirectionGivesNoError)
{
    const CrossTrack xte = cross_track_error(at(5, 5), at(5, 5), 300, 300);
    EXPECT_EQ(xte.nauticalMiles, 0);
}

TEST(CrossTrack, TextInTheChosenUnitWithItsSide)
{
    char text[32];
    format_cross_track({0.25, true}, 1.0, "NM", text, sizeof text);
    EXPECT_STREQ(text, "0.25 NM R");
    format_cross_track({1.0, false}, 1.852, "KM", text, sizeof text);
    EXPECT_STREQ(text, "1.85 KM L");
    format_cross_track({0.001, false}, 1.0, "NM", text, sizeof text);
    EXPECT_STREQ(text, "0.00 NM  ");
}
