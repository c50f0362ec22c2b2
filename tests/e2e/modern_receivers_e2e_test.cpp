// What the screen shows of what today's receivers send: a GSA of mode 1
// (no fix), satellites searched for (no elevation, no azimuth), a date from
// ZDA alone, a receiver starting its lines with "$$", an IN talker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen/screen.h"
#include "support/fake_receiver.h"
#include "support/scripted_run.h"
#include "support/screen_check.h"

namespace {

// The program run headless on a fake receiver sending `lines` once tracking
// starts, `view` being the keys that choose the view; a screenshot once
// every line was taken.
struct Shown {
    ProgramResult result;
    Picture shot;
};

Shown run_on(const std::vector<std::string>& bodies, const std::string& view,
             const std::vector<std::string>& more = {})
{
    std::vector<std::string> lines;
    for (const std::string& body : bodies) lines.push_back(body[0] == '$' ? body : nmea_sentence(body));
    FakeReceiver receiver;
    EXPECT_FALSE(receiver.device.empty());
    TempDir dir;
    const std::string shotPath = dir.file("shot.png");
    ProgramRun run = headless_run(dir, "[main]\nTimezoneMin=0\n[comm]\nCom1Device=" + receiver.device + "\n",
                                  view + "F9\nwait-until:lines=" + std::to_string(intake_lines(lines)) +
                                      "\nscreenshot:" + shotPath + "\nF9\nAlt+F10\nq\n",
                                  more);
    ReceiverFeed feed{&receiver, lines, 20};
    run.data = &feed;
    run.whileRunning = feed_once_opened;
    Shown shown;
    shown.result = run_rovan(run);
    shown.shot = read_png(shotPath);
    return shown;
}

const char* const SATELLITES = "F4\n";
const char* const TIME = "Alt+F10\nd\nt\n";

}  // namespace

TEST(ModernReceiversE2E, ModeOneGsaShowsNoFixAndNothingUsed)
{
    const Shown shown = run_on({"GPGSV,1,1,03,07,10,329,38,08,13,286,38,10,61,297,38,0", "GPGSA,A,3,07,08,,,,,,,,,,,2.5,1.3,2.1",
                                "GPGSA,A,1,,,,,,,,,,,,,,,"},
                               SATELLITES);
    ASSERT_EQ(shown.result.status, 0) << shown.result.err;
    ASSERT_EQ(shown.shot.width, SCREEN_WIDTH);
    EXPECT_EQ(text_difference(shown.shot, 0, 63, FONT_LARGE, COLOR_BLACK, " Fix: None"), 0);
    EXPECT_EQ(text_difference(shown.shot, 0, 76, FONT_LARGE, COLOR_BLACK, "PDOP:    --"), 0);
    // The three satellites of the signal-0 set have their channels, none used.
    const char* const numbers[] = {"07", "08", "10"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(text_difference(shown.shot, 330 + 24 * i, 119, FONT_SMALL, COLOR_BLACK, numbers[i]), 0) << numbers[i];
}

TEST(ModernReceiversE2E, SearchedForSatellitesHaveChannelsButNoPlace)
{
    const Shown plain = run_on({"GPGSV,1,1,02,07,10,329,38,10,61,297,38"}, SATELLITES);
    const Shown searching =
        run_on({"GPGSV,2,1,04,07,10,329,38,21,,,42,10,61,297,38,28,,,52", "GPGSV,2,2,04,,,,"}, SATELLITES);
    ASSERT_EQ(plain.shot.width, SCREEN_WIDTH);
    ASSERT_EQ(searching.shot.width, SCREEN_WIDTH);
    // The plot, left of the channels, is the same pixel for pixel.
    int differing = 0;
    for (int y = 12; y < 165; ++y)
        for (int x = 140; x < 325; ++x) differing += plain.shot.at(x, y) != searching.shot.at(x, y);
    EXPECT_EQ(differing, 0);
    // The searched-for satellites have their channel cells, after the others in arrival order.
    const char* const numbers[] = {"07", "21", "10", "28"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(text_difference(searching.shot, 330 + 24 * i, 119, FONT_SMALL, COLOR_BLACK, numbers[i]), 0)
            << numbers[i];
}

TEST(ModernReceiversE2E, ZdaDatesAReceiverWithoutRmc)
{
    const Shown shown = run_on({"GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
                                "GPZDA,123519.00,04,07,2002,00,00",
                                "GPGGA,123520.997,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"},
                               TIME);
    ASSERT_EQ(shown.result.status, 0) << shown.result.err;
    ASSERT_EQ(shown.shot.width, SCREEN_WIDTH);
    // The Time view's GPS line, cell (8, 3): the date, and the second the
    // milliseconds are in.
    gfx_font(FONT_NUMBERS);
    const int cellWidth = gfx_text_width(" "), cellHeight = gfx_font_height() + 5;
    EXPECT_EQ(text_difference(shown.shot, 8 * cellWidth, 3 * cellHeight + 11, FONT_NUMBERS, COLOR_BLACK,
                              "Thu Jul  4 12:35:20 2002"),
              0);
}

TEST(ModernReceiversE2E, DoubleDollarAndAnyTalkerGivePositions)
{
    const Shown shown = run_on({"GPVTG,054.7,T,034.4,M,005.5,N,010.2,K",
                                "$" + nmea_sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
                                nmea_sentence("INGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,")},
                               "", {"--print-summary"});
    ASSERT_EQ(shown.result.status, 0) << shown.result.err;
    // No line for the VTG that came before any position; one for each position.
    const std::vector<std::string> lines = text_lines(shown.result.out);
    ASSERT_EQ(lines.size(), 2u) << shown.result.out;
    EXPECT_NE(lines[0].find("N 48° 07' 02\" | E 011° 31' 00\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("12:35:19"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("12:35:20"), std::string::npos) << lines[1];
}
