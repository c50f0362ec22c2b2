// A map set made by rovan-mapmake from an OpenStreetMap extract, shown by
// the real binary with a receiver on a pseudo-terminal at a town drawn on
// it: the marker stands on the town's symbol, the screen is the chart as
// made, and '-' and '+' move to the less and the more detailed map of the
// set and back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "map/map_projection.h"
#include "map/pcx_file.h"
#include "nav/coordinates.h"
#include "support/fake_receiver.h"
#include "support/scripted_run.h"
#include "support/tool_run.h"
#include "tools/chart_fixture.h"
#include "tools/map_on_screen.h"
#include "views/position_cursor.h"

namespace {

// True when the window shows the map (whatever part of it) with the
// marker on the pixel of the position.
bool shows_map_with_marker(const Picture& shot, const MapBits& map, MapPixel p)
{
    // The marker is in the window: the origin is at most a window before it.
    for (int oy = std::max(0, p.y - MAP_WINDOW_HEIGHT); oy <= p.y; ++oy)
        for (int ox = std::max(0, (p.x - 640) & ~7); ox <= p.x; ox += 8)
            if (differing(shot, map, ox, oy, p.x - ox, p.y - oy + MAP_WINDOW_Y, 0) == 0) return true;
    return false;
}

TEST(ChartE2E, TheMarkerStandsOnTheTownAndPlusAndMinusMoveThroughTheSet)
{
    TempDir dir;
    write_file(dir.file("coast.osm"), osm_xml());
    const std::string folder = dir.file("maps");
    ProgramResult made = run_tool(ROVAN_MAPMAKE_BINARY, {"-q", "--set", folder, "--width", "2391", dir.file("coast.osm")});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string detail = folder + "/coast-1.pcx", less = folder + "/coast-2.pcx";
    MapInfo detailInfo, lessInfo;
    ASSERT_EQ(map_read_info(detail, &detailInfo), 1);
    ASSERT_EQ(map_read_info(less, &lessInfo), 1);
    MapBits detailBits = read_map_bits(detail), lessBits = read_map_bits(less);

    // Nin, a town: sent as the receiver would.
    const LonLat nin{15.262, 44.135};
    std::string lat = nmea_angle(nin.lat, 2), lon = nmea_angle(nin.lon, 3);
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    ReceiverFeed feed{&receiver, {}};
    for (int i = 0; i < 3; ++i)
        feed.lines.push_back(nmea_sentence("GPGGA,12351" + std::to_string(i) + "," + lat + ",N," + lon +
                                           ",E,1,08,0.9,545.4,M,46.9,M,,"));
    const std::string first = dir.file("detail.png"), second = dir.file("less.png"), third = dir.file("back.png");
    ProgramRun run = headless_run(dir, "[files]\nMap=" + detail + "\n[comm]\nCom1Device=" + receiver.device + "\n",
                                  "F3\nF9\nwait-until:lines=" + std::to_string(intake_lines(feed.lines)) +
                                      "\nscreenshot:" + first + "\n-\nscreenshot:" + second + "\n+\nscreenshot:" +
                                      third + "\nF9\nAlt+F10\nq\n");
    run.data = &feed;
    run.whileRunning = feed_once_opened;
    ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;

    // The pixel the position falls on, from the sentence's own numbers: the
    // town's symbol is there, and the view recentres on it.
    const float latMinutes = nmea_to_minutes(std::stof(lat)), lonMinutes = -nmea_to_minutes(std::stof(lon));
    MapPixel p = map_to_pixel(detailInfo.calibration, latMinutes, lonMinutes);
    ASSERT_EQ(detailBits.at(p.x, p.y), 1) << "the position is not on the town's symbol";
    Picture shot = read_png(first);
    ASSERT_EQ(shot.width, 640);
    int originX = std::max(0, (p.x - 320) & ~7), originY = std::max(0, p.y - MAP_WINDOW_HEIGHT / 2);
    EXPECT_EQ(differing(shot, detailBits, originX, originY, p.x - originX, p.y - originY + MAP_WINDOW_Y), 0);

    // '-': the map of the set with fewer pixels a minute, the marker on the
    // same place (which the detailed map's screen is not); '+': the
    // detailed one again.
    const MapPixel q = map_to_pixel(lessInfo.calibration, latMinutes, lonMinutes);
    EXPECT_FALSE(shows_map_with_marker(shot, lessBits, q));
    EXPECT_TRUE(shows_map_with_marker(read_png(second), lessBits, q));
    EXPECT_TRUE(shows_map_with_marker(read_png(third), detailBits, p));
}

}  // namespace
