#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/keys.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "receiver/log_file.h"
#include "receiver/reception.h"
#include "receiver/rx_support.h"
#include "receiver/sentence_table.h"
#include "shell/record/app_context.h"
#include "shell/tracking.h"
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
        host_sleep_inject(nullptr);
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

// The host's clock and sleeps in the tests' hands: the clock moves on by
// readingStep at every reading (the work between two readings) and by what
// is slept. A sleep with no limit (TimeScale 0) is a key pressed.
constexpr int64_t SECOND = 1000000000;
constexpr int64_t MS = 1000000;
int64_t clockNow = 1000 * SECOND;
int64_t readingStep = 0;
int clockReadings = 0;
std::vector<int64_t> sleeps;
int keysPressed = 0;
int64_t fake_clock()
{
    ++clockReadings;
    return clockNow += readingStep;
}
void fake_sleep(int64_t ns)
{
    if (ns < 0) {
        key_queue_push(KEY_SPACE);
        ++keysPressed;
        return;
    }
    sleeps.push_back(ns);
    clockNow += ns;
}
void fake_time_start(int64_t step)
{
    readingStep = step;
    clockReadings = 0;
    sleeps.clear();
    keysPressed = 0;
    host_monotonic_inject(fake_clock);
    host_sleep_inject(fake_sleep);
}

// A log as the simulator records it, SECONDS seconds from 10:00:00: each
// fix its RMC, VTG and GGA (the three position sentences it records), at
// `rate` fixes a second (the 10 Hz receiver's with $GN talkers), or only
// the RMC.
enum class Shape { RmcVtgGga, Gnss10Hz, RmcOnly };
std::string simulated_log(Shape shape, int seconds)
{
    const int rate = shape == Shape::Gnss10Hz ? 10 : 1;
    const char* talker = shape == Shape::Gnss10Hz ? "GN" : "GP";
    std::string log;
    char line[128];
    for (int t = 0; t < seconds * rate; ++t) {
        const int s = 36000 + t / rate;
        char stamp[16];
        snprintf(stamp, sizeof stamp, "%02d%02d%02d.%d0", s / 3600, s / 60 % 60, s % 60, t % rate);
        const double lon = 1511.7 + t * 0.0001;
        snprintf(line, sizeof line, "$%sRMC,%s,A,4408.3999,N,0%.4f,E,0.7,148.2,210625,4.6,E,A\n", talker, stamp, lon);
        log += line;
        if (shape == Shape::RmcOnly) continue;
        snprintf(line, sizeof line, "$%sVTG,148.2,T,143.6,M,0.7,N,1.3,K,A\n", talker);
        log += line;
        snprintf(line, sizeof line, "$%sGGA,%s,4408.3999,N,0%.4f,E,1,11,0.8,0.0,M,0.0,M,,\n", talker, stamp, lon);
        log += line;
    }
    return log;
}

// The played fixes' times, in the order the view was shown them.
std::vector<int> shownTimes;
void note_shown(AppContext* ctx)
{
    shownTimes.push_back(ctx->fix.hour * 3600 + ctx->fix.minute * 60 + ctx->fix.second);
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
    struct Case {
        const char* legend;
        int16_t scale;
        int gapSeconds;
        int64_t stepNs;        // how far the clock moves at each reading
        int64_t sleptNs;       // what the wait sleeps
        int64_t countsFromNs;  // where the next fix counts from, after the last one
    } cases[] = {
        // Shown less than a millisecond early rather than after a sleep
        // that ends late: the next second still counts from when it was due.
        {"a second at TimeScale 1", 1, 1, 1000, 999 * MS, SECOND},
        {"a second at TimeScale 1000", 1000, 1, 1000, 0, SECOND / 1000},
        {"a second at TimeScale 32767", 32767, 1, 1000, 0, SECOND / 32767},
        {"a minute at TimeScale 32767", 32767, 60, 1000, MS, 60 * SECOND / 32767},
        // Held up for 50 ms: no more than 10 ms are made good.
        {"a fix shown late", 32767, 1, 50 * MS, 0, 40 * MS},
    };
    GpsFix& fix = ctx.fix;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        fake_time_start(c.stepNs);
        ctx.settings.timeScale = c.scale;
        ctx.logs.playbackLastTime = 0;
        fix.hour = 10, fix.minute = 0, fix.second = 0;
        playback_pace(&ctx.logs, ctx.settings.timeScale, &fix);   // the first fix is shown at once
        EXPECT_EQ(ctx.logs.playbackLastTime, 36000);
        EXPECT_TRUE(sleeps.empty());
        const int64_t shown = ctx.logs.playbackLastClock;
        fix.minute = static_cast<uint8_t>(c.gapSeconds / 60), fix.second = static_cast<uint8_t>(c.gapSeconds % 60);
        playback_pace(&ctx.logs, ctx.settings.timeScale, &fix);
        int64_t slept = 0;
        for (int64_t ns : sleeps) {
            EXPECT_GE(ns, MS);   // never a sleep that costs more than it waits
            slept += ns;
        }
        EXPECT_EQ(slept, c.sleptNs);
        // The next fix counts from when this one was due, so a late wake-up
        // does not add up from fix to fix.
        EXPECT_EQ(ctx.logs.playbackLastClock - shown, c.countsFromNs);
    }

    // A key ends a wait early: the next fix counts from then.
    fake_time_start(1000);
    ctx.settings.timeScale = 1;
    key_queue_push(KEY_SPACE);
    fix.second = 2;
    playback_pace(&ctx.logs, ctx.settings.timeScale, &fix);
    EXPECT_EQ(ctx.logs.playbackLastClock, clockNow);
    EXPECT_TRUE(sleeps.empty());
    key_queue_clear();

    // A fix earlier than the last (midnight, a new session) is shown at once.
    clockReadings = 0;
    fix.hour = 0, fix.minute = 0, fix.second = 1;
    playback_pace(&ctx.logs, ctx.settings.timeScale, &fix);
    EXPECT_EQ(clockReadings, 1);   // the reading stored for the next fix
    EXPECT_EQ(ctx.logs.playbackLastClock, clockNow);

    // A scale of 0 waits for a key; a waiting key ends the wait without being taken.
    ctx.settings.timeScale = 0;
    fix.second = 30;
    playback_pace(&ctx.logs, ctx.settings.timeScale, &fix);
    EXPECT_EQ(keysPressed, 1);
    EXPECT_TRUE(key_ready());
    EXPECT_EQ(ctx.logs.playbackLastTime, 30);
}

