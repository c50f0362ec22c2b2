// The real binary, headless: saving, picking and moving to waypoints from
// the keys, the goto waypoint across a restart, the Navigate view with and
// without a goto waypoint, and route following along a drive fed through a
// pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "nav/waypoint_file.h"
#include "platform/host/host.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"
#include "support/fake_receiver.h"
#include "support/program_run.h"
#include "support/scripted_run.h"
#include "views/waypoint_dialog_parts.h"

namespace {

const char* USER_FILE =
    "-3330.5000 -15112.2500 10.0 Harbour Bridge\n"
    "-3352.0000 -15112.0000 5.0 Home\n";
const char* MASTER_FILE =
    "-3742.0000 -14458.0000 31.0 @town Bridgewater\n"
    "-3749.0000 -14458.0000 31.0 Melbourne\n";

struct WaypointRun {
    TempDir dir;
    WaypointRun(const std::string& config = "")
    {
        write_file(dir.file("user.way"), USER_FILE);
        write_file(dir.file("master.way"), MASTER_FILE);
        write_file(dir.file("rovan.cfg"), config);
    }
    ProgramResult keys(const std::string& script, const FakeReceiver* receiver = nullptr,
                       std::vector<std::string> drive = {})
    {
        // The settings as the last run left them.
        ProgramRun run = headless_run(dir, read_file(dir.file("rovan.cfg")), script, {"--clock", "2026-12-21T09:05:30"});
        run.workDir = dir.path;
        ReceiverFeed feed{receiver, std::move(drive), 20};
        if (receiver) {
            run.data = &feed;
            run.whileRunning = feed_once_opened;
        }
        return run_rovan(run);
    }
    std::string setting(const std::string& key) const
    {
        for (const std::string& line : read_lines(dir.file("rovan.cfg")))
            if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
        return "(none)";
    }
};

// A recommended-minimum sentence at a north latitude and west longitude
// (numeric form), with its checksum.
std::string rmc(const char* latitude, const char* longitude, const char* course)
{
    char body[160];
    snprintf(body, sizeof body, "GPRMC,090530,A,%s,N,%s,W,10.0,%s,211226,0.0,E", latitude, longitude, course);
    return nmea_sentence(body);
}

// Whether the rectangle of a screenshot equals the same rectangle of the
// in-process screen.
::testing::AssertionResult region_matches(const Picture& shot, int x1, int y1, int x2, int y2)
{
    if (shot.width != SCREEN_WIDTH || shot.height != SCREEN_HEIGHT)
        return ::testing::AssertionFailure() << "screenshot is " << shot.width << "x" << shot.height;
    int differ = 0, firstX = -1, firstY = -1;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (shot.at(x, y) != gfx_pixel(x, y) && differ++ == 0) firstX = x, firstY = y;
    if (differ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differ << " pixels differ, the first at " << firstX << "," << firstY;
}

// The title line as the shell draws it, on a clean in-process screen.
void draw_expected_title(const std::string& view)
{
    gfx_fill_rect(0, 0, SCREEN_WIDTH - 1, 9, COLOR_BLACK);
    gfx_color(COLOR_WHITE);
    gfx_rule_set(RULE_TEXT);
    gfx_font(FONT_SMALL);
    gfx_text(0, 1, ("ROVAN 1.7 - " + view + "  Sats: 0 ").c_str());
    std::string clock = " 12/21/26  9:05 am";
    gfx_text(638 - 8 * static_cast<int>(clock.size()), 1, clock.c_str());
    gfx_color(COLOR_BLACK);
}

// The screen while a modal box stands: captured when the box asks for a key.
std::vector<uint8_t> boxScreen;
void capture_box() { boxScreen.assign(gfx_framebuffer(), gfx_framebuffer() + SCREEN_WIDTH * SCREEN_HEIGHT); }

}  // namespace

TEST(WaypointsEndToEnd, SaveAppendsTheFixAfterGotoMovedIt)
{
    WaypointRun run;
    ProgramResult result = run.keys(
        "# Waypoints > Goto, search \"home\", take the match: the position is there\n"
        "Alt+F10\nw\ng\ntext:home\nF10\nF10\n"
        "# F8 saves it under a new name\n"
        "F8\ntext:Copy of home\nF10\n"
        "# F8 again, cancelled\n"
        "F8\ntext:Never\nEsc\n"
        "Alt+F10\nq\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_lines(run.dir.file("user.way")),
              (std::vector<std::string>{"-3330.5000 -15112.2500 10.0 Harbour Bridge", "-3352.0000 -15112.0000 5.0 Home",
                                        "-3352.0000 -15112.0000 0.0 Copy of home"}));
}

TEST(WaypointsEndToEnd, PickListsUserMatchesFirstAndTheChoiceSurvivesARestart)
{
    WaypointRun run;
    ProgramResult first = run.keys("Alt+F10\nw\np\ntext:ridge\nF10\nscreenshot:" + run.dir.file("list.png") +
                                   "\nDown\nF10\nAlt+F10\nq\n");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(run.setting("WayName"), "Bridgewater");
    EXPECT_EQ(run.setting("WayLoc"), "-3742.0000 -14458.0000 31.0");

    // The list dialog as it must look: "2 matches", the user file's match first and selected.
    gfx_init(0);
    WaypointLineList list;
    list.entries = {{"-3330.5000 -15112.2500 10.0 Harbour Bridge", 28}, {"-3742.0000 -14458.0000 31.0 @town Bridgewater", 34}};
    Dialog d;
    waypoint_list_dialog_init(&d, &list);
    dlg_open(&d, (SCREEN_WIDTH - LIST_DIALOG_W) / 2, (SCREEN_HEIGHT - LIST_DIALOG_H) / 2, "2 matches");
    EXPECT_TRUE(region_matches(read_png(run.dir.file("list.png")), d.x, d.y, d.x + d.w - 1, d.y + d.h - 1));
    dlg_close(&d);

    // After a restart the choice is the goto waypoint: F2 shows it, centred in the large font.
    ProgramResult second = run.keys("F2\nscreenshot:" + run.dir.file("nav.png") + "\nAlt+F10\nq\n");
    ASSERT_EQ(second.status, 0) << second.err;
    gfx_init(0);
    draw_expected_title("Navigate");
    gfx_font(FONT_LARGE);
    gfx_text((64 - 11) / 2 * 10, 11, "Bridgewater");
    Picture nav = read_png(run.dir.file("nav.png"));
    EXPECT_TRUE(region_matches(nav, 0, 0, SCREEN_WIDTH - 1, 22));
    EXPECT_EQ(nav.at(320, 35), 1) << "the dial";
    EXPECT_EQ(run.setting("WayName"), "Bridgewater");
}

TEST(WaypointsEndToEnd, NavigateWithoutAGotoWaypointFallsBackAndSpacePassesIt)
{
    WaypointRun run;
    ProgramResult result = run.keys("F2\nscreenshot:" + run.dir.file("box.png") + "\nEnter\nscreenshot:" +
                                    run.dir.file("back.png") + "\nSpace\nscreenshot:" + run.dir.file("space.png") +
                                    "\nAlt+F10\nq\n");
    ASSERT_EQ(result.status, 0) << result.err;

    // The message box over the cleared screen.
    gfx_init(0);
    host_set_quit_hook(capture_box);
    msg_box("Error", "Need to select a waypoint first", "Ok");
    host_set_quit_hook(nullptr);
    ASSERT_EQ(boxScreen.size(), static_cast<size_t>(SCREEN_WIDTH * SCREEN_HEIGHT));
    Picture box = read_png(run.dir.file("box.png"));
    ASSERT_EQ(box.width, SCREEN_WIDTH);
    int differ = 0;
    for (int y = 10; y < 185; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) differ += box.at(x, y) != boxScreen[static_cast<size_t>(y) * SCREEN_WIDTH + x];
    EXPECT_EQ(differ, 0);

    // Back on Location, and Space passes Navigate (and the Map view, which has
    // no map here) on to Satellites.
    gfx_init(0);
    draw_expected_title("Location");
    EXPECT_TRUE(region_matches(read_png(run.dir.file("back.png")), 0, 0, SCREEN_WIDTH - 1, 9));
    gfx_init(0);
    draw_expected_title("Satellites");
    EXPECT_TRUE(region_matches(read_png(run.dir.file("space.png")), 0, 0, SCREEN_WIDTH - 1, 9));
}

TEST(WaypointsEndToEnd, NeedlePointsUpWhenTheWaypointIsDeadAhead)
{
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    // Heading due north, the goto waypoint ten miles due north.
    WaypointRun run("[main]\nWayName=Ahead\nWayLoc=3710.0000 12200.0000 0.0\n[comm]\nCom1Device=" + receiver.device + "\n");
    std::vector<std::string> drive(3, rmc("3700.0000", "12200.0000", "0.0"));
    ProgramResult result =
        run.keys("F2\nF9\nwait-until:lines=" + std::to_string(intake_lines(drive)) + "\nscreenshot:" + run.dir.file("nav.png") + "\nF9\nAlt+F10\nq\n", &receiver, drive);
    ASSERT_EQ(result.status, 0) << result.err;
    Picture nav = read_png(run.dir.file("nav.png"));
    ASSERT_EQ(nav.width, SCREEN_WIDTH);
    // Due north comes out a hair below 360 degrees in floats, so the tip may
    // lean one pixel left.
    for (int y = 40; y < 100; ++y) EXPECT_TRUE(nav.at(320, y) || nav.at(319, y)) << "needle at y " << y;
    for (int y = 101; y < 155; ++y)
        for (int x = 300; x <= 340; ++x) EXPECT_EQ(nav.at(x, y), 0) << "nothing below the centre at " << x << "," << y;
    for (int x = 280; x < 360; ++x) {
        if (x >= 318 && x <= 321) continue;
        EXPECT_EQ(nav.at(x, 60), 0) << "nothing beside the needle at x " << x;
    }
}

TEST(WaypointsEndToEnd, ArrivalsAdvanceAlongTheRouteUntilItsEnd)
{
    // P, Q and R ten and five nautical miles apart, due north.
    const char* route =
        "3700.0000 12200.0000 0.0 P\n"
        "3710.0000 12200.0000 0.0 Q\n"
        "3715.0000 12200.0000 0.0 R\n";
    struct Case {
        const char* legend;
        std::vector<const char*> latitudes;
        const char* name;
        const char* location;
    } cases[] = {
        {"between P and Q: P is not reached", {"3705.0000"}, "P", "3700.0000 12200.0000 0.0"},
        {"at P the goto waypoint becomes Q", {"3705.0000", "3700.0000", "3705.0000"}, "Q", "3710.0000 12200.0000 0.0"},
        {"P, Q, R: following ends at R and P is not taken again",
         {"3700.0000", "3705.0000", "3710.0000", "3712.0000", "3715.0000", "3700.0000"}, "R",
         "3715.0000 12200.0000 0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        FakeReceiver receiver;
        ASSERT_FALSE(receiver.device.empty());
        WaypointRun run("[main]\nWayName=P\nWayLoc=3700.0000 12200.0000 0.0\n[comm]\nCom1Device=" + receiver.device + "\n");
        write_file(run.dir.file("list.way"), route);
        std::vector<std::string> drive;
        for (const char* latitude : c.latitudes) drive.push_back(rmc(latitude, "12200.0000", "0.0"));
        ProgramResult result = run.keys("F9\nwait-until:lines=" + std::to_string(intake_lines(drive)) + "\nF9\nAlt+F10\nq\n", &receiver, drive);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(run.setting("WayName"), c.name);
        EXPECT_EQ(run.setting("WayLoc"), c.location);
    }
}
