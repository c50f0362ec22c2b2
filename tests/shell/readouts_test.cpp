#include <gtest/gtest.h>

#include <cstring>

#include "platform/screen.h"
#include "shell/app_context.h"
#include "shell/readouts.h"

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
    fix.latitude = 2010.5f;        // N 33 30' 30"
    fix.longitude = -9072.25f;     // E 151 12' 15"
    fix.hour = 9;
    fix.minute = 5;
    fix.second = 7;
    fix.speed = 12.7f;
    fix.altitude = 100.9f;
    fix.trueCourse = 7;
    fix.magneticCourse = -5;
    ctx.settings.speedUnit = 0;
    ctx.settings.altitudeUnit = 0;
    readouts_update(&ctx);
    EXPECT_STREQ(fix.latitudeText, "N 33\xF8 30' 30\"");
    EXPECT_STREQ(fix.longitudeText, "E 151\xF8 12' 15\"");
    EXPECT_STREQ(fix.timeText, "09:05:07");
    EXPECT_STREQ(fix.speedText, " 12 MPH");
    EXPECT_STREQ(fix.altitudeText, "  331 FT");
    EXPECT_EQ(fix.magneticCourse, 355);
    EXPECT_EQ(fix_summary_text(&ctx), "N 33\xF8 30' 30\" | E 151\xF8 12' 15\" |  12 MPH |   331 FT | TC 007 | MC 355 | 09:05:07");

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

    ctx.fix.newData = 1;
    display_update(&ctx);
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(ctx.fix.newData, 0);
    bool summaryDrawn = false;
    for (const std::string& line : gfx_log())
        if (line.find(" 182 ") != std::string::npos && line.find("TC 000") != std::string::npos) summaryDrawn = true;
    EXPECT_TRUE(summaryDrawn);
    gfx_log_enable(false);
}
