/*
 * Table-driven checks of the conversions between coordinate text, degree-and-minute numbers,
 * radians and signed minutes of arc, and of the unit tables behind the speed and altitude texts.
 * Signed minutes are the common form: north and west are positive, south and east negative. Entry
 * text is tested in both directions, while the degree-minute-second display is tested only as
 * output. Exact float comparisons work here because values such as 2010.5 and 9072.25 are whole
 * quarters, which binary floats hold exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "nav/coordinates.h"

namespace {

struct ParseCase {
    const char* legend;
    const char* text;
    float minutes;
};

TEST(CoordinatesParse, EntryFormTable)
{
    // The first character is taken as the letter whatever it is, and degrees and minutes follow:
    // 33 * 60 + 30.5 = 2010.5. Without a letter, "33 30.5" loses its first 3 and reads as 3 * 60 +
    // 30.5 = 210.5.
    const ParseCase cases[] = {
        {"lower-case north", "n 33 30.5", 2010.5f},
        {"north", "N 33 30.5", 2010.5f},
        {"south is negative", "S 33 30.5", -2010.5f},
        {"lower-case east is negative", "e 151 12.25", -9072.25f},
        {"west is positive", "W 151 12.25", 9072.25f},
        {"no letter: the first digit is the letter", "33 30.5", 210.5f},
        {"leading blank is the letter, then N fails", " N 33 30.5", 0.0f},
        {"empty", "", 0.0f},
        {"letter and degrees only", "N 33", 0.0f},
        {"any other letter counts as north", "X 1 2", 62.0f},
    };
    for (const ParseCase& c : cases) EXPECT_EQ(parse_coordinate_text(c.text), c.minutes) << c.legend;
    EXPECT_EQ(parse_coordinate_text(nullptr), 0.0f);
}

struct FormatCase {
    float minutes;
    int isLatitude;
    const char* expected;
};

TEST(CoordinatesFormat, EntryFormTable)
{
    const FormatCase cases[] = {
        {-2010.5f, 1, "S 33 30.5000"},  {7380.0f, 0, "W 123 0.0000"},  {0.0f, 1, "N 0 0.0000"},
        {0.0f, 0, "W 0 0.0000"},        {-9072.25f, 0, "E 151 12.2500"}, {59.5f, 1, "N 0 59.5000"},
    };
    for (const FormatCase& c : cases) EXPECT_STREQ(format_coordinate(c.minutes, c.isLatitude), c.expected) << c.minutes;
}

TEST(CoordinatesFormat, EntryFormReadsBack)
{
    // These are written as latitudes even beyond 90 degrees: 9072.25 goes out with N and reads
    // back positive, just as W would.
    for (float v : {-2010.5f, 9072.25f, 0.0f, -10799.75f}) {
        std::string text = format_coordinate(v, 1);
        EXPECT_FLOAT_EQ(parse_coordinate_text(text.c_str()), v) << text;
    }
}

TEST(CoordinatesFormat, DisplayFormTable)
{
    const FormatCase cases[] = {
        {2010.5f, 1, "N 33\xF8 30' 30\""},
        {-9072.25f, 0, "E 151\xF8 12' 15\""},
        {5.0f, 1, "N 00\xF8 05' 00\""},
        {0.0f, 0, "W 000\xF8 00' 00\""},
        {2010.99f, 1, "N 33\xF8 30' 59\""},
        // Seconds that round to 60 carry into the minutes, and on into the degrees.
        {2010.995f, 1, "N 33\xF8 31' 00\""},
        {-3599.995f, 1, "S 60\xF8 00' 00\""},
        {7199.999f, 0, "W 120\xF8 00' 00\""},
    };
    for (const FormatCase& c : cases) {
        // The longest form, W with three degree digits, takes 14 characters and the terminator.
        char text[15];
        format_coordinate_dms(c.minutes, c.isLatitude, text, sizeof text);
        EXPECT_STREQ(text, c.expected) << c.minutes;
    }
}

TEST(CoordinatesFormat, GarbageFixDoesNotOverflowTheFields)
{
    // Neither value has real degrees, so the digits are left open and the check is on the text
    // ending inside the buffer.
    char text[15];
    format_coordinate_dms(INFINITY, 1, text, sizeof text);
    format_coordinate_dms(NAN, 0, text, sizeof text);
    EXPECT_LT(std::string(text).size(), sizeof text);
}

TEST(CoordinatesNumeric, ConversionsBothWays)
{
    EXPECT_EQ(nmea_to_minutes(3330.5f), 2010.5f);
    EXPECT_EQ(nmea_to_minutes(-3330.5f), -2010.5f);
    EXPECT_EQ(nmea_to_minutes(-15112.25f), -9072.25f);
    EXPECT_EQ(minutes_to_nmea(-2010.5f), -3330.5f);
    EXPECT_EQ(minutes_to_nmea(7380.0f), 12300.0f);
    // Near 180 degrees the NMEA form is close to 18000, where neighbouring floats lie about 0.002
    // apart, so an exact round trip cannot be expected.
    for (float v = -10800.0f; v <= 10800.0f; v += 0.37f)
        EXPECT_NEAR(nmea_to_minutes(minutes_to_nmea(v)), v, 0.002f) << v;
}

TEST(CoordinatesNumeric, RadiansFromMinutes)
{
    EXPECT_EQ(minutes_to_radians(10800.0f), 3.14159274f);
    EXPECT_EQ(minutes_to_radians(-5400.0f), -1.57079637f);
    EXPECT_EQ(minutes_to_radians(0.0f), 0.0f);
}

TEST(CoordinatesUnits, TablesAndIndexFallback)
{
    EXPECT_STREQ(distance_unit(2).label, "KM");
    EXPECT_EQ(distance_unit(2).factor, 1.852f);
    EXPECT_STREQ(speed_unit(1).longName, "Nautical Miles Per Hour (KTS)");
    EXPECT_STREQ(altitude_unit(1).label, "MT");
    // A hand-edited index outside its table falls back to the first unit.
    EXPECT_STREQ(distance_unit(3).label, "SM");
    EXPECT_STREQ(speed_unit(-1).label, "MPH");
    EXPECT_STREQ(altitude_unit(2).label, "FT");
    EXPECT_STREQ(altitude_unit(32767).label, "FT");
}

TEST(CoordinatesUnits, SpeedAndAltitudeTexts)
{
    struct Case {
        float value;
        int speedUnit;
        const char* speed;
        int altitudeUnit;
        const char* altitude;
    };
    // Altitude goes in as metres and fractions are cut, not rounded: 12.7 m is 41.67 feet and
    // prints 41, and -3.9 prints -3. Speed gets a label but no conversion, so 100 stays 100 in MPH
    // and KTS.
    const Case cases[] = {
        {12.7f, 0, " 12 MPH", 0, "   41 FT"},
        {100.0f, 0, "100 MPH", 0, "  328 FT"},
        {100.0f, 1, "100 KTS", 1, "  100 MT"},
        {-3.9f, 2, " -3 KMH", 1, "   -3 MT"},
        {12.7f, 9, " 12 MPH", 2, "   41 FT"},   // indices outside the tables
    };
    for (const Case& c : cases) {
        char speed[8], altitude[9];
        format_speed_text(c.value, c.speedUnit, speed, sizeof speed);
        format_altitude_text(c.value, c.altitudeUnit, altitude, sizeof altitude);
        EXPECT_STREQ(speed, c.speed) << c.value;
        EXPECT_STREQ(altitude, c.altitude) << c.value;
    }
}

TEST(CoordinatesUnits, CourseWrapsOneStep)
{
    // At most one turn is added or taken away, so 725 gives 365, and 360 itself is left as it is.
    const int16_t cases[][2] = {{-10, 350}, {0, 0}, {360, 360}, {361, 1}, {370, 10}, {-360, 0}, {725, 365}};
    for (const auto& c : cases) EXPECT_EQ(course_wrap(c[0]), c[1]) << c[0];
}

}  // namespace
