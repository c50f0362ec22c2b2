// A message box over the Map view in the real binary: the position marker
// (the graphics cursor) is not drawn over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "map/map_types.h"
#include "map/pcx_fixture.h"
#include "map/pcx_map.h"
#include "platform/host/host.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"
#include "support/fake_receiver.h"
#include "support/scripted_run.h"

namespace {

// The screen while a box stands: captured when the box asks for a key.
std::vector<uint8_t> boxScreen;
void capture_box() { boxScreen = gfx_composited(); }

}  // namespace

TEST(MessageBoxE2E, TheMapMarkerIsNotDrawnOverAMessageBox)
{
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    std::string map = dir.file("area.pcx");
    ASSERT_TRUE(write_area_map(map));
    // The user file lies in a folder that does not exist, so saving a waypoint fails.
    const std::string userFile = dir.file("missing/user.way");
    // On the Map view with the marker at the position, F8 and F10 try to save it.
    const std::string shot = dir.file("box.png");
    // N 45 25, W 122 25: the marker stands in the middle of the screen, where the box comes.
    ReceiverFeed feed{&receiver, {}};
    for (int i = 0; i < 3; ++i)
        feed.lines.push_back(nmea_sentence("GPGGA,12351" + std::to_string(i) + ",4525.0000,N,12225.0000,W,1,08,0.9,545.4,M,46.9,M,,"));
    ProgramRun run = headless_run(dir, "[files]\nMap=" + map + "\nUserWaypoints=" + userFile + "\n[comm]\nCom1Device=" +
                                          receiver.device + "\n",
                                  "F3\nF9\nwait-until:lines=" + std::to_string(intake_lines(feed.lines)) + "\nF8\nF10\nscreenshot:" + shot + "\nEnter\nF9\nAlt+F10\nq\n");
    run.data = &feed;
    run.whileRunning = feed_once_opened;
    ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;

    // The box as it must look, drawn here on a white screen: its frame is
    // the outermost black, so its rectangle is that of the black pixels.
    gfx_init(0);
    host_set_quit_hook(capture_box);
    msg_box("Error", ("Can't save the waypoint|" + userFile + ": No such file or directory").c_str(), "Ok");
    host_set_quit_hook(nullptr);
    ASSERT_EQ(boxScreen.size(), static_cast<size_t>(SCREEN_WIDTH * SCREEN_HEIGHT));
    int x1 = SCREEN_WIDTH, y1 = SCREEN_HEIGHT, x2 = -1, y2 = -1;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (boxScreen[static_cast<size_t>(y) * SCREEN_WIDTH + x]) {
                x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
            }
    ASSERT_TRUE(x1 < 320 && x2 > 320 && y1 < 94 && y2 > 94) << "the box covers the marker's place";

    Picture box = read_png(shot);
    ASSERT_EQ(box.width, SCREEN_WIDTH);
    int differ = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) differ += box.at(x, y) != boxScreen[static_cast<size_t>(y) * SCREEN_WIDTH + x];
    EXPECT_EQ(differ, 0);
}
