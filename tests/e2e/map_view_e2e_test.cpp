// The Map view in the real binary: a calibrated map in a folder named by
// the configuration, one position from a receiver on a pseudo-terminal,
// and the screen as shown, marker included.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "map/map_types.h"
#include "map/pcx_fixture.h"
#include "map/pcx_map.h"
#include "support/fake_receiver.h"
#include "support/program_run.h"
#include "support/scripted_run.h"
#include "views/position_cursor.h"

namespace {

TEST(MapViewE2E, PositionIsShownOnTheMapWithTheMarker)
{
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    std::string map = dir.file("area.pcx");
    ASSERT_TRUE(write_area_map(map));
    std::string shot = dir.file("map.png");
    // N 45 25, W 122 25: map pixel (400, 200).
    ReceiverFeed feed{&receiver, {}};
    for (int i = 0; i < 3; ++i)
        feed.lines.push_back(nmea_sentence("GPGGA,12351" + std::to_string(i) + ",4525.0000,N,12225.0000,W,1,08,0.9,545.4,M,46.9,M,,"));
    ProgramRun run = headless_run(dir, "[files]\nMap=" + map + "\n[comm]\nCom1Device=" + receiver.device + "\n",
                                  "F3\nF9\nwait-until:lines=" + std::to_string(intake_lines(feed.lines)) + "\nscreenshot:" + shot + "\nF9\nAlt+F10\nq\n");
    run.data = &feed;
    run.whileRunning = feed_once_opened;
    ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;

    Picture picture = read_png(shot);
    ASSERT_EQ(picture.width, 640);
    // Recentred on the position: map (80, 117) at the window's top-left
    // (0, 11), so the position is at screen (320, 94).
    const int originX = 80, originY = 117, windowY = 11, windowHeight = 167;
    const int cellX = 313, cellY = 87;
    CursorShape marker = cursor_builtin_shape();
    int wrong = 0;
    for (int y = windowY; y < windowY + windowHeight; ++y)
        for (int x = 0; x < 640; ++x) {
            int want = map_pattern(originX + x, originY + y - windowY);
            int col = x - cellX, row = y - cellY;
            if (col >= 0 && col < 16 && row >= 0 && row < 16) {
                uint16_t bit = static_cast<uint16_t>(0x8000 >> col);
                if (!(marker.screenMask[row] & bit)) want = 0;
                if (marker.cursorMask[row] & bit) want ^= 1;
            }
            wrong += picture.at(x, y) != want;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(picture.at(320, 94), map_pattern(400, 200));   // the centre shows the map
}

}  // namespace
