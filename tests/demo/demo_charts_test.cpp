// The demo charts drawn at build time: their calibration, read by the
// program's own map code, puts every crossing of the latitude and longitude
// grid drawn on them within a pixel of where it lies.
#include <gtest/gtest.h>

#include "demo/demo_support.h"
#include "map/map_projection.h"
#include "map/pcx_file.h"

namespace {

// A black line through (x, y) within a pixel: across the crossing, clear of
// the label that stands below and right of it, on both sides.
bool horizontal_line_near(const MapPixels& map, int x, int y)
{
    for (int row = y - 1; row <= y + 1; ++row) {
        bool all = true;
        for (int d = 3; d <= 12 && all; ++d) all = map.at(x - d, row) && map.at(x + d, row);
        if (all) return true;
    }
    return false;
}

bool vertical_line_near(const MapPixels& map, int x, int y)
{
    for (int column = x - 1; column <= x + 1; ++column) {
        bool all = true;
        for (int d = 3; d <= 12 && all; ++d) all = map.at(column, y - d) && map.at(column, y + d);
        if (all) return true;
    }
    return false;
}

struct Chart {
    const char* name;
    int gridMinutes;
    // The grid's first and last crossings, whole minutes north and east.
    int southMinutes, northMinutes, westMinutes, eastMinutes;
    int crossings;
};

}  // namespace

TEST(DemoCharts, GridCrossingsStandWhereTheCalibrationPutsThem)
{
    const std::string maps = demo_maps_dir();
    const Chart charts[] = {
        // 43 deg 50' to 44 deg 10' N, 15 deg 05' to 15 deg 35' E every 5'.
        {"overview", 5, 43 * 60 + 50, 44 * 60 + 10, 15 * 60 + 5, 15 * 60 + 35, 5 * 7},
        // 44 deg 02' to 44 deg 08' N, 15 deg 10' to 15 deg 18' E every 2'.
        {"detail", 2, 44 * 60 + 2, 44 * 60 + 8, 15 * 60 + 10, 15 * 60 + 18, 4 * 5},
    };
    for (const Chart& chart : charts) {
        SCOPED_TRACE(chart.name);
        const std::string path = maps + "/" + chart.name + ".pcx";
        MapInfo info;
        ASSERT_EQ(map_read_info(path, &info), 1);
        ASSERT_TRUE(calibration_usable(info.calibration));
        const MapPixels map = decode_pcx(path);
        ASSERT_EQ(map.width, info.width);
        ASSERT_EQ(map.height, info.height);

        int seen = 0;
        for (int lat = chart.southMinutes; lat <= chart.northMinutes; lat += chart.gridMinutes)
            for (int lon = chart.westMinutes; lon <= chart.eastMinutes; lon += chart.gridMinutes) {
                // North and west are positive.
                const MapPixel p = map_to_pixel(info.calibration, static_cast<float>(lat), static_cast<float>(-lon));
                SCOPED_TRACE(testing::Message() << lat / 60 << "d" << lat % 60 << "'N " << lon / 60 << "d" << lon % 60
                                                << "'E at " << p.x << "," << p.y);
                ASSERT_GT(p.x, 12);
                ASSERT_LT(p.x, map.width - 12);
                ASSERT_GT(p.y, 12);
                ASSERT_LT(p.y, map.height - 12);
                EXPECT_TRUE(horizontal_line_near(map, p.x, p.y));
                EXPECT_TRUE(vertical_line_near(map, p.x, p.y));
                ++seen;
            }
        EXPECT_EQ(seen, chart.crossings);
    }
}
