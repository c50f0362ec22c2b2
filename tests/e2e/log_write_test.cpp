// The real binary, headless, with logs it cannot write (on /dev/full, a
// full disk) and a log it cannot open: each failure is shown in an "Error"
// box that names the file and the reason, once, and nothing claims to go on.
#include <gtest/gtest.h>

#include <string>

#include "support/fake_receiver.h"
#include "support/held_start.h"
#include "support/screen_check.h"
#include "support/scripted_run.h"

namespace {

// A recommended-minimum sentence with a fix.
std::string rmc(const char* time)
{
    return nmea_sentence(std::string("GPRMC,") + time + ",A,4807.0380,N,01131.0000,E,10.0,84.4,211226,3.1,W");
}

// Runs the program with the sentences waiting when Start returns. The script
// shows the box, takes a screenshot, closes it, lets the rest be read and
// takes another.
ProgramResult run_with_sentences(const TempDir& dir, const FakeReceiver& receiver, const std::string& extraFiles,
                                 const std::string& firstKeys, const std::vector<std::string>& extraArgs,
                                 HeldFeed* feed, const std::string& boxShown)
{
    feed->doneFile = dir.file("held.done");
    ProgramRun run = headless_run(dir, "[files]\nInit=" + held_init_file(dir) + "\n" + extraFiles +
                                          "[comm]\nCom1Device=" + receiver.device + "\n",
                                  firstKeys + "F9\n" + boxShown + "\nscreenshot:" + dir.file("box.png") +
                                         "\nEnter\nwait-until:lines=" + std::to_string(intake_lines(feed->text)) +
                                         "\nscreenshot:" + dir.file("after.png") + "\n" +
                                         held_drained(feed->doneFile) + "F9\nAlt+F10\nq\n");
    run.args.insert(run.args.end(), extraArgs.begin(), extraArgs.end());
    run.data = feed;
    run.whileRunning = feed_while_held_in_start;
    return run_rovan(run);
}

const char* FULL_DISK = "/dev/full: No space left on device";

}  // namespace

TEST(LogWriteE2E, ARecordingThatCannotBeWrittenStopsWithAnError)
{
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    HeldFeed feed{&receiver, rmc("090530") + rmc("090531")};
    // Tracking > Enable Log Recording, then Start.
    ProgramResult result = run_with_sentences(dir, receiver, "Log=/dev/full\nLogInterval=0\n", "Alt+F10\nt\nr\n", {}, &feed,
                                              "wait-until:lines=1");
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_TRUE(feed.held);

    EXPECT_TRUE(shows_message_box(read_png(dir.file("box.png")), "Error", std::string("Can't write log file|") + FULL_DISK));
    // Recording is off: no marker, and the second sentence tried no write.
    Picture after = read_png(dir.file("after.png"));
    EXPECT_FALSE(shows_message_box(after, "Error", std::string("Can't write log file|") + FULL_DISK));
    EXPECT_TRUE(title_begins_with(after, "ROVAN 1.7 - Location  Sats: 0       "));
}

TEST(LogWriteE2E, ARawLogThatCannotBeWrittenIsReportedOnce)
{
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    HeldFeed feed{&receiver, rmc("090530") + rmc("090531") + rmc("090532")};
    // The box comes while the first line is written out, before the line
    // counts as handled: the wait is time.
    ProgramResult result = run_with_sentences(dir, receiver, "", "", {"/dev/full"}, &feed, "wait:0.5");
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_TRUE(feed.held);

    EXPECT_TRUE(shows_message_box(read_png(dir.file("box.png")), "Error", std::string("Can't write output log|") + FULL_DISK));
    EXPECT_FALSE(shows_message_box(read_png(dir.file("after.png")), "Error",
                                   std::string("Can't write output log|") + FULL_DISK));
}

TEST(LogWriteE2E, ALogThatCannotBePlayedIsNamedWithTheReason)
{
    TempDir dir;
    const std::string log = dir.file("drive.log");
    // Tracking > Enable Log Playback, with no such file.
    ProgramRun run = headless_run(dir, "[files]\nLog=" + log + "\n",
                                  "Alt+F10\nt\np\nscreenshot:" + dir.file("box.png") + "\nEnter\nAlt+F10\nq\n");
    ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(shows_message_box(read_png(dir.file("box.png")), "Error",
                                  "Can't open log file|" + log + ": No such file or directory"));
}
