/*
 * Checks how the numbers of a fix become the texts on the screen. readouts_update writes the text
 * fields of the context's fix and brings its magnetic course into range, and fix_summary_text then
 * joins the readouts into one line. display_update runs the current view's refresh and draws that
 * summary if the fix is new and has a position. The fixture gives the context a view that draws
 * nothing and counts its refreshes in a global, which SetUp puts back to 0. What was drawn is read
 * from the graphics log, which has to be switched on first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/screen/screen.h"
#include "shell/readouts.h"
#include "shell/record/app_context.h"

namespace {
int refreshes = 0;
void counting_refresh(AppContext*) { ++refreshes; }
int16_t draw_nothing(AppContext*) { return 1; }

struct ReadoutFixture : ::testing::Test {
    void SetUp() override
    {
        gfx_init(1);
        view.draw = draw_nothing;
        view.refresh = counting_refresh;
        ctx.currentView = &view;
        ctx.lineHeight = 8;
        refreshes = 0;
    }
    AppContext ctx;
    View view = {};
};
}  // namespace

TEST_F(ReadoutFixture, TextsCourseWrapAndSummary)
{
    GpsFix& fix = ctx.fix;
    // Minutes of arc, north and west positive: 2010.5 / 60 is 33 degrees with 30.5 minutes left,
    // and the half minute becomes 30 seconds.
    fix.latitude = 2010.5f;        // N 33 30' 30"
    fix.longitude = -9072.25f;     // E 151 12' 15"
    fix.hour = 9;
    fix.minute = 5;
    fix.second = 7;
    // Fractions are cut, not rounded, so 12.7 shows as 12. The altitude is in metres, and 100.9 of
    // them make about 331 feet.
    fix.speed = 12.7f;
    fix.altitude = 100.9f;
    fix.trueCourse = 7;
    fix.magneticCourse = -5;
    ctx.settings.speedUnit = 0;
    ctx.settings.altitudeUnit = 0;
    readouts_update(&ctx);
    // The space after \xF8 also ends the hex escape; a digit directly behind it would be read as
    // part of the same character.
    EXPECT_STREQ(fix.latitudeText, "N 33\xF8 30' 30\"");
    EXPECT_STREQ(fix.longitudeText, "E 151\xF8 12' 15\"");
    EXPECT_STREQ(fix.timeText, "09:05:07");
    EXPECT_STREQ(fix.speedText, " 12 MPH");
    EXPECT_STREQ(fix.altitudeText, "  331 FT");
    // The course is corrected in the fix itself, not just in its text: -5 + 360 = 355.
    EXPECT_EQ(fix.magneticCourse, 355);
    EXPECT_EQ(fix_summary_text(&ctx), "N 33\xF8 30' 30\" | E 151\xF8 12' 15\" |  12 MPH |   331 FT | TC 007 | MC 355 | 09:05:07");

    // Only values outside 0 to 360 are moved. 360 stays 360 and is not turned into 0.
    const int16_t wraps[][2] = {{365, 5}, {360, 360}, {0, 0}, {-5, 355}};
    for (auto& w : wraps) {
        fix.magneticCourse = w[0];
        readouts_update(&ctx);
        EXPECT_EQ(fix.magneticCourse, w[1]) << w[0];
    }
}

TEST_F(ReadoutFixture, RefreshAlwaysRunsSummaryOnlyWithNewData)
{
    ctx.fixSummaryOn = 1;
    gfx_log_enable(true);
    gfx_log_clear();
    display_update(&ctx);   // a satellite sentence: no new data
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(gfx_log().empty());

    // A speed before any position: nothing to summarise.
    ctx.fix.newData = 1;
    display_update(&ctx);
    EXPECT_EQ(refreshes, 2);
    EXPECT_TRUE(gfx_log().empty());

    ctx.fix.hasPosition = true;
    // Set again so that this call has new data whatever the call before did with the mark. The
    // position is then the only thing that has changed.
    ctx.fix.newData = 1;
    display_update(&ctx);
    EXPECT_EQ(refreshes, 3);
    EXPECT_EQ(ctx.fix.newData, 0);
    bool summaryDrawn = false;
    // Both pieces must be in the same log line. No course was set, so the summary reads TC 000.
    for (const std::string& line : gfx_log())
        if (line.find(" 182 ") != std::string::npos && line.find("TC 000") != std::string::npos) summaryDrawn = true;
    EXPECT_TRUE(summaryDrawn);
    // The log is shared by the whole program, so it is switched off for later tests. The checks
    // above are all EXPECTs, which carry on after a failure, so this line is still reached.
    gfx_log_enable(false);
}

TEST_F(ReadoutFixture, TextsHoldEveryValueTheirFieldsCan)
{
    struct Case {
        const char* legend;
        GpsFix fix;
        // Speed units are 0 for MPH, 1 for KTS and 2 for KMH; altitude units are 0 for FT and 1
        // for MT.
        int speedUnit, altitudeUnit;
        const char* latitudeEnd;   // the latitude text ends so: nothing is cut
        const char* speed;
        const char* altitude;
        const char* time;
    };
    auto fix_of = [](float latitude, float speed, float altitude, uint8_t hour, uint8_t minute, uint8_t second) {
        GpsFix f;
        f.latitude = latitude;
        f.speed = speed;
        f.altitude = altitude;
        f.hour = hour;
        f.minute = minute;
        f.second = second;
        return f;
    };
    // The widths are minimums, so long values push the text out and are not cut. Speeds and
    // altitudes beyond a 32-bit integer stop at its limits, 2147483647 and -2147483648. A latitude
    // of 5,000,000 minutes is 83333 degrees and 20 minutes, and an hour of 100 keeps its three
    // digits.
    const Case cases[] = {
        {"six-figure feet, four-figure speed", fix_of(2010.5f, 1000.2f, 51219.0f, 23, 59, 59), 0, 0,
         "N 33\xF8 30' 30\"", "1000 MPH", "168049 FT", "23:59:59"},
        {"an hour of 100 is not midnight", fix_of(0, 0, 0, 100, 0, 0), 1, 1, "N 00\xF8 00' 00\"", "  0 KTS",
         "    0 MT", "100:00:00"},
        {"the largest numbers", fix_of(-3.0e38f, 3.0e38f, 3.0e38f, 255, 255, 255), 2, 0,
         "' 00\"", "2147483647 KMH", "2147483647 FT", "255:255:255"},
        {"the most negative numbers", fix_of(5.0e6f, -3.0e38f, -3.0e38f, 0, 0, 0), 0, 1, "N 83333\xF8 20' 00\"",
         "-2147483648 MPH", "-2147483648 MT", "00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ctx.fix = c.fix;
        ctx.logs.playbackLastTime = 0;   // no pacing against the case before
        ctx.settings.speedUnit = static_cast<int16_t>(c.speedUnit);
        ctx.settings.altitudeUnit = static_cast<int16_t>(c.altitudeUnit);
        readouts_update(&ctx);
        const std::string latitude = ctx.fix.latitudeText;
        // Compares just the end of the text. Taking the smaller length keeps the start from going
        // below zero, so a text shorter than the ending is compared whole.
        EXPECT_EQ(latitude.substr(latitude.size() - std::min(latitude.size(), std::strlen(c.latitudeEnd))), c.latitudeEnd)
            << latitude;
        EXPECT_STREQ(ctx.fix.speedText, c.speed);
        EXPECT_STREQ(ctx.fix.altitudeText, c.altitude);
        EXPECT_STREQ(ctx.fix.timeText, c.time);
        const std::string summary = fix_summary_text(&ctx);
        // The time is the last part of the summary, so finding it complete at the end shows that
        // the longer parts before it did not cut the line short.
        EXPECT_EQ(summary.substr(summary.size() - std::strlen(c.time)), c.time) << summary;
    }
}
