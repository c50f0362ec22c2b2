// GPX points and waypoint lines: names between UTF-8 and code page 437, tags
// in <type>, positions in degrees and the numeric form.
#include <gtest/gtest.h>

#include <string>

#include "gpx/gpx_convert.h"
#include "nav/waypoint_file.h"

namespace {

// Tables of cases check the conversion between GPX points and waypoint lines in both directions,
// calling the converters directly without running the program. In a line, a position is degrees
// times 100 plus minutes, with north and west positive, so the longitude changes sign on the way.
// Points for the first direction are built here. The second direction reads its lines back through
// the waypoint file loader, and the last test passes single lines that must be refused with a
// reason or accepted at the limits.
GpxPoint point(double lat, double lon, std::string name, std::string type = "", bool ele = false, double e = 0)
{
    GpxPoint p;
    p.latitude = lat;
    p.longitude = lon;
    p.name = std::move(name);
    p.type = std::move(type);
    // The flag is separate from the value because a point without an elevation must still give a
    // line, with 0.0 in the third field.
    p.hasElevation = ele;
    p.elevation = e;
    return p;
}

}  // namespace

TEST(GpxConvert, GpxPointBecomesOneWaypointLine)
{
    // Longer than a whole line, so the name must be cut: the numbers "0.0000 0.0000 0.0 " take 18
    // characters and leave 199 - 18 = 181 for it.
    const std::string longName(250, 'x');
    std::string manyTags, keptTags;
    // Far more tags than fit. With 29 of them the line is 18 + 174 + 4 = 196 characters; a 30th
    // would make 202, past 199.
    for (int i = 0; i < 100000; ++i) manyTags += "tag" + std::to_string(i % 10) + " ";
    // 18 characters of numbers, 4 of the name: room for 29 tags of 6.
    for (int i = 0; i < 29; ++i) keptTags += "@tag" + std::to_string(i % 10) + " ";
    // The carry case: 0.99999999 degrees is 59.9999994 minutes, which four decimals would print as
    // 60.0000, so the line must read 3400.0000. Some strings are split or spell d as \x64 because
    // a hex escape takes in every hex digit after it. The control character case gives its length,
    // 6, since the text holds a zero byte.
    struct Case {
        const char* legend;
        GpxPoint in;
        std::string line;
    } cases[] = {
        {"south and east", point(-33.5, 151.25, "Harbour Bridge", "", true, 10), "-3330.0000 -15115.0000 10.0 Harbour Bridge"},
        {"no elevation reads 0", point(45.5, -123, "Lake"), "4530.0000 12300.0000 0.0 Lake"},
        {"minutes that round to 60 carry", point(33.99999999, 0.000000001, "Edge"), "3400.0000 0.0000 0.0 Edge"},
        {"letters the code page has", point(0, 0, "Z\xC3\xBCrich Caf\xC3\xA9 5\xC2\xB0"), "0.0000 0.0000 0.0 Z\x81rich Caf\x82 5\xF8"},
        {"letters it lacks", point(0, 0, "\xC5\x81\xC3\xB3\x64\xC5\xBA \xE6\x9D\xB1 \xF0\x9F\x98\x80"), "0.0000 0.0000 0.0 ?\xA2\x64? ? ?"},
        {"malformed UTF-8", point(0, 0, "a\xFF\xC3z"), "0.0000 0.0000 0.0 a??z"},
        {"a line break is a blank, a tab stays", point(0, 0, "two\r\nlines\tand tab"), "0.0000 0.0000 0.0 two  lines\tand tab"},
        {"leading blanks and @ would not be the name", point(0, 0, " \t@@home base "), "0.0000 0.0000 0.0 home base "},
        {"type words are tags", point(0, 0, "Pump", " fuel  24h"), "0.0000 0.0000 0.0 @fuel @24h Pump"},
        {"too long for one line", point(0, 0, longName), "0.0000 0.0000 0.0 " + longName.substr(0, 199 - 18)},
        {"tags that would push the name off", point(0, 0, "Name", manyTags), "0.0000 0.0000 0.0 " + keptTags + "Name"},
        {"a long name leaves no room for tags", point(0, 0, longName, "fuel"),
         "0.0000 0.0000 0.0 " + longName.substr(0, 199 - 18)},
        {"a control character cannot cut or break the line", point(0, 0, std::string("a\0b\nc\x1B", 6) + "d"),
         "0.0000 0.0000 0.0 a b c d"},
        {"the largest elevation still leaves room for the name",
         point(-90, -180, "South", "", true, 3.4028234663852886e38),
         "-9000.0000 18000.0000 340282346638528859811704183484516925440.0 South"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::string line = waypoint_line_from_gpx(c.in);
        EXPECT_EQ(line, c.line);
        // Ties the 199 written out in the table to the limit the program itself uses.
        EXPECT_LE(line.size(), WAYPOINT_LINE_MAX);
    }
}

TEST(GpxConvert, WaypointLineBecomesGpxPoint)
{
    // Minutes are divided by 60: -3330.5 is 33 + 30.5 / 60 = 33.508333 degrees south. The third
    // word is taken as the altitude whatever it holds, so with the altitude left out "Sydney" is
    // used up as 0 and only "Park" remains as the name.
    struct Case {
        const char* legend;
        std::string line;
        double latitude, longitude, elevation;
        std::string name, type;
    } cases[] = {
        {"south and east", "-3330.5000 -15112.2500 10.0 Harbour Bridge", -33.508333333, 151.204166667, 10,
         "Harbour Bridge", ""},
        {"tags", "4530 12300 0 @park @free Sydney Park", 45.5, -123, 0, "Sydney Park", "park free"},
        {"code page 437", "0 0 0 Caf\x82 \xF8", 0, 0, 0, "Caf\xC3\xA9 \xC2\xB0", ""},
        {"control bytes XML cannot hold", "0 0 0 a\x01\x1B\tb", 0, 0, 0, "a??\tb", ""},
        {"missing fields read 0", "4530", 45.5, 0, 0, "", ""},
        {"an altitude left out", "3330.5 15112.25 Sydney Park", 33.508333333, -151.204166667, 0, "Park", ""},
        {"an altitude that is no number", "0 0 -inf Deep", 0, 0, 0, "Deep", ""},
        {"an altitude beyond a float", "0 0 1e39 High", 0, 0, 0, "High", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        WaypointLineList list;
        std::string path = ::testing::TempDir() + "/convert.way";
        FILE* f = std::fopen(path.c_str(), "w");
        std::fputs((c.line + "\n").c_str(), f);
        // Closing flushes the line to disk, so the loader sees it; each case overwrites the same
        // file.
        std::fclose(f);
        ASSERT_EQ(load_waypoint_file(&list, path.c_str(), nullptr), 1);
        GpxPoint p;
        std::string reason;
        ASSERT_TRUE(gpx_point_from_waypoint_line(list.entries[0], &p, &reason)) << reason;
        // The table gives nine decimals, so a repeating fraction is off by up to 5e-10, within
        // this tolerance.
        EXPECT_NEAR(p.latitude, c.latitude, 1e-9);
        EXPECT_NEAR(p.longitude, c.longitude, 1e-9);
        // Holds even where the altitude is missing or unusable: the point then carries an
        // elevation of 0, not none.
        EXPECT_TRUE(p.hasElevation);
        EXPECT_EQ(p.elevation, c.elevation);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.type, c.type);
    }
}

// A line whose numbers are no place gives no GPX point, and says why.
TEST(GpxConvert, WaypointLineThatIsNoPlaceGivesNoPoint)
{
    // Spelled-out nan and inf, hex and an unfinished exponent are no numbers, while 1e999 is a
    // number too large and so counts as beyond the range. The reason quotes the field as written,
    // shortened when it is long.
    struct Case {
        const char* line;
        std::string reason;
    } cases[] = {
        {"nan 0 0 A", "latitude nan is not a number"},
        {"0 -inf 0 A", "longitude -inf is not a number"},
        {"0x10 0 0 A", "latitude 0x10 is not a number"},
        {"12.5E 0 0 A", "latitude 12.5E is not a number"},
        {"9100 0 0 A", "latitude 9100 is beyond 90 degrees"},
        {"-9000.0001 0 0 A", "latitude -9000.0001 is beyond 90 degrees"},
        {"0 -100040.0000 0 A", "longitude -100040.0000 is beyond 180 degrees"},
        {"1e999 0 0 A", "latitude 1e999 is beyond 90 degrees"},
        {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "latitude xxxxxxxxxxxxxxxxxxxxxxxx... is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        GpxPoint p;
        std::string reason;
        EXPECT_FALSE(gpx_point_from_waypoint_line(waypoint_line_of(c.line), &p, &reason));
        EXPECT_EQ(reason, c.reason);
    }
    // The edges of the globe and an exponent the program reads alike are places.
    for (const char* line : {"9000 -18000 0 Pole", "-9000.0000 18000.0000 -3.4e38 Deep", "+1.5e3 .5 1. Odd"}) {
        SCOPED_TRACE(line);
        GpxPoint p;
        std::string reason;
        // The limits are inclusive: 9000 and -18000 are exactly 90 and 180 degrees. +1.5e3 reads
        // as 1500, which is 15 degrees.
        EXPECT_TRUE(gpx_point_from_waypoint_line(waypoint_line_of(line), &p, &reason)) << reason;
    }
}
