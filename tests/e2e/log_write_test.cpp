// The real binary, headless, with logs it cannot write (on /dev/full, a
// full disk) and a log it cannot open: each failure is shown in an "Error"
// box that names the file and the reason, once, and nothing claims to go on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/fake_receiver.h"
#include "support/held_start.h"
#include "support/program_run.h"
#include "support/screen_check.h"

namespace {

// A recommended-minimum sentence with a fix, with its checksum and line end.
std::string rmc(const char* time)
{
    char body[160];
    snprintf(body, sizeof body, "GPRMC,%s,A,4807.0380,N,01131.0000,E,10.0,84.4,211226,3.1,W", time);
    unsigned sum = 0;
    for (const char* p = body; *p; ++p) sum ^= static_cast<unsigned char>(*p);
    char line[200];
    snprintf(line, sizeof line, "$%s*%02X\r\n", body, sum);
    return line;
}

struct Sentences {
    const FakeReceiver* receiver;
    std::string text;
    bool held = false;
};

// Runs the program with the sentences waiting when Start returns. The script
// shows the box, takes a screenshot, closes it, lets the rest be read and
// takes another.
ProgramResult run_with_sentences(const TempDir& dir, const FakeReceiver& receiver, const std::string& extraFiles,
                                 const std::string& firstKeys, const std::vector<std::string>& extraArgs,
                                 Sentences* feed)
{
    write_file(dir.file("rovan.cfg"), "[files]\nInit=" + held_init_file(dir) + "\n" + extraFiles +
                                          "[comm]\nCom1Device=" + receiver.device + "\n");
    write_file(dir.file("keys.txt"), firstKeys + "F9\nwait:0.5\nscreenshot:" + dir.file("box.png") +
                                         "\nEnter\nwait:0.5\nscreenshot:" + dir.file("after.png") +
                                         "\nF9\nAlt+F10\nq\n");
    ProgramRun run;
    run.args = {"--headless", "--config", dir.file("rovan.cfg"), "--keys", dir.file("keys.txt")};
    run.args.insert(run.args.end(), extraArgs.begin(), extraArgs.end());
    run.data = feed;
    run.whileRunning = [](int, void* data) {
        auto* f = static_cast<Sentences*>(data);
        f->held = send_while_held_in_start(*f->receiver, f->text);
    };
    return run_rovan(run);
}

const char* FULL_DISK = "/dev/full: No space left on device";

}  // namespace

TEST(LogWriteE2E, ARecordingThatCannotBeWrittenStopsWithAnError)
{
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    Sentences feed{&receiver, rmc("090530") + rmc("090531")};
    // Tracking > Enable Log Recording, then Start.
    ProgramResult result = run_with_sentences(dir, receiver, "Log=/dev/full\nLogInterval=0\n", "Alt+F10\nt\nr\n", {}, &feed);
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
    Sentences feed{&receiver, rmc("090530") + rmc("090531") + rmc("090532")};
    ProgramResult result = run_with_sentences(dir, receiver, "", "", {"/dev/full"}, &feed);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_TRUE(feed.held);

    EXPECT_TRUE(shows_message_box(read_png(dir.file("box.png")), "Error", std::string("Can't write output log|") + FULL_DISK));
    EXPECT_FALSE(shows_message_box(read_png(dir.file("after.png")), "Error",
                                   std::string("Can't write output log|") + FULL_DISK));
}
