// A map made by rovan-mapmake from a UTM GeoTIFF, shown by the real binary
// with a receiver on a pseudo-terminal reporting the position of one drawn
// mark: the marker stands on that mark, and the screen is the map as made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "map/map_projection.h"
#include "map/pcx_file.h"
#include "nav/coordinates.h"
#include "support/fake_receiver.h"
#include "support/scripted_run.h"
#include "support/tool_run.h"
#include "tools/raster_fixture.h"
#include "tools/map_on_screen.h"
#include "views/position_cursor.h"

namespace {


TEST(MapMakeE2E, TheMadeMapShowsTheReceiversPositionOnItsMark)
{
    TempDir dir;
    const std::pair<int, int> mark{380, 230};
    DrawnRaster raster = drawn_marks(600, 400, {{100, 100}, mark}, 3);
    ASSERT_TRUE(save_raster(raster, dir.file("utm.tif")));
    std::string map = dir.file("utm.pcx");
    ProgramResult made = run_tool(ROVAN_MAPMAKE_BINARY, {"-q", "--width", "600", dir.file("utm.tif"), map});
    ASSERT_EQ(made.status, 0) << made.err;
    MapInfo info;
    ASSERT_EQ(map_read_info(map, &info), 1);
    MapBits bits = read_map_bits(map);

    // The mark's centre as GDAL places it, sent as the receiver would.
    Degrees d = raster_point_degrees(raster, mark.first + 0.5, mark.second + 0.5);
    std::string lat = nmea_angle(d.latitude, 2), lon = nmea_angle(d.longitude, 3);
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    ReceiverFeed feed{&receiver, {}};
    for (int i = 0; i < 3; ++i)
        feed.lines.push_back(nmea_sentence("GPGGA,12351" + std::to_string(i) + "," + lat + ",N," + lon +
                                           ",W,1,08,0.9,545.4,M,46.9,M,,"));
    std::string shot = dir.file("map.png");
    ProgramRun run = headless_run(dir, "[files]\nMap=" + map + "\n[comm]\nCom1Device=" + receiver.device + "\n",
                                  "F3\nF9\nwait-until:lines=" + std::to_string(intake_lines(feed.lines)) + "\nscreenshot:" + shot + "\nF9\nAlt+F10\nq\n");
    run.data = &feed;
    run.whileRunning = feed_once_opened;
    ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;
    Picture picture = read_png(shot);
    ASSERT_EQ(picture.width, 640);

    // The pixel the position falls on, from the sentence's own numbers; the
    // view recentres on it (a whole byte across, half a window down).
    MapPixel p = map_to_pixel(info.calibration, nmea_to_minutes(std::stof(lat)), nmea_to_minutes(std::stof(lon)));
    ASSERT_EQ(bits.at(p.x, p.y), 1) << "the position is not on the mark";
    int originX = std::max(0, (p.x - 320) & ~7), originY = std::max(0, p.y - 167 / 2);
    EXPECT_EQ(differing(picture, bits, originX, originY, p.x - originX, p.y - originY + 11), 0);
}

}  // namespace
