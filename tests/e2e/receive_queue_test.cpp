// The real binary, headless, at 115200 baud on a pseudo-terminal: receiver
// output that reaches the kernel while the program is busy (a burst of one
// multi-constellation epoch, a stalled loop) is read later, never lost, so
// the raw output log holds every line.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/fake_receiver.h"
#include "support/held_start.h"
#include "support/scripted_run.h"

namespace {

constexpr int BYTES_PER_SECOND = 115200 / 10;   // 8 data bits, one start and one stop bit

// Lines of a multi-constellation capture, repeated until they make `bytes`.
std::vector<std::string> epoch_lines(size_t bytes)
{
    std::vector<std::string> capture = capture_lines("telit-pls83-w.log");
    std::vector<std::string> out;
    size_t size = 0;
    for (size_t i = 0; size < bytes; ++i) {
        out.push_back(trimmed(capture[i % capture.size()]) + "\r\n");
        size += out.back().size();
    }
    return out;
}

struct Feed {
    const FakeReceiver* receiver;
    std::vector<std::string> lines;
    size_t whileHeld;   // bytes that arrive while the program cannot read; the rest follows at line speed
    std::string rawLog;
    bool held = false;
};

// Sends lines at the line's own pace: a byte every 1/11520 s.
void send_at_line_speed(const FakeReceiver& receiver, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        send_all(receiver, line);
        usleep(static_cast<useconds_t>(line.size() * 1000000 / BYTES_PER_SECOND));
    }
}

ProgramResult run_fed(const TempDir& dir, Feed* feed)
{
    feed->rawLog = dir.file("raw.log");
    // The wait is the run's whole length: the test ends the run itself.
    ProgramRun run = headless_run(dir, "[files]\nInit=" + held_init_file(dir) + "\n[comm]\nControl=15\nCom1Device=" +
                                          feed->receiver->device + "\n",
                                  "F9\nwait:60\n",
                                  {feed->rawLog});
    run.data = feed;
    run.whileRunning = [](int pid, void* data) {
        auto* f = static_cast<Feed*>(data);
        std::string stalled;
        std::vector<std::string> after;
        for (const std::string& line : f->lines) {
            if (stalled.size() < f->whileHeld) stalled += line;
            else after.push_back(line);
        }
        f->held = send_while_held_in_start(*f->receiver, stalled);
        send_at_line_speed(*f->receiver, after);
        wait_for_lines(f->rawLog, f->lines.size(), 20000);
        kill(pid, SIGTERM);
    };
    return run_rovan(run);
}

}  // namespace

struct QueueCase {
    const char* legend;
    size_t bytes;       // all the receiver sends
    size_t whileHeld;   // of which arrive while the program cannot read
};
const QueueCase QUEUE_CASES[] = {
    {"a 2 KB burst", 2048, 2048},
    {"a 4 KB burst", 4096, 4096},
    {"an 8 KB burst", 8192, 8192},
    {"a 300 ms stall amid half a second of output", BYTES_PER_SECOND / 2, BYTES_PER_SECOND * 3 / 10},
};

// One run of the program per case, so that the cases run side by side.
struct ReceiveQueueE2E : ::testing::TestWithParam<QueueCase> {};

TEST_P(ReceiveQueueE2E, NoLineIsLost)
{
    const QueueCase& c = GetParam();
    SCOPED_TRACE(c.legend);
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    Feed feed{&receiver, epoch_lines(c.bytes), c.whileHeld, "", false};
    ProgramResult result = run_fed(dir, &feed);
    EXPECT_TRUE(feed.held) << "the program did not write its initialisation file";
    EXPECT_EQ(result.status, 1) << result.err;   // ended by the signal
    std::vector<std::string> expected;
    for (const std::string& line : feed.lines) expected.push_back(trimmed(line));
    std::vector<std::string> raw = read_lines(feed.rawLog);
    EXPECT_EQ(raw.size(), expected.size());
    const size_t shorter = std::min(raw.size(), expected.size());
    const size_t first = std::mismatch(raw.begin(), raw.begin() + shorter, expected.begin()).first - raw.begin();
    EXPECT_EQ(first, shorter) << "first line that differs: " << raw[first];
}

INSTANTIATE_TEST_SUITE_P(BurstsAndStalls, ReceiveQueueE2E, ::testing::ValuesIn(QUEUE_CASES));
