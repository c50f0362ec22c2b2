// Closing the terminal or the SSH session (SIGHUP) ends the program in
// order, as a termination request does.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "support/scripted_run.h"

namespace {
struct Ready {
    std::string marker;
};

// Waits for the program to show its first screen (its handlers are in place
// by then), then hangs up.
void hang_up_once_running(int pid, void* data)
{
    const std::string& marker = static_cast<Ready*>(data)->marker;
    wait_for_file(marker, 30000);
    kill(pid, SIGHUP);
}
}  // namespace

TEST(HangupE2E, SavesTheSettingsAndSaysSo)
{
    TempDir dir;
    Ready ready{dir.file("ready.png")};
    // The wait is the run's whole length: the test ends it with a hangup.
    ProgramRun run = headless_run(dir, "[misc]\nTimeScale=3\n",
                                  "screenshot:" + ready.marker + "\nwait:60\n");
    run.whileRunning = hang_up_once_running;
    run.data = &ready;
    ProgramResult result = run_rovan(run);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.out, "signal SIGHUP (UNKNOWN)\n");
    EXPECT_EQ(read_lines(dir.file("rovan.cfg")).size(), 34u) << read_file(dir.file("rovan.cfg"));
}
