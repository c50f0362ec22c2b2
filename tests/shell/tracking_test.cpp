#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/host/keys.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "shell/record/app_context.h"
#include "shell/tracking.h"
#include "support/fake_receiver.h"
#include "support/program_run.h"

namespace {
int16_t draw_nothing(AppContext*) { return 1; }
void refresh_nothing(AppContext*) {}

struct TrackingTest : ::testing::Test {
    void SetUp() override
    {
        gfx_init(1);
        key_queue_clear();
        view.draw = draw_nothing;
        view.refresh = refresh_nothing;
        ctx.views = ctx.currentView = &view;
    }
    void TearDown() override { fkey_labels_set(FkeyLabels{}); }
    std::string bar_label(int slot) const { return fkey_labels_current()[slot] ? fkey_labels_current()[slot] : ""; }
    AppContext ctx;
    View view = {};
};
}  // namespace

// A missing device starts a look for the receiver (tests/shell/receiver_finder_test.cpp);
// one that is there but cannot be used is the user's to mend.
TEST_F(TrackingTest, ADeviceThatCannotBeUsedIsReportedAndTrackingStaysStopped)
{
    TempDir dir;
    const std::string notALine = dir.file("not-a-serial-line");
    write_file(notALine, "");
    ctx.settings.com1Device = notALine;
    gfx_log_enable(true);
    gfx_log_clear();
    tracking_toggle(&ctx);
    gfx_log_enable(false);
    EXPECT_EQ(ctx.running, 0);
    EXPECT_EQ(ctx.receiver.queues, nullptr);
    EXPECT_EQ(ctx.receiver.finder, nullptr);
    EXPECT_EQ(bar_label(8), "Start");
    std::string all;
    for (const std::string& line : gfx_log()) all += line + "\n";
    EXPECT_NE(all.find("Can't open serial port"), std::string::npos);
    EXPECT_NE(all.find(notALine + ":"), std::string::npos) << all;
}

TEST_F(TrackingTest, StartAndStopKeepTheLastPositionOnlyWithATime)
{
    FakeReceiver receiver;
    ctx.settings.serialInterface = 1;   // Com2
    ctx.settings.com2Device = receiver.device;
    ctx.settings.initFile = "";
    ctx.fix.acceptedLatitude = 100;
    tracking_toggle(&ctx);
    ASSERT_EQ(ctx.running, 1);
    ASSERT_NE(ctx.receiver.queues, nullptr);
    EXPECT_EQ(ctx.fix.acceptedLatitude, 0.0f);   // the jump filter starts afresh
    EXPECT_EQ(bar_label(8), "Stop");

    ctx.fix.latitude = 2010.5f;
    ctx.fix.longitude = -9072.25f;
    ctx.decoded.astralSeen = ctx.decoded.skySetComplete = 1;
    tracking_toggle(&ctx);   // a fix time of 00:00:00: nothing received, the last location stays
    EXPECT_EQ(ctx.receiver.queues, nullptr);
    EXPECT_EQ(ctx.settings.lastLatitude, 0.0f);
    EXPECT_EQ(ctx.decoded.astralSeen, 0);
    EXPECT_EQ(ctx.decoded.skySetComplete, 0);

    tracking_toggle(&ctx);
    ctx.fix.second = 1;
    tracking_toggle(&ctx);
    EXPECT_EQ(ctx.settings.lastLatitude, 2010.5f);
    EXPECT_EQ(ctx.settings.lastLongitude, -9072.25f);
    EXPECT_EQ(bar_label(8), "Start");
}
