// The alarm on the status line, with the clock in the test's hands: inverted
// on even seconds and plain on odd ones, drawn over whatever the line held,
// and the line as it was once acknowledged.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/host.h"
#include "platform/screen/screen.h"
#include "shell/alarms.h"
#include "shell/readouts.h"
#include "shell/record/app_context.h"

namespace {
time_t now = 0;
time_t test_clock() { return now; }

struct AlarmLine : ::testing::Test {
    void SetUp() override
    {
        gfx_init(1);
        host_clock_inject(test_clock, nullptr);
        ctx.lineHeight = 8;
        ctx.charWidth = 8;
    }
    void TearDown() override { host_clock_inject(nullptr, nullptr); }
    // The share of black pixels in the status line's band.
    double band_black() const
    {
        int black = 0;
        for (int y = 182; y < 190; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x) black += gfx_pixel(x, y);
        return black / (8.0 * SCREEN_WIDTH);
    }
    std::vector<uint8_t> band() const { return gfx_get_image(0, 182, SCREEN_WIDTH - 1, 189); }
    AppContext ctx;
};
}  // namespace

TEST_F(AlarmLine, FlashesInvertedAndGivesTheLineBackWhenAcknowledged)
{
    status_line_draw(&ctx, "N 44 07' 00\" | E 15 12' 00\"");
    const std::vector<uint8_t> before = band();
    AlarmState& anchor = ctx.watch.alarms.alarms[static_cast<int>(AlarmKind::Anchor)];
    anchor.sounding = true;
    anchor.figure = 63;
    ctx.watch.lastWent = static_cast<int>(AlarmKind::Anchor);

    now = 1000;
    watch_tend(&ctx);
    EXPECT_GT(band_black(), 0.6) << "inverted on an even second";
    now = 1001;
    watch_tend(&ctx);
    const double plain = band_black();
    EXPECT_GT(plain, 0.05);
    EXPECT_LT(plain, 0.4) << "plain on an odd second";

    EXPECT_TRUE(watch_acknowledge(&ctx));
    EXPECT_EQ(band(), before);
    EXPECT_FALSE(watch_acknowledge(&ctx)) << "nothing sounds any more";
    now = 1002;
    watch_tend(&ctx);
    EXPECT_EQ(band(), before);
}
