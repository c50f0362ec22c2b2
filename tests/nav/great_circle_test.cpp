// Distance, bearing, magnetic bearing and time en route from the fix to a waypoint.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "nav/coordinates.h"
#include "nav/great_circle.h"

namespace {

// The loop finds this mark with isnan, because NaN is unequal even to itself. At the antipode
// every bearing is equally right.
constexpr float ANY = std::numeric_limits<float>::quiet_NaN();   // bearing not checked

// Positions are in minutes, north and west positive, and variation is in degrees, west positive.
// The unit is an index: 0 for SM, 1 for NM, 2 for KM. A `magnetic` of -1 means not checked.
struct NavCase {
    const char* legend;
    float fixLat, fixLon, speed, variation;
    float wpLat, wpLon;
    int distanceUnit;
    float distance, trueBearing;
    int magnetic;
    int eteHours, eteMinutes;
};

TEST(GreatCircleNavigation, SolutionTable)
{
    // The magnetic bearing is the true one plus the variation, cut to a whole degree before it is
    // wrapped. So 0 - 3.5 = -3.5 becomes -3 and then 357, where wrapping first would give 356.
    // Likewise 360 - 0.5 gives 359, 90 - 95 gives 355 and 360 + 1 gives 1, while due north itself
    // reads 360 and not 0.
    const NavCase cases[] = {
        {"coincident", 2010.5f, -9072.25f, 5, 3.7f, 2010.5f, -9072.25f, 1, 0, 0, 3, 0, 0},
        {"coincident, east variation wraps", 2010.5f, -9072.25f, 5, -3.5f, 2010.5f, -9072.25f, 1, 0, 0, 357, 0, 0},
        {"60' due north, NM", 1200, 3000, 0, 0, 1260, 3000, 1, 60, 360, 360, 0, 0},
        {"60' due north, SM", 1200, 3000, 0, 0, 1260, 3000, 0, 69.06f, 360, 360, 0, 0},
        {"60' due north, KM", 1200, 3000, 0, 0, 1260, 3000, 2, 111.12f, 360, 360, 0, 0},
        {"unit outside its table counts as SM", 1200, 3000, 0, 0, 1260, 3000, 9, 69.06f, 360, 360, 0, 0},
        // The true bearing comes out a hair below 180, and the magnetic one truncates.
        {"due south", 1260, 3000, 0, 0, 1200, 3000, 1, 60, 180, 179, 0, 0},
        {"due east at the equator", 0, 0, 0, 0, 0, -60, 1, 60, 90, 90, 0, 0},
        {"due west at the equator", 0, 0, 0, 0, 0, 60, 1, 60, 270, 270, 0, 0},
        {"north with east variation", 1200, 3000, 0, -0.5f, 1260, 3000, 1, 60, 360, 359, 0, 0},
        {"north with west variation passes 360", 1200, 3000, 0, 1, 1260, 3000, 1, 60, 360, 1, 0, 0},
        {"east with large east variation", 0, 0, 0, -95, 0, -60, 1, 60, 90, 355, 0, 0},
        {"antipodal", 0, 0, 0, 0, 0, 10800, 1, 10800, ANY, -1, 0, 0},
        {"from the north pole every way is south", 5400, 0, 0, 0, 0, 1234, 1, 5400, 180, 180, 0, 0},
        {"from the south pole every way is north", -5400, 1234, 0, 0, 0, -500, 1, 5400, 360, 360, 0, 0},
        {"pole to pole", 5400, 0, 0, 0, -5400, 0, 1, 10800, 180, 180, 0, 0},
        // Sydney to Melbourne: 712.95 km at 230.28 by the atan2 form of the bearing.
        {"a real leg", -2032.13f, -9072.56f, 0, 0, -2268.82f, -8697.79f, 2, 712.95f, 230.28f, 230, 0, 0},
    };
    for (const NavCase& c : cases) {
        SCOPED_TRACE(c.legend);
        NavStart fix;
        fix.latitude = c.fixLat;
        fix.longitude = c.fixLon;
        fix.speed = c.speed;
        fix.magneticVariation = c.variation;
        Waypoint target{"target", c.wpLat, c.wpLon, 0};
        NavSolution nav;
        // A value no row expects, so a solution that leaves the time unset fails even where 0:00
        // is right.
        nav.eteHours = nav.eteMinutes = 77;
        compute_navigation(fix, &target, distance_unit(c.distanceUnit).factor, &nav);

        // The relative part allows for float rounding on long legs, about 1 mile in 10800; the
        // fixed 0.01 serves the coincident rows, whose expected distance is 0.
        EXPECT_NEAR(nav.distance, c.distance, c.distance * 1e-4 + 0.01);
        if (!std::isnan(c.trueBearing)) {
            EXPECT_NEAR(nav.trueBearing, c.trueBearing, 0.1);
        }
        // The range is checked for the antipodal row too, where the bearing itself is not. Both 0
        // and 360 may occur.
        EXPECT_GE(nav.trueBearing, 0);
        EXPECT_LE(nav.trueBearing, 360.001);
        if (c.magnetic >= 0) {
            EXPECT_EQ(nav.magneticBearing, c.magnetic);
        }
        EXPECT_EQ(nav.eteHours, c.eteHours);
        EXPECT_EQ(nav.eteMinutes, c.eteMinutes);
    }
}

TEST(GreatCircleNavigation, CoincidentPointsGiveExactZeros)
{
    // The settings' default distance unit.
    const double factor = distance_unit(0).factor;
    NavStart fix;
    fix.latitude = 2010.5f;
    fix.longitude = -9072.25f;
    Waypoint same{"here", 2010.5f, -9072.25f, 0};
    NavSolution nav;
    compute_navigation(fix, &same, factor, &nav);
    // Compared exactly on purpose. Near 1 acos is so steep that a cosine short by only 1.1e-16
    // already gives an angle of 1.5e-8 radians.
    EXPECT_EQ(nav.distance, 0.0f);
    EXPECT_EQ(nav.trueBearing, 0.0f);
    EXPECT_EQ(waypoint_distance(&same, &same, factor), 0.0f);

    // The clamp keeps rounding from handing acos a cosine above 1.
    for (float lat : {0.1f, 0.5f, 1.2f, -1.4f, 1.5707964f})
        EXPECT_EQ(central_angle(lat, 0.3f, lat, 0.3f), 0.0) << lat;
    // Angles are in radians here. The float nearest to pi is off by about 9e-8, which the
    // tolerance has to cover.
    EXPECT_NEAR(central_angle(0, 0, 0, 3.1415927f), 3.141592653589793, 1e-6);
}

// The target's latitude in minutes serves as the distance in miles, which holds only while a
// default NavStart lies at latitude and longitude 0.
struct EteCase {
    const char* legend;
    float northMinutes, speed;
    int hours, minutes;
};

// 10.001 / 4 = 2.50025 h gives 2:30, where a hair less would be cut to 2:29. Times past 99:59 show
// as 99:99. The two tiny speeds give 5e32 hours and more, beyond any integer type, so the cap has
// to come before the conversion to whole hours. Speed 0 shows 0:00, but a negative speed shows the
// cap.
TEST(GreatCircleNavigation, TimeEnRoute)
{
    // Legs due north in nautical miles; a hair over the whole distance so that
    // truncation lands on the intended minute.
    const EteCase cases[] = {
        {"10 at 4 is 2:30", 10.001f, 4, 2, 30},
        {"under a minute", 0.01f, 4, 0, 0},
        {"99:59 is still shown", 59.999f, 0.6f, 99, 59},
        {"500 at 2 is past 99 hours", 500, 2, 99, 99},
        {"a crawl is capped however long", 500, 1e-30f, 99, 99},
        {"too large to count", 500, std::numeric_limits<float>::denorm_min(), 99, 99},
        {"speed exactly 0", 500, 0, 0, 0},
        {"a negative speed has no time", 10, -4, 99, 99},
    };
    for (const EteCase& c : cases) {
        SCOPED_TRACE(c.legend);
        NavStart fix;
        fix.speed = c.speed;
        Waypoint target{"north", c.northMinutes, 0, 0};
        NavSolution nav;
        compute_navigation(fix, &target, distance_unit(1).factor, &nav);
        EXPECT_EQ(nav.eteHours, c.hours);
        EXPECT_EQ(nav.eteMinutes, c.minutes);
    }
}

TEST(GreatCircleNavigation, WaypointDistanceInTheChosenUnit)
{
    struct Case {
        const char* legend;
        Waypoint a, b;
        int unit;
        float distance;
    } cases[] = {
        {"60' north, NM", {"a", 1200, 3000, 0}, {"b", 1260, 3000, 0}, 1, 60},
        {"60' north, KM", {"a", 1200, 3000, 0}, {"b", 1260, 3000, 0}, 2, 111.12f},
        {"along the equator, SM", {"a", 0, 100, 0}, {"b", 0, 160, 0}, 0, 69.06f},
        {"antipodal", {"a", 600, 0, 0}, {"b", -600, 10800, 0}, 1, 10800},
        {"either way round", {"b", 1260, 3000, 0}, {"a", 1200, 3000, 0}, 1, 60},
    };
    // The tolerance is purely relative, so a row with distance 0 would have to match exactly. The
    // last row is the first with its ends swapped.
    for (const Case& c : cases) {
        EXPECT_NEAR(waypoint_distance(&c.a, &c.b, distance_unit(c.unit).factor), c.distance, c.distance * 1e-4)
            << c.legend;
    }
}

}  // namespace
