/*
 * Drives tracking_intake one call at a time, with bytes sent through a pseudo-terminal or with
 * lines read from a playback file, and checks what reaches the fix, the view and the raw log. The
 * fixture owns the context, the fake receiver and the temporary folder, and its helpers open the
 * live queues, wait for sent bytes and step the intake. A live test opens the queues first, then
 * sends, then steps. Playback tests also check how the end of the file or the menu switch stops
 * tracking.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/keys.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "receiver/intake.h"
#include "receiver/log_file.h"
#include "receiver/source_queues.h"
#include "rx_support.h"
#include "shell/record/app_context.h"
#include "shell/tracking.h"
#include "support/fake_receiver.h"
#include "support/held_start.h"
#include "support/program_run.h"

namespace {

// A global because count_refresh is given only the AppContext. SetUp sets it back to 0, so a count
// does not carry over from the test before.
int refreshes = 0;
int16_t draw_nothing(AppContext*) { return 1; }
void count_refresh(AppContext*) { refreshes++; }

// A zeroed record as start-up leaves it, a view that counts its refreshes,
// and a raw output log in a temporary folder.
struct RxIntake : ::testing::Test {
    void SetUp() override
    {
        gfx_init(1);
        key_queue_clear();
        refreshes = 0;
        view.draw = draw_nothing;
        view.refresh = count_refresh;
        ctx = rx_context();
        ctx->views = ctx->currentView = &view;
        // An empty line buffer has write at its start and end one past its last byte.
        ctx->line.write = ctx->line.buffer;
        ctx->line.end = ctx->line.buffer + sizeof ctx->line.buffer;
        ctx->settings.initFile = "";
        ctx->logs.raw = fopen(dir.file("raw.log").c_str(), "w");
    }
    void TearDown() override
    {
        // The queues are closed first, while the playback file they may be reading is still open.
        if (ctx->receiver.queues) queues_close(ctx->receiver.queues);
        if (ctx->logs.playback) fclose(ctx->logs.playback);
        if (ctx->logs.raw) fclose(ctx->logs.raw);
        fkey_labels_set(FkeyLabels{});
    }
    void open_live()
    {
        std::string reason;
        ctx->receiver.queues = queues_open(receiver.device.c_str(), SerialLine{}, &reason);
        // A failed ASSERT leaves only this helper and not the test that called it; running then
        // stays unset.
        ASSERT_NE(ctx->receiver.queues, nullptr) << reason;
        ctx->running = 1;
    }
    // Bytes cross a pseudo-terminal asynchronously: send, then wait until
    // the driver's queue holds them.
    void arrive(const std::string& bytes)
    {
        // The received count is a running total, so the target is taken before sending: what had
        // come in already plus the new bytes.
        const int want = queues_received_count(ctx->receiver.queues) + static_cast<int>(bytes.size());
        send_all(receiver, bytes);
        // At most 200 waits of 10 ms, about two seconds, before the check below reports the bytes
        // as missing.
        for (int tries = 0; tries < 200 && queues_received_count(ctx->receiver.queues) < want; tries++) {
            pollfd p{queues_fd(ctx->receiver.queues), POLLIN, 0};
            poll(&p, 1, 10);
            char none;
            queues_read_line(ctx->receiver.queues, &none, 0, INTAKE_TERMINATORS);
        }
        ASSERT_EQ(queues_received_count(ctx->receiver.queues), want);
    }
    void steps(int n)
    {
        for (int i = 0; i < n; i++) tracking_intake(ctx.get());
    }
    std::vector<std::string> raw_lines()
    {
        // The log is read by name while this handle is still open, so what stdio has buffered must
        // be written out first.
        fflush(ctx->logs.raw);
        return read_lines(dir.file("raw.log"));
    }
    TempDir dir;
    FakeReceiver receiver;
    std::unique_ptr<AppContext> ctx;
    View view = {};
};

}  // namespace

TEST_F(RxIntake, LiveLinesAcrossCallsTheirChecksumAndTheRawLog)
{
    open_live();
    const std::string gll = "$GPGLL,4916.45,N,12311.12,W,225444,A*31";
    arrive(gll.substr(0, 20));
    steps(1);
    EXPECT_EQ(refreshes, 0);   // a partial line waits in the buffer
    arrive(gll.substr(20) + "\r\n");
    steps(1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(ctx->fix.hour, 22);
    EXPECT_FLOAT_EQ(ctx->fix.latitude, 49 * 60 + 16.45f);

    // A wrong checksum reaches the raw log only; a TAIP message is complete
    // at its '<', and the line end after it is an empty sentence of its own.
    arrive("  $GPGLL,4916.45,N,12311.12,W,225445,A*32\r\n>RPV15714+3739438-1220384601512012<\r\n");
    // Three calls take three lines, but the count only goes from 1 to 3 because the line with the
    // wrong checksum refreshes nothing. The hour comes from the TAIP time of day in seconds: 15714
    // / 3600 is 4.
    steps(3);
    EXPECT_EQ(refreshes, 3);
    EXPECT_EQ(ctx->fix.hour, 4);
    EXPECT_EQ(raw_lines(), (std::vector<std::string>{gll, "$GPGLL,4916.45,N,12311.12,W,225445,A*32",
                                                     ">RPV15714+3739438-1220384601512012<", ""}));
}

TEST_F(RxIntake, OverlongLineIsDroppedUpToItsLineFeed)
{
    open_live();
    arrive("$GPGLL," + std::string(400, '7') + ",N\r\n$GPGLL,4916.45,N,12311.12,W,225444,A\r\n");
    steps(4);
    EXPECT_EQ(ctx->fix.hour, 22);
    EXPECT_EQ(raw_lines(), (std::vector<std::string>{"$GPGLL,4916.45,N,12311.12,W,225444,A"}));
}

TEST_F(RxIntake, RequiredChecksumDropsOnlyLiveLines)
{
    ctx->settings.flags = FLAG_REQUIRE_CHECKSUMS;
    open_live();
    arrive("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n");
    steps(1);
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(ctx->fix.hour, 0);

    // The pointer is cleared after closing so that TearDown cannot close the same queues twice if
    // a later step fails.
    queues_close(ctx->receiver.queues);
    ctx->receiver.queues = nullptr;
    write_file(dir.file("drive.log"), "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\n");
    ctx->logs.playback = fopen(dir.file("drive.log").c_str(), "r");
    ReceiverSource playback;
    source_open_playback(&ctx->logs.playback, &playback);
    ctx->receiver.queues = queues_open_source(playback);
    // The same sentence without a checksum, dropped when live, is decoded from the file.
    steps(1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(ctx->fix.hour, 12);
}

TEST_F(RxIntake, PlaybackEndsWithTrackingStopped)
{
    write_file(dir.file("drive.log"), "$GPGLL,4916.45,N,12311.12,W,225444,A\n");
    ctx->settings.logFile = dir.file("drive.log");
    playback_switch(ctx.get());
    tracking_toggle(ctx.get());
    ASSERT_EQ(ctx->running, 1);
    ASSERT_FALSE(queues_live(ctx->receiver.queues));
    steps(1);
    EXPECT_EQ(ctx->fix.hour, 22);
    // The only line is used up, so this call meets the end of the file, closes the playback and
    // stops tracking.
    steps(1);
    EXPECT_EQ(ctx->logs.playback, nullptr);
    EXPECT_EQ(ctx->running, 0);
}

TEST_F(RxIntake, PlaybackSwitchedOffWhilePlayingStopsTracking)
{
    write_file(dir.file("drive.log"), "$GPGLL,4916.45,N,12311.12,W,225444,A\n$GPGLL,4916.45,N,12311.12,W,225445,A\n");
    ctx->settings.logFile = dir.file("drive.log");
    playback_switch(ctx.get());
    tracking_toggle(ctx.get());
    steps(1);
    playback_switch(ctx.get());   // from the menu, with the file half played
    ASSERT_EQ(ctx->logs.playback, nullptr);
    steps(1);
    EXPECT_EQ(ctx->running, 0);
    // Still the first line's second: the line for 225445 was not decoded after the switch.
    EXPECT_EQ(ctx->fix.second, 44);
}
