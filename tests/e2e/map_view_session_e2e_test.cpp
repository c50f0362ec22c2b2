// The Map view in the real binary over a session: settings changed while it
// shows, leaving it and coming back with tracking on and after Stop, a long
// info line, and the row index it builds for a map that has none.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "map/pcx_fixture.h"
#include "map/pcx_map.h"
#include "support/fake_receiver.h"
#include "support/scripted_run.h"

namespace {

constexpr int WINDOW_Y = 11, WINDOW_HEIGHT = 167;

int blank(int, int) { return 0; }

// Pixels of the map window that differ from the map shown from (originX,
// originY), leaving out the marker's 16 x 16 cell at (cellX, cellY).
int differing(const Picture& shot, const PixelPattern& map, int originX, int originY, int invert, int cellX,
              int cellY)
{
    if (shot.width != 640) return -1;
    int wrong = 0;
    for (int y = WINDOW_Y; y < WINDOW_Y + WINDOW_HEIGHT; ++y)
        for (int x = 0; x < 640; ++x) {
            if (x >= cellX && x < cellX + 16 && y >= cellY && y < cellY + 16) continue;
            wrong += shot.at(x, y) != (map(originX + x, originY + y - WINDOW_Y) ^ invert);
        }
    return wrong;
}

TEST(MapViewSessionE2E, AMapAndInvertChangedInSettingsShowAtOnce)
{
    TempDir dir;
    std::string first = dir.file("first.pcx"), second = dir.file("second.pcx");
    ASSERT_TRUE(write_area_map(first));
    write_file(first, bytes_text(pcx_file(1280, 400, blank)));
    ASSERT_EQ(map_write_calibration(first, AREA_CALIBRATION), 1);
    ASSERT_TRUE(write_area_map(second));
    std::string changed = dir.file("changed.png"), inverted = dir.file("inverted.png");
    // Files: the third field is the PCX map. Map: the fourth stop is Invert.
    ProgramResult result =
        run_scripted(dir, "[files]\nMap=" + first + "\n",
                     "F3\nAlt+F10\ns\nf\nTab\nTab\ntext:" + second + "\nF10\nscreenshot:" + changed +
                         "\nAlt+F10\ns\nm\nTab\nTab\nTab\nSpace\nF10\nscreenshot:" + inverted + "\nAlt+F10\nq\n");
    ASSERT_EQ(result.status, 0) << result.err;
    // No fix yet: the map's top-left pixel, the marker's cell in the window's corner.
    EXPECT_EQ(differing(read_png(changed), map_pattern, 0, 0, 0, 0, WINDOW_Y), 0);
    EXPECT_EQ(differing(read_png(inverted), map_pattern, 0, 0, 1, 0, WINDOW_Y), 0);
}

TEST(MapViewSessionE2E, ComingBackWhileTrackingAndAfterStopShowsThePositionWithItsTrailMark)
{
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    std::string map = dir.file("area.pcx");
    ASSERT_TRUE(write_area_map(map));
    std::string tracking = dir.file("tracking.png"), stopped = dir.file("stopped.png");
    // N 45 25, W 122 25: map pixel (400, 200).
    ReceiverFeed feed{&receiver, {}};
    for (int i = 0; i < 3; ++i)
        feed.lines.push_back(
            nmea_sentence("GPGGA,12351" + std::to_string(i) + ",4525.0000,N,12225.0000,W,1,08,0.9,545.4,M,46.9,M,,"));
    ProgramRun run = headless_run(
        dir, "[misc]\nNumTrails=20\n[files]\nMap=" + map + "\n[comm]\nCom1Device=" + receiver.device + "\n",
        "F3\nF9\nwait-until:lines=" + std::to_string(intake_lines(feed.lines)) + "\nF1\nF3\nscreenshot:" + tracking +
            "\nF9\nF1\nF3\nscreenshot:" + stopped + "\nAlt+F10\nq\n");
    run.data = &feed;
    run.whileRunning = feed_once_opened;
    ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;

    // Recentred on the position at screen (320, 94), map (80, 117) at the
    // window's top-left. The marker's centre pixel is transparent: it shows
    // the trail's mark, drawn once by exclusive-or over the map.
    for (const std::string& shot : {tracking, stopped}) {
        SCOPED_TRACE(shot);
        Picture picture = read_png(shot);
        EXPECT_EQ(differing(picture, map_pattern, 80, 117, 0, 313, 87), 0);
        ASSERT_EQ(picture.width, 640);
        EXPECT_EQ(picture.at(320, 94), map_pattern(400, 200) ^ 1);
    }
}

TEST(MapViewSessionE2E, AnInfoLineLongerThanTheScreenStartsAtItsLeftEdge)
{
    TempDir dir;
    std::string map = dir.file("area.pcx");
    ASSERT_TRUE(write_area_map(map));
    std::string shot = dir.file("map.png");
    // A name of 45 characters and a waypoint across the world make a line
    // of more than 80 characters; Move (F6) shows it from the cursor.
    ProgramResult result = run_scripted(
        dir, "[main]\nWayLoc=-4500.0000 -5700.0000 0\nWayName=" + std::string(45, 'W') + "\n[files]\nMap=" + map + "\n",
        "F3\nF6\nscreenshot:" + shot + "\nEsc\nAlt+F10\nq\n");
    ASSERT_EQ(result.status, 0) << result.err;
    Picture picture = read_png(shot);
    ASSERT_EQ(picture.width, 640);
    // The first W's cell (8 x 8 from y 11) holds ink, and so does the last column's.
    auto ink = [&](int x0) {
        int n = 0;
        for (int y = 11; y < 19; ++y)
            for (int x = x0; x < x0 + 8; ++x) n += picture.at(x, y);
        return n;
    };
    EXPECT_GT(ink(0), 0);
    EXPECT_GT(ink(8), 0);
}

TEST(MapViewSessionE2E, OpeningACalibratedMapWithoutAnIndexBuildsOne)
{
    TempDir dir;
    std::string map = dir.file("area.pcx");
    ASSERT_TRUE(write_area_map(map));
    ProgramResult result = run_scripted(dir, "[files]\nMap=" + map + "\n", "F3\nAlt+F10\nq\n");
    ASSERT_EQ(result.status, 0) << result.err;
    std::string index = read_file(dir.file("area.ind"));
    ASSERT_EQ(index.size(), 4u * 400);
    EXPECT_EQ(index.substr(0, 4), std::string("\x80\0\0\0", 4));
}

}  // namespace
