#include <gtest/gtest.h>

#include <cstring>

#include "platform/host/host.h"
#include "platform/host/keys.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "receiver/log_file.h"
#include "receiver/reception.h"
#include "receiver/rx_support.h"
#include "receiver/sentence_table.h"
#include "shell/record/app_context.h"
#include "support/program_run.h"

namespace {
int16_t draw_nothing(AppContext*) { return 1; }
void refresh_nothing(AppContext*) {}

struct LogFileFixture : ::testing::Test {
    void SetUp() override
    {
        gfx_init(1);
        key_queue_clear();
        view.draw = draw_nothing;
        view.refresh = refresh_nothing;
        ctx.currentView = &view;
        ctx.views = &view;
        ctx.settings.logFile = dir.file("drive.log");
    }
    void TearDown() override
    {
        if (ctx.logs.record) fclose(ctx.logs.record);
        if (ctx.logs.playback) fclose(ctx.logs.playback);
        host_clock_inject(nullptr, nullptr);
        host_monotonic_inject(nullptr);
        // Leave no labels pointing into this test's view behind.
        fkey_labels_set(FkeyLabels{});
    }
    bool error_shown() const
    {
        for (const std::string& line : gfx_log())
            if (line.find(" Error") != std::string::npos) return true;
        return false;
    }
    TempDir dir;
    AppContext ctx;
    View view = {};
};

// A monotonic clock that moves on by clockStep at every reading. Should a
// wait never end by it, the clock runs on an hour after 100 readings.
int64_t clockNow = 1000000000;
int64_t clockStep = 0;
int clockReadings = 0;
int64_t stepping_clock()
{
    clockNow += ++clockReadings == 100 ? 3600 * 1000000000LL : clockStep;
    return clockNow;
}
}  // namespace

TEST_F(LogFileFixture, RecordingAndPlaybackNeverShareTheFile)
{
    write_file(ctx.settings.logFile, "$GPGGA,1\n");
    playback_toggle(&ctx.logs, ctx.settings.logFile);
    ASSERT_NE(ctx.logs.playback, nullptr);
    gfx_log_enable(true);
    gfx_log_clear();
    recording_toggle(&ctx.logs, ctx.settings.logFile);
    EXPECT_EQ(ctx.logs.record, nullptr);
    EXPECT_TRUE(error_shown());
    EXPECT_EQ(read_file(ctx.settings.logFile), "$GPGGA,1\n");   // nothing emptied
    playback_toggle(&ctx.logs, ctx.settings.logFile);
    EXPECT_EQ(ctx.logs.playback, nullptr);

    recording_toggle(&ctx.logs, ctx.settings.logFile);
    ASSERT_NE(ctx.logs.record, nullptr);
    gfx_log_clear();
    playback_toggle(&ctx.logs, ctx.settings.logFile);
    EXPECT_EQ(ctx.logs.playback, nullptr);
    EXPECT_TRUE(error_shown());
    gfx_log_enable(false);
}

TEST_F(LogFileFixture, ARecordingThatCannotBeCreatedIsReported)
{
    ctx.settings.logFile = dir.file("missing/drive.log");
    gfx_log_enable(true);
    gfx_log_clear();
    recording_toggle(&ctx.logs, ctx.settings.logFile);
    EXPECT_EQ(ctx.logs.record, nullptr);
    EXPECT_TRUE(error_shown());
    gfx_log_enable(false);
}

