// GPX written and read again keeps its numbers, however large.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gpx/gpx.h"
#include "support/program_run.h"

TEST(Gpx, ElevationsReadBackAsWritten)
{
    for (const double elevation : {-430.5, 8848.86, 1.2e12, -3.4028234e38}) {
        SCOPED_TRACE(elevation);
        TempDir dir;
        GpxDocument doc;
        GpxPoint p;
        p.latitude = 33.5;
        p.longitude = -151.2;
        p.hasElevation = true;
        p.elevation = elevation;
        p.name = "A";
        doc.waypoints.push_back(p);
        std::string error;
        ASSERT_TRUE(gpx_write(dir.file("out.gpx"), doc, "test", &error)) << error;
        GpxDocument back;
        ASSERT_TRUE(gpx_read(dir.file("out.gpx"), &back, &error)) << error;
        ASSERT_EQ(back.waypoints.size(), 1u);
        EXPECT_NEAR(back.waypoints[0].elevation, elevation, 0.0005);
        EXPECT_EQ(back.waypointsSkipped.count, 0);
    }
}

// Names, tags and times come back as the document held them, whatever
// characters XML must write in a form of their own (a carriage return would
// otherwise read back as a line end).
TEST(Gpx, TextsReadBackAsWritten)
{
    const std::string texts[] = {
        "Day 1\r",      "Two\r\nB",  "line\nend", "tab\tstop",  "\r",      "   ",
        "<&>\"'",       "]]>",       "&#13;",     "Caf\xc3\xa9", "\r\r\n\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        TempDir dir;
        GpxPoint p;
        p.latitude = 46.016666667;
        p.longitude = 7.016666667;
        p.name = text;
        p.type = text;
        p.time = text;
        GpxDocument doc;
        doc.waypoints.push_back(p);
        doc.routes.push_back(GpxPath{text, {p}, {}});
        doc.tracks.push_back(GpxPath{text, {p}, {}});
        std::string error;
        ASSERT_TRUE(gpx_write(dir.file("out.gpx"), doc, "test", &error)) << error;
        GpxDocument back;
        ASSERT_TRUE(gpx_read(dir.file("out.gpx"), &back, &error)) << error;
        ASSERT_EQ(back.waypoints.size(), 1u);
        ASSERT_EQ(back.routes.size(), 1u);
        ASSERT_EQ(back.tracks.size(), 1u);
        for (const GpxPath* path : {&back.routes[0], &back.tracks[0]}) {
            EXPECT_EQ(path->name, text);
            ASSERT_EQ(path->points.size(), 1u);
            EXPECT_EQ(path->points[0].name, text);
        }
        EXPECT_EQ(back.waypoints[0].name, text);
        EXPECT_EQ(back.waypoints[0].type, text);
        EXPECT_EQ(back.waypoints[0].time, text);
    }
}

// A carriage return a file gives as a reference is part of the text, and
// the document written of it reads back to the same text.
TEST(Gpx, CarriageReturnByReferenceIsKeptThroughAWrite)
{
    TempDir dir;
    const std::string file = dir.file("in.gpx");
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
                   "<rte><name>Day&#xD;1</name><rtept lat=\"45\" lon=\"6\"><name>One&#13;&#10;B\r\nC</name>"
                   "</rtept></rte></gpx>\n",
                   f);
        std::fclose(f);
    }
    std::string error;
    GpxDocument doc;
    ASSERT_TRUE(gpx_read(file, &doc, &error)) << error;
    ASSERT_EQ(doc.routes.size(), 1u);
    ASSERT_EQ(doc.routes[0].points.size(), 1u);
    EXPECT_EQ(doc.routes[0].name, "Day\r1");
    EXPECT_EQ(doc.routes[0].points[0].name, "One\r\nB\nC");
    ASSERT_TRUE(gpx_write(dir.file("out.gpx"), doc, "test", &error)) << error;
    GpxDocument back;
    ASSERT_TRUE(gpx_read(dir.file("out.gpx"), &back, &error)) << error;
    ASSERT_EQ(back.routes.size(), 1u);
    ASSERT_EQ(back.routes[0].points.size(), 1u);
    EXPECT_EQ(back.routes[0].name, "Day\r1");
    EXPECT_EQ(back.routes[0].points[0].name, "One\r\nB\nC");
}

// GPX 1.1 takes longitudes from -180 up to but not 180: the 180th meridian,
// also a longitude the written decimals round up to it, is written -180.
TEST(Gpx, LongitudesStayBelow180AsWritten)
{
    const struct {
        double longitude;
        const char* written;
    } cases[] = {
        {180, "-180"},
        {179.9999999996, "-180"},   // nine decimals round it up to 180
        {179.9999999994, "179.999999999"},
        {-180, "-180"},
        {-179.9999999996, "-180"},
        {0, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.longitude);
        GpxDocument doc;
        GpxPoint p;
        p.longitude = c.longitude;
        doc.waypoints.push_back(p);
        doc.tracks.push_back(GpxPath{"T", {p}, {}});
        const std::string text = gpx_write_text(doc, "test");
        const std::string attribute = std::string("lon=\"") + c.written + "\"";
        const size_t first = text.find(attribute);
        EXPECT_NE(first, std::string::npos) << text;
        EXPECT_NE(text.find(attribute, first + 1), std::string::npos) << "the track point too";
    }
}

// An element's text is all of its texts and CDATA sections, in order,
// wherever the streamed read cuts the file.
TEST(Gpx, TextMixingCharactersAndCdataIsReadWhole)
{
    TempDir dir;
    const std::string file = dir.file("in.gpx");
    std::string gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\">\n";
    for (int i = 0; i < 200; ++i)
        gpx += "<wpt lat=\"45\" lon=\"6\"><name>Caf<![CDATA[\xc3\xa9 & <b>]]> Bar &amp; <![CDATA[Grill]]></name>"
               "<type>a<!-- between -->b</type></wpt>\n";
    gpx += "<rte><name>Day <![CDATA[1]]> out</name><rtept lat=\"45\" lon=\"6\"/></rte>\n</gpx>\n";
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(gpx.c_str(), f);
        std::fclose(f);
    }
    for (const size_t piece : {size_t(64), GPX_READ_PIECE}) {
        SCOPED_TRACE(piece);
        std::string error;
        GpxDocument doc;
        ASSERT_TRUE(gpx_read(file, &doc, &error, piece)) << error;
        ASSERT_EQ(doc.waypoints.size(), 200u);
        for (const GpxPoint& p : doc.waypoints) {
            ASSERT_EQ(p.name, "Caf\xc3\xa9 & <b> Bar & Grill");
            ASSERT_EQ(p.type, "ab");
        }
        ASSERT_EQ(doc.routes.size(), 1u);
        EXPECT_EQ(doc.routes[0].name, "Day 1 out");
    }
}