// The whole replay: the log read by the intake, every line decoded and
// shown in order, the pacing counting seconds of the log (not sentences)
// and sleeping only when a millisecond or more is due.
TEST_F(LogFileFixture, ReplayKeepsTheLogsPaceSecondBySecond)
{
    constexpr int SECONDS = 600;
    struct Case {
        const char* legend;
        Shape shape;
        int16_t scale;
        bool pausedHalfway;   // Stop, an hour, then Start again
    } cases[] = {
        {"RMC, VTG and GGA each second, TimeScale 1", Shape::RmcVtgGga, 1, false},
        {"RMC, VTG and GGA each second, TimeScale 32767", Shape::RmcVtgGga, 32767, false},
        {"10 Hz, four constellations, TimeScale 32767", Shape::Gnss10Hz, 32767, false},
        {"one RMC a second, TimeScale 32767", Shape::RmcOnly, 32767, false},
        {"RMC, VTG and GGA, TimeScale 60, paused halfway", Shape::RmcVtgGga, 60, true},
        {"RMC, VTG and GGA, TimeScale 0: a key for each second", Shape::RmcVtgGga, 0, false},
    };
    view.refresh = note_shown;
    ctx.line.write = ctx.line.buffer;
    ctx.line.end = ctx.line.buffer + sizeof ctx.line.buffer;
    ctx.settings.initFile = "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const std::string log = simulated_log(c.shape, SECONDS);
        write_file(ctx.settings.logFile, log);
        const long lines = static_cast<long>(std::count(log.begin(), log.end(), '\n'));
        shownTimes.clear();
        ctx.fix = GpsFix{};
        ctx.line.handled = 0;
        ctx.settings.timeScale = c.scale;
        fake_time_start(100);   // 0.1 us of work between two readings

        playback_switch(&ctx);
        ASSERT_NE(ctx.logs.playback, nullptr);
        tracking_toggle(&ctx);
        const int64_t started = clockNow;
        int64_t paused = 0;
        while (ctx.running) {
            tracking_intake(&ctx);
            key_queue_clear();   // the main loop takes the key that ended a wait
            if (c.pausedHalfway && paused == 0 && ctx.line.handled == lines / 2) {
                tracking_toggle(&ctx);
                clockNow += paused = 3600 * SECOND;
                tracking_toggle(&ctx);
            }
        }
        const int64_t took = clockNow - started - paused;

        // Every line, in the log's order.
        EXPECT_EQ(ctx.line.handled, lines);
        ASSERT_EQ(static_cast<long>(shownTimes.size()), lines);
        EXPECT_TRUE(std::is_sorted(shownTimes.begin(), shownTimes.end()));
        EXPECT_EQ(shownTimes.back(), 36000 + SECONDS - 1);

        for (int64_t ns : sleeps) EXPECT_GE(ns, MS);
        if (c.scale == 0) {
            EXPECT_EQ(keysPressed, SECONDS - 1);   // the first second is shown at once
            continue;
        }
        // The log's span divided by the scale, within the last millisecond
        // the pacing does not sleep. After a pause the next second is shown
        // at once and the one after it may make 10 ms good.
        const int64_t ideal = (SECONDS - 1) * SECOND / c.scale;
        EXPECT_GE(took, ideal - MS - (c.pausedHalfway ? SECOND / c.scale + 10 * MS : 0));
        EXPECT_LE(took, ideal + MS);
        // A sleep for each second of the log at most, and at the highest
        // scales one in thirty-odd seconds: never one for every sentence.
        EXPECT_LE(sleeps.size(), static_cast<size_t>(std::min<int64_t>(SECONDS - 1, ideal / MS + 1)));
    }
}
