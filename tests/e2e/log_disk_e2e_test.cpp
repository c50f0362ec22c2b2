// The real binary, headless, with the recording log and the raw output log
// in a folder that is made read-only (a small disk of the test's own). The
// kernel refuses to make a disk read-only while a file on it is open for
// writing, so the cases a user meets are a recording started after the
// folder went read-only (first, or again after an earlier recording was
// stopped) and a raw log named at start in a read-only folder. Each says so,
// recording stays off and what was recorded before is kept whole.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/fake_receiver.h"
#include "support/held_start.h"
#include "support/screen_check.h"
#include "support/scripted_run.h"
#include "support/small_disk.h"

namespace {

std::string rmc(const char* time)
{
    return nmea_sentence(std::string("GPRMC,") + time + ",A,4807.0380,N,01131.0000,E,10.0,84.4,211226,3.1,W");
}

// What the test does while the program runs: at each held Start it sends
// the sentences of that Start; at the Start numbered `readOnlyAt` it first
// makes the disk read-only.
struct Feed {
    const FakeReceiver* receiver;
    const SmallDisk* disk;
    std::vector<std::string> sentences;   // one text a Start
    size_t readOnlyAt = 0;
    bool held = true, readOnly = false;
    int readOnlyError = 0;
    std::string doneStem = "";            // STEM + N is made once Start N's whole file came (from 0)
};

// The key script line that waits until the test read Start n's whole file,
// so that a Stop drops nothing of it.
std::string drained(const TempDir& dir, size_t n) { return held_drained(dir.file("held.done." + std::to_string(n))); }

void feed_starts(int, void* data)
{
    auto* f = static_cast<Feed*>(data);
    for (size_t i = 0; i < f->sentences.size(); ++i) {
        const std::string first = f->receiver->receive(1, 20000);
        if (first.empty()) {
            f->held = false;
            return;
        }
        if (i == f->readOnlyAt) {
            f->readOnly = f->disk->make_read_only();
            f->readOnlyError = errno;
        }
        send_all(*f->receiver, f->sentences[i]);
        f->held = f->held && first.size() + f->receiver->receive(HELD_INIT_BYTES - first.size(), 20000).size() ==
                                 HELD_INIT_BYTES;
        write_file(f->doneStem + std::to_string(i), "");
    }
}

ProgramResult run_with_log(const TempDir& dir, const FakeReceiver& receiver, const std::string& log,
                           const std::string& keys, Feed* feed)
{
    ProgramRun run = headless_run(dir, "[files]\nInit=" + held_init_file(dir) + "\nLog=" + log +
                                          "\n[misc]\nLogInterval=0\n[comm]\nCom1Device=" + receiver.device + "\n",
                                  keys);
    feed->doneStem = dir.file("held.done.");
    run.data = feed;
    run.whileRunning = feed_starts;
    return run_rovan(run);
}

// Tracking > Enable Log Recording.
const char* RECORD = "Alt+F10\nt\nr\n";

std::string read_only(const std::string& path) { return "Can't create log file|" + path + ": " + strerror(EROFS); }

}  // namespace

TEST(LogDiskE2E, RecordingStartedInAFolderMadeReadOnlySaysSoAndStaysOff)
{
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    SmallDisk disk(dir.file("disk"));
    if (!disk.mounted) GTEST_SKIP() << "no file system can be mounted here: " << strerror(errno);
    const std::string log = disk.folder + "/drive.log";
    // Start (the disk goes read-only while it is held), then recording is
    // asked for twice: had the first one counted as on, the second would
    // switch it off without a word.
    const std::string keys = std::string("F9\n") + RECORD + "screenshot:" + dir.file("box.png") + "\nEnter\n" +
                             "wait-until:lines=2\nscreenshot:" + dir.file("after.png") + "\n" + RECORD +
                             "screenshot:" + dir.file("again.png") + "\nEnter\n" + drained(dir, 0) + "F9\nAlt+F10\nq\n";
    Feed feed{&receiver, &disk, {rmc("090530") + rmc("090531")}, 0};
    ProgramResult result = run_with_log(dir, receiver, log, keys, &feed);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_TRUE(feed.held);
    ASSERT_TRUE(feed.readOnly) << strerror(feed.readOnlyError);

    EXPECT_TRUE(shows_message_box(read_png(dir.file("box.png")), "Error", read_only(log)));
    // No *RECORD* marker while sentences come in, and the second ask is
    // refused as the first was.
    EXPECT_TRUE(title_begins_with(read_png(dir.file("after.png")), "ROVAN 1.7 - Location  Sats: 0       "));
    EXPECT_TRUE(shows_message_box(read_png(dir.file("again.png")), "Error", read_only(log)));
    EXPECT_FALSE(std::filesystem::exists(log));
}

TEST(LogDiskE2E, RecordingStartedAgainAfterTheFolderWentReadOnlyKeepsTheEarlierLog)
{
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    SmallDisk disk(dir.file("disk"));
    if (!disk.mounted) GTEST_SKIP() << "no file system can be mounted here: " << strerror(errno);
    const std::string log = disk.folder + "/drive.log";
    // Recording on, Start: two sentences are recorded. Recording off and
    // tracking stopped close the log; the disk goes read-only while the
    // second Start is held, then recording is asked for again.
    const std::string keys = std::string(RECORD) + "F9\nwait-until:lines=2\n" + RECORD + drained(dir, 0) + "F9\nF9\n" +
                             RECORD + "screenshot:" + dir.file("box.png") + "\nEnter\nwait-until:lines=3\nscreenshot:" +
                             dir.file("after.png") + "\n" + drained(dir, 1) + "F9\nAlt+F10\nq\n";
    const std::string first = rmc("090530"), second = rmc("090531");
    Feed feed{&receiver, &disk, {first + second, rmc("090540")}, 1};
    ProgramResult result = run_with_log(dir, receiver, log, keys, &feed);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_TRUE(feed.held);
    ASSERT_TRUE(feed.readOnly) << strerror(feed.readOnlyError);

    EXPECT_TRUE(shows_message_box(read_png(dir.file("box.png")), "Error", read_only(log)));
    EXPECT_TRUE(title_begins_with(read_png(dir.file("after.png")), "ROVAN 1.7 - Location  Sats: 0       "));
    // The earlier recording, whole: both lines (as recorded, without their
    // checksums), nothing after them.
    auto line = [](const std::string& s) { return s.substr(0, s.find('*')) + "\n"; };
    EXPECT_EQ(read_file(log), line(first) + line(second));
}

TEST(LogDiskE2E, ARawLogInAReadOnlyFolderIsFatalAtStart)
{
    TempDir dir;
    SmallDisk disk(dir.file("disk"));
    if (!disk.mounted) GTEST_SKIP() << "no file system can be mounted here: " << strerror(errno);
    ASSERT_TRUE(disk.make_read_only()) << strerror(errno);
    ProgramRun run = headless_run(dir, KEEP_SETTINGS, "Alt+F10\nq\n", {disk.folder + "/raw.log"});
    ProgramResult result = run_rovan(run);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("Fatal error: Can't open output log\n"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(disk.folder + "/raw.log"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("rovan.cfg")));   // not written back
}
