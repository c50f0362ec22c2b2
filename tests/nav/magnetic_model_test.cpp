// The World Magnetic Model against every test point NOAA publishes for it,
// read from the file shipped beside the coefficients.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "nav/magnetic_model.h"

namespace {
// Year as a decimal, height in km, the angles in degrees with north and east positive, and the
// field in nT.
struct TestPoint {
    double year, height, latitude, longitude, north, east, down, declination;
};

// A file that cannot be opened gives an empty list rather than an error; the count of 12 in the
// test below catches that.
std::vector<TestPoint> noaa_test_points()
{
    std::vector<TestPoint> points;
    std::ifstream in(ROVAN_SOURCE_DIR "/data/wmm/WMM2025_TEST_VALUES.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        TestPoint p{};
        double horizontal = 0, total = 0, inclination = 0;
        // Columns are taken by position. The three locals are read only to get to the declination
        // in the eleventh column. A row that is short or not numeric sets the fail bit and is left
        // out.
        fields >> p.year >> p.height >> p.latitude >> p.longitude >> p.north >> p.east >> p.down >> horizontal >>
            total >> inclination >> p.declination;
        if (fields) points.push_back(p);
    }
    return points;
}
}  // namespace

TEST(MagneticModel, GivesEveryPublishedTestPoint)
{
    const std::vector<TestPoint> points = noaa_test_points();
    ASSERT_EQ(points.size(), 12u);
    for (const TestPoint& p : points) {
        SCOPED_TRACE(testing::Message() << p.year << " " << p.height << " km " << p.latitude << " " << p.longitude);
        MagneticField field;
        ASSERT_TRUE(magnetic_field(p.latitude, p.longitude, p.height, p.year, &field));
        // The published values are rounded to 0.01 degree and 0.1 nT.
        EXPECT_NEAR(field.declination, p.declination, 0.005 + 1e-9);
        // 0.05 is half the last published digit; the tiny extra lets a value right on that edge
        // pass despite binary rounding.
        EXPECT_NEAR(field.north, p.north, 0.05 + 1e-6);
        EXPECT_NEAR(field.east, p.east, 0.05 + 1e-6);
        EXPECT_NEAR(field.down, p.down, 0.05 + 1e-6);
    }
}

TEST(MagneticModel, KnowsNothingOutsideItsYearsOrAtAPole)
{
    MagneticField field;
    EXPECT_EQ(WORLD_MAGNETIC_MODEL.terms, MAGNETIC_MODEL_TERMS);
    EXPECT_DOUBLE_EQ(magnetic_model_first_year(), 2025.0);
    EXPECT_DOUBLE_EQ(magnetic_model_last_year(), 2030.0);
    EXPECT_TRUE(magnetic_field(10, 20, 0, 2025.0, &field));
    // Both end years belong to the model; a thousandth of a year outside, about nine hours, is
    // refused.
    EXPECT_TRUE(magnetic_field(10, 20, 0, 2030.0, &field));
    EXPECT_FALSE(magnetic_field(10, 20, 0, 2024.999, &field));
    EXPECT_FALSE(magnetic_field(10, 20, 0, 2030.001, &field));
    // At a pole all meridians meet, so north and east have no direction there.
    EXPECT_FALSE(magnetic_field(90, 0, 0, 2026, &field));
    EXPECT_FALSE(magnetic_field(-90, 0, 0, 2026, &field));
    // NaN fails every ordered comparison, so a range check that only looks for values beyond the
    // limits would let it through.
    EXPECT_FALSE(magnetic_field(NAN, 0, 0, 2026, &field));
}

TEST(MagneticModel, VariationIsWestPositiveInMinutes)
{
    // 80 N 0 E has 1.28 degrees east at 2025.0; ROVAN's longitudes are west positive.
    double variation = 0;
    // Position goes in as minutes, but the variation comes out in degrees, with east negative.
    ASSERT_TRUE(model_variation(80 * 60, 0, 2025.0, &variation));
    EXPECT_NEAR(variation, -1.28, 0.005);
    // 80 S 240 E is 120 W: 68.78 degrees east.
    ASSERT_TRUE(model_variation(-80 * 60, 120 * 60, 2025.0, &variation));
    EXPECT_NEAR(variation, -68.78, 0.005);
    EXPECT_FALSE(model_variation(0, 0, 2031, &variation));
}

TEST(MagneticModel, DecimalYearCountsDaysFromTheYearsStart)
{
    EXPECT_DOUBLE_EQ(decimal_year(2025, 1, 1), 2025.0);
    // January to June have 181 days, and 1 July makes 182 full days before 2 July. In the leap
    // year below, 31 + 29 = 60 days are divided by 366.
    EXPECT_DOUBLE_EQ(decimal_year(2027, 7, 2), 2027 + 182 / 365.0);
    EXPECT_DOUBLE_EQ(decimal_year(2028, 3, 1), 2028 + 60 / 366.0);
}
