// The real binary, headless, fed by a pseudo-terminal: a receiver that sends
// no magnetic variation gets the World Magnetic Model's at its place and
// date (checked against NOAA's published declinations there), marked as
// computed on the Location view; the magnetic course of the fix summary
// line follows it. A receiver's own variation wins, and outside the model's
// years the variation is unknown and the Location view says why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "support/fake_receiver.h"
#include "support/held_start.h"
#include "support/scripted_run.h"
#include "support/screen_check.h"

namespace {
// The Location view's variation cell, (32, 8) of its numbers grid.
int variation_difference(const Picture& shot, const std::string& text)
{
    gfx_font(FONT_NUMBERS);
    const int cellWidth = gfx_text_width(" "), cellHeight = gfx_font_height() + 5;
    return text_difference(shot, 32 * cellWidth, 8 * cellHeight + 11, FONT_NUMBERS, COLOR_BLACK, text);
}

// The small line beneath the readouts.
int note_difference(const Picture& shot, const std::string& text)
{
    return text_difference(shot, 0, 163, FONT_SMALL, COLOR_BLACK, text);
}
}  // namespace

TEST(ModelVariationE2E, MagneticCourseAndLocationViewFollowTheModelWhereTheReceiverSendsNone)
{
    struct Case {
        const char* legend;
        std::string sentences;
        const char* summary;     // "TC ttt | MC mmm"
        const char* variation;   // the Location view's cell
        const char* note;        // the line beneath, its start
    } cases[] = {
        // NOAA: 80 N 0 E at 2025.0, declination 1.28 E; 90.5 - 1.28 = 89.22.
        {"80 N 0 E, RMC without variation",
         nmea_sentence("GPRMC,120000,A,8000.0000,N,00000.0000,E,10.0,90.5,010125,,"), "TC 090 | MC 089", " 1.3 E*",
         "* Mag Var computed by the World Magnetic Model"},
        // NOAA: 80 S 240 E (120 W) at 2025.0, 68.78 E; 200.5 - 68.78 = 131.72.
        {"80 S 120 W, RMC without variation",
         nmea_sentence("GPRMC,120000,A,8000.0000,S,12000.0000,W,10.0,200.5,010125,,"), "TC 200 | MC 131",
         "68.8 E*", "* Mag Var computed by the World Magnetic Model"},
        // The same place by a VTG without its magnetic course, after a
        // position from a GGA that has no date: the RMC's date comes first.
        {"80 S 120 W, VTG without magnetic course",
         nmea_sentence("GPRMC,120000,A,8000.0000,S,12000.0000,W,10.0,,010125,,") +
             nmea_sentence("GPVTG,200.5,T,,M,10.0,N,18.5,K"),
         "TC 200 | MC 131", "68.8 E*", "* Mag Var computed by the World Magnetic Model"},
        // The receiver's own variation wins: 90.5 + 3.1.
        {"receiver's own variation",
         nmea_sentence("GPRMC,120000,A,8000.0000,N,00000.0000,E,10.0,90.5,010125,3.1,W"), "TC 090 | MC 093",
         " 3.1 W ", ""},
        // ... and so does a VTG's (magnetic minus true).
        {"receiver's own variation by VTG",
         nmea_sentence("GPRMC,120000,A,8000.0000,N,00000.0000,E,10.0,90.5,010125,,") +
             nmea_sentence("GPVTG,90.5,T,95.5,M,10.0,N,18.5,K"),
         "TC 090 | MC 095", " 5.0 W ", ""},
        // 2024 is before the model's years.
        {"outside the model's years",
         nmea_sentence("GPRMC,120000,A,8000.0000,N,00000.0000,E,10.0,90.5,010124,,"), "TC 090 | MC 090", "Unknown",
         "Mag Var unknown: none sent, and the World Magnetic Model holds 2025-2030 only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        FakeReceiver receiver;
        ASSERT_FALSE(receiver.device.empty());
        TempDir dir;
        HeldFeed feed{&receiver, c.sentences};
        feed.doneFile = dir.file("held.done");
        const std::string shot = dir.file("location.png");
        ProgramRun run = headless_run(dir, "[main]\nFlags=0\n[files]\nInit=" + held_init_file(dir) +
                                              "\n[comm]\nCom1Device=" + receiver.device + "\n",
                                      "F1\nF9\nwait-until:lines=" + std::to_string(intake_lines(feed.text)) +
                                          "\nscreenshot:" + shot + "\n" + held_drained(feed.doneFile) +
                                          "F9\nAlt+F10\nq\n",
                                      {"--print-summary"});
        run.data = &feed;
        run.whileRunning = feed_while_held_in_start;
        ProgramResult result = run_rovan(run);
        ASSERT_EQ(result.status, 0) << result.err;
        ASSERT_TRUE(feed.held);
        EXPECT_NE(result.out.find(std::string(c.summary) + " | 12:00:00"), std::string::npos) << result.out;
        if (const char* keep = getenv("ROVAN_TEST_DUMP")) write_file(std::string(keep) + "/variation.png", read_file(shot));
        const Picture picture = read_png(shot);
        ASSERT_EQ(picture.width, SCREEN_WIDTH);
        EXPECT_EQ(variation_difference(picture, c.variation), 0) << "\"" << c.variation << "\"";
        EXPECT_EQ(note_difference(picture, c.note), 0) << "\"" << c.note << "\"";
    }
}
