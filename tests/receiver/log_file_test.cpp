#include <gtest/gtest.h>

#include <cstring>

#include "platform/host.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "receiver/log_file.h"
#include "receiver/sentence_table.h"
#include "shell/app_context.h"
#include "shell/screen_helpers.h"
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
        if (ctx.recordFile) fclose(ctx.recordFile);
        if (ctx.playbackFile) fclose(ctx.playbackFile);
        host_clock_inject(nullptr, nullptr);
        // Leave no recording times and no labels pointing into this test's view behind.
        for (size_t i = 0; i < SentenceTableRows; ++i) SentenceTable[i].lastLogged = 0;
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

uint32_t fakeTicks = 0;
uint32_t ticking() { return fakeTicks++; }
}  // namespace

TEST_F(LogFileFixture, RecordingAndPlaybackNeverShareTheFile)
{
    write_file(ctx.settings.logFile, "$GPGGA,1\n");
    playback_toggle(&ctx);
    ASSERT_NE(ctx.playbackFile, nullptr);
    gfx_log_enable(true);
    gfx_log_clear();
    recording_toggle(&ctx);
    EXPECT_EQ(ctx.recordFile, nullptr);
    EXPECT_TRUE(error_shown());
    EXPECT_EQ(read_file(ctx.settings.logFile), "$GPGGA,1\n");   // nothing emptied
    playback_toggle(&ctx);
    EXPECT_EQ(ctx.playbackFile, nullptr);

    recording_toggle(&ctx);
    ASSERT_NE(ctx.recordFile, nullptr);
    gfx_log_clear();
    playback_toggle(&ctx);
    EXPECT_EQ(ctx.playbackFile, nullptr);
    EXPECT_TRUE(error_shown());
    gfx_log_enable(false);
}

TEST_F(LogFileFixture, ARecordingThatCannotBeCreatedIsReported)
{
    ctx.settings.logFile = dir.file("missing/drive.log");
    gfx_log_enable(true);
    gfx_log_clear();
    recording_toggle(&ctx);
    EXPECT_EQ(ctx.recordFile, nullptr);
    EXPECT_TRUE(error_shown());
    gfx_log_enable(false);
}

TEST_F(LogFileFixture, EachKindKeepsItsOwnInterval)
{
    recording_toggle(&ctx);
    ASSERT_NE(ctx.recordFile, nullptr);
    ctx.settings.logInterval = 10;
    SentenceEntry* rmc = sentence_lookup("$GPRMC,x");
    SentenceEntry* gga = sentence_lookup("$GPGGA,x");
    const char* lines[] = {"$GPRMC,1", "$GPGGA,1", "$GPRMC,2", "$GPGGA,2"};
    for (const char* line : lines) {
        strcpy(ctx.lineBuffer, line);
        log_record_sentence(&ctx, line[3] == 'R' ? rmc : gga);
    }
    ctx.settings.logInterval = 0;
    strcpy(ctx.lineBuffer, "$GPRMC,3");
    log_record_sentence(&ctx, rmc);
    recording_toggle(&ctx);
    EXPECT_EQ(read_lines(ctx.settings.logFile), (std::vector<std::string>{"$GPRMC,1", "$GPGGA,1", "$GPRMC,3"}));
}

TEST_F(LogFileFixture, PacingWaitsTheRecordedGapDividedByTheScale)
{
    host_clock_inject(nullptr, ticking);
    GpsFix& fix = ctx.fix;
    ctx.settings.timeScale = 2;
    fix.hour = 10;
    fakeTicks = 1000;
    playback_pace(&ctx, &fix);   // the first fix is shown at once
    EXPECT_EQ(ctx.playbackLastTime, 36000);
    uint32_t before = fakeTicks;
    fix.second = 1;
    playback_pace(&ctx, &fix);
    // One second at twice the speed: 2 x ticks x 14/256 >= 1 needs 10 ticks.
    EXPECT_GE(fakeTicks - before, 10u);
    EXPECT_LE(fakeTicks - before, 12u);

    // A fix earlier than the last (midnight, a new session) is shown at once.
    before = fakeTicks;
    fix.hour = 0;
    playback_pace(&ctx, &fix);
    EXPECT_LE(fakeTicks - before, 2u);

    // A scale of 0 waits for a key; a waiting key ends the wait without being taken.
    ctx.settings.timeScale = 0;
    key_queue_push(KEY_SPACE);
    fix.second = 30;
    playback_pace(&ctx, &fix);
    EXPECT_TRUE(key_ready());
    EXPECT_EQ(ctx.playbackLastTime, 30);
}