TEST_F(LogFileFixture, EachKindKeepsItsOwnInterval)
{
    recording_toggle(&ctx.logs, ctx.settings.logFile);
    ASSERT_NE(ctx.logs.record, nullptr);
    ctx.settings.logInterval = 10;
    const SentenceEntry* rmc = sentence_lookup("$GPRMC,x");
    const SentenceEntry* gga = sentence_lookup("$GPGGA,x");
    std::string reason;
    const char* lines[] = {"$GPRMC,1", "$GPGGA,1", "$GPRMC,2", "$GPGGA,2"};
    for (const char* line : lines) {
        strcpy(ctx.line.buffer, line);
        log_record_sentence(rx_of(&ctx), line[3] == 'R' ? rmc : gga, &reason);
    }
    ctx.settings.logInterval = 0;
    strcpy(ctx.line.buffer, "$GPRMC,3");
    log_record_sentence(rx_of(&ctx), rmc, &reason);
    recording_toggle(&ctx.logs, ctx.settings.logFile);
    EXPECT_EQ(read_lines(ctx.settings.logFile), (std::vector<std::string>{"$GPRMC,1", "$GPGGA,1", "$GPRMC,3"}));
}

TEST_F(LogFileFixture, PacingWaitsTheRecordedGapDividedByTheScale)
{
    constexpr int64_t SECOND = 1000000000;
    struct Case {
        const char* legend;
        int16_t scale;
        int gapSeconds;
        int64_t stepNs;        // how far the clock moves at each reading
        int64_t countsFromNs;  // where the next fix counts from, after the last one
    } cases[] = {
        {"a second at TimeScale 1000", 1000, 1, 250000, SECOND / 1000},
        {"a second at TimeScale 32767", 32767, 1, 10000, SECOND / 32767},
        {"a minute at TimeScale 32767", 32767, 60, 100000, 60 * SECOND / 32767},
        // Held up for 50 ms: no more than 10 ms are made good.
        {"a fix shown late", 32767, 1, 50000000, 40000000},
    };
    host_monotonic_inject(stepping_clock);
    GpsFix& fix = ctx.fix;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ctx.settings.timeScale = c.scale;
        ctx.logs.playbackLastTime = 0;
        clockStep = c.stepNs;
        clockReadings = 0;
        fix.hour = 10, fix.minute = 0, fix.second = 0;
        playback_pace(&ctx.logs, ctx.settings.timeScale, &fix);   // the first fix is shown at once
        EXPECT_EQ(ctx.logs.playbackLastTime, 36000);
        const int64_t shown = ctx.logs.playbackLastClock;
        fix.minute = static_cast<uint8_t>(c.gapSeconds / 60), fix.second = static_cast<uint8_t>(c.gapSeconds % 60);
        playback_pace(&ctx.logs, ctx.settings.timeScale, &fix);
        // The wait ends at the first reading at which the gap divided by the
        // scale has passed.
        const int64_t due = c.gapSeconds * SECOND / c.scale;
        EXPECT_GE(clockNow - shown, due);
        EXPECT_LT(clockNow - shown, due + c.stepNs);
        // The next fix counts from when this one was due, so a late wake-up
        // does not add up from fix to fix.
        EXPECT_EQ(ctx.logs.playbackLastClock - shown, c.countsFromNs);
    }

    // A key ends a wait early: the next fix counts from then.
    ctx.settings.timeScale = 1;
    clockStep = 1000;
    const int64_t before = clockNow;
    key_queue_push(KEY_SPACE);
    fix.second = 2;
    playback_pace(&ctx.logs, ctx.settings.timeScale, &fix);
    EXPECT_EQ(ctx.logs.playbackLastClock, clockNow);
    EXPECT_LE(clockNow - before, 2 * clockStep);
    key_queue_clear();

    // A fix earlier than the last (midnight, a new session) is shown at once.
    clockReadings = 0;
    fix.hour = 0, fix.minute = 0, fix.second = 1;
    playback_pace(&ctx.logs, ctx.settings.timeScale, &fix);
    EXPECT_EQ(clockReadings, 1);   // the reading stored for the next fix

    // A scale of 0 waits for a key; a waiting key ends the wait without being taken.
    ctx.settings.timeScale = 0;
    key_queue_push(KEY_SPACE);
    fix.second = 30;
    playback_pace(&ctx.logs, ctx.settings.timeScale, &fix);
    EXPECT_TRUE(key_ready());
    EXPECT_EQ(ctx.logs.playbackLastTime, 30);
}
