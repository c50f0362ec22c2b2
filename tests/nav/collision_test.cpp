// CPA and TCPA against reckoning by hand: the relative position and motion
// on the plane, worked out for each case below.
#include <gtest/gtest.h>

#include <cmath>

#include "nav/collision.h"

namespace {

// A place `east` and `north` miles from (lat, lon).
Motion offset(double lat, double lon, double east, double north, double speed, double course)
{
    Motion m;
    m.latitude = lat + north / 60.0;
    m.longitude = lon + east / 60.0 / std::cos(lat * M_PI / 180.0);
    if (m.longitude > 180) m.longitude -= 360;
    m.speed = speed;
    m.course = course;
    return m;
}

}  // namespace

TEST(Collision, CpaAndTcpaAsReckonedByHand)
{
    struct Case {
        const char* what;
        double lat, lon;            // our place
        double ownSpeed, ownCourse;
        double east, north, speed, course;   // the other, from us
        double cpa, tcpa, range, bearing;
    } cases[] = {
        // Relative position (0, 2), relative motion (0, -20): meets in 6 min.
        {"head on", 44.0, 15.0, 10, 0, 0, 2, 10, 180, 0.0, 6.0, 2.0, 0.0},
        // (1, 0) and (-10, -10): t = 10 / 200 h = 3 min, at (0.5, -0.5).
        {"crossing ahead", 0.0, 0.0, 10, 0, 1, 0, 10, 270, std::sqrt(0.5), 3.0, 1.0, 90.0},
        // (0, -1) astern, same course and speed: stays 1 mile off.
        {"in company", -33.0, 151.0, 8, 45, 0, -1, 8, 45, 1.0, 0.0, 1.0, 180.0},
        // (0, 3) ahead, moving away faster: the closest was before now.
        {"opening", 60.0, -150.0, 5, 0, 0, 3, 15, 0, 3.0, -18.0, 3.0, 0.0},
        // Across the 180th meridian: 2 miles east of 179.98 E, coming west.
        {"over the date line", -17.0, 179.98, 0, 0, 2, 0, 12, 270, 0.0, 10.0, 2.0, 90.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Motion own;
        own.latitude = c.lat;
        own.longitude = c.lon;
        own.speed = c.ownSpeed;
        own.course = c.ownCourse;
        const Encounter e = encounter(own, offset(c.lat, c.lon, c.east, c.north, c.speed, c.course));
        EXPECT_NEAR(e.cpa, c.cpa, 0.005);
        EXPECT_NEAR(e.tcpa, c.tcpa, 0.05);
        EXPECT_NEAR(e.range, c.range, 0.005);
        EXPECT_NEAR(e.bearing, c.bearing, 0.2);
    }
}

TEST(Collision, DeadReckoningAlongCourseAndOverTheDateLine)
{
    double lat = 0, lon = 0;
    // An hour at 6 knots due north: six minutes of latitude.
    dead_reckon(Motion{44.0, 15.0, 6, 0}, 3600, &lat, &lon);
    EXPECT_NEAR(lat, 44.1, 1e-9);
    EXPECT_NEAR(lon, 15.0, 1e-9);
    // Ten minutes at 12 knots due east from 179.99 E: two miles on, past 180.
    dead_reckon(Motion{0.0, 179.99, 12, 90}, 600, &lat, &lon);
    EXPECT_NEAR(lat, 0.0, 1e-9);
    EXPECT_NEAR(lon, 179.99 + 2.0 / 60.0 - 360.0, 1e-6);
    EXPECT_NEAR(range_nm(0.0, 179.99, lat, lon), 2.0, 1e-3);
}
