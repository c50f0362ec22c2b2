// GPX written and read again keeps its numbers, however large.
#include <gtest/gtest.h>

#include <string>

#include "gpx/gpx.h"
#include "support/program_run.h"

TEST(Gpx, ElevationsReadBackAsWritten)
{
    // The last value is about the lowest a float can hold; written out in full it has 39 digits
    // before the point.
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
        // At 1e38 neighbouring doubles lie more than 1e22 apart, so this tolerance demands the
        // very same number there.
        EXPECT_NEAR(back.waypoints[0].elevation, elevation, 0.0005);
        EXPECT_EQ(back.waypointsSkipped.count, 0);
    }
}
