#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/keys.h"
#include "platform/host/memory.h"
#include "platform/screen/screen.h"
#include "receiver/reception.h"
#include "shell/record/app_context.h"
#include "views/views_register.h"

namespace {
// Drawn texts as "y text".
std::vector<std::string> drawn()
{
    std::vector<std::string> out;
    for (const std::string& line : gfx_log()) {
        int x, y, n = 0;
        if (sscanf(line.c_str(), "text %d %d %*s c%*d r%*d%n", &x, &y, &n) == 2 && n > 0)
            out.push_back(std::to_string(y) + " " + line.substr(static_cast<size_t>(n) + 1));
    }
    return out;
}

struct ViewFixture : ::testing::Test {
    void SetUp() override
    {
        gfx_init(1);
        ctx.lineHeight = 8;
        ctx.currentView = &view;   // as the shell has it while it calls the view
        gfx_log_enable(true);
        gfx_log_clear();
    }
    void TearDown() override
    {
        gfx_log_enable(false);
        host_clock_inject(nullptr, nullptr);
        mem_free(view.privateData);
    }
    AppContext ctx;
    View view = {};
};
}  // namespace

TEST_F(ViewFixture, MonitorScrollsAfterTwentyLinesAndShowsSentTextAfterTheNextLine)
{
    EXPECT_EQ(monitor_view_register(&ctx, &view), VIEW_NO_CYCLE);
    ASSERT_EQ(view.draw(&ctx), 1);
    for (int i = 1; i <= 21; ++i) {
        snprintf(ctx.line.buffer, sizeof ctx.line.buffer, "line %d", i);
        view.refresh(&ctx);
    }
    std::vector<std::string> t = drawn();
    ASSERT_EQ(t.size(), 21u);
    EXPECT_EQ(t[0], "12 line 1");
    EXPECT_EQ(t[19], "164 line 20");
    EXPECT_EQ(t[20], "164 line 21");   // after one scroll, on the bottom line
    bool scrolled = false;
    for (const std::string& line : gfx_log()) scrolled |= line == "scroll 2 8 0 0 12 639 172";
    EXPECT_TRUE(scrolled);

    // Two sentences sent before the next received line: only the second shows.
    view.draw(&ctx);
    gfx_log_clear();
    receiver_note_sent(&ctx.receiverNotes, "$IIGPQ,ASTRAL*73\r\n");
    receiver_note_sent(&ctx.receiverNotes, "$PRWIINIT,V*00\r\n");
    strcpy(ctx.line.buffer, "ASTRAL");
    view.refresh(&ctx);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"12 ASTRAL", "20 $PRWIINIT,V*00\r\n"}));
}

namespace {
time_t fixedNow = 0;
time_t fixed_clock() { return fixedNow; }
}  // namespace

TEST_F(ViewFixture, TimeViewShowsTheReceiversLocalTime)
{
    EXPECT_EQ(time_view_register(&ctx, &view), VIEW_NO_FKEY);
    fixedNow = 1766341800;   // a fixed system time, so the "System" line is stable
    host_clock_inject(fixed_clock, nullptr);
    struct Case {
        const char* legend;
        int tz;
        bool daylight;
        int hour;
        const char* shown;
    };
    const Case cases[] = {
        {"UTC-8", -480, false, 18, "Mon Dec 21 10:30:00 2026"},
        {"daylight saving", -480, true, 18, "Mon Dec 21 11:30:00 2026"},
        {"the previous day", -480, false, 2, "Sun Dec 20 18:30:00 2026"},
        {"east of Greenwich", 600, false, 18, "Tue Dec 22 04:30:00 2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ctx.settings.timezoneMinutes = static_cast<int16_t>(c.tz);
        ctx.settings.flags = c.daylight ? FLAG_DAYLIGHT_SAVING : 0;
        ctx.fix.year = 2026;
        ctx.fix.month = 12;
        ctx.fix.day = 21;
        ctx.fix.hour = static_cast<uint8_t>(c.hour);
        ctx.fix.minute = 30;
        view.draw(&ctx);
        gfx_log_clear();
        view.refresh(&ctx);
        std::vector<std::string> t = drawn();
        ASSERT_GE(t.size(), 1u);
        EXPECT_EQ(t[0], std::string("62 ") + c.shown);   // row 3 of the 17-pixel grid
    }

    // No date yet (a receiver sending only fix data): the "GPS" line stays empty.
    ctx.fix.year = 0;
    view.draw(&ctx);
    gfx_log_clear();
    view.refresh(&ctx);
    EXPECT_TRUE(drawn().empty());
    EXPECT_EQ(view.key(&ctx, KEY_VIEW_BASE), 1);   // Sync is the view's own key
    EXPECT_EQ(view.key(&ctx, KEY_F1), 0);
}

TEST_F(ViewFixture, TimeViewSyncWaitsForADateAndIsConsumedDuringPlayback)
{
    time_view_register(&ctx, &view);
    fixedNow = 1766341800;
    host_clock_inject(fixed_clock, nullptr);
    // Played back: the request is served without touching the host's clock.
    FILE* playback = std::fopen("/dev/null", "r");
    ASSERT_NE(playback, nullptr);
    ctx.logs.playback = playback;
    ctx.settings.timezoneMinutes = 0;
    ctx.settings.flags = 0;
    view.draw(&ctx);
    view.idle(&ctx);   // the "System" line for this second

    EXPECT_EQ(view.key(&ctx, KEY_VIEW_BASE), 1);
    ctx.fix = GpsFix{};   // no date yet: the request waits
    gfx_log_clear();
    view.refresh(&ctx);
    EXPECT_TRUE(drawn().empty());

    ctx.fix.year = 2026;
    ctx.fix.month = 12;
    ctx.fix.day = 21;
    ctx.fix.hour = 18;
    gfx_log_clear();
    view.refresh(&ctx);
    std::vector<std::string> t = drawn();
    ASSERT_EQ(t.size(), 2u) << "the GPS line, then the System line again";
    EXPECT_EQ(t[0], "62 Mon Dec 21 18:00:00 2026");
    EXPECT_EQ(t[1].substr(0, 4), "130 ");

    // Served: the next sentence only brings the GPS line.
    gfx_log_clear();
    view.refresh(&ctx);
    EXPECT_EQ(drawn().size(), 1u);
    ctx.logs.playback = nullptr;
    std::fclose(playback);
}
