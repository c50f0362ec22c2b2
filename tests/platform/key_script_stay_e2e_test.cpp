// "stay" ends a key script without ending the program: the keys after the
// script are the user's (in a window) and a headless run goes on until it is
// told to end.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "platform/host/keys.h"
#include "support/scripted_run.h"

namespace fs = std::filesystem;

namespace {

int quitCalls = 0;
void count_quit() { ++quitCalls; }

}  // namespace

TEST(KeyScriptStay, TheScriptEndsAndTheProgramRunsOn)
{
    TempDir dir;
    write_file(dir.file("keys.txt"), "F2\nstay\nF3\n");
    std::vector<KeyScriptEntry> entries;
    std::string error;
    ASSERT_TRUE(key_script_load(dir.file("keys.txt"), &entries, &error)) << error;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].kind, KeyScriptEntry::Kind::Stay);

    host_stop();
    key_queue_clear();
    quitCalls = 0;
    host_set_quit_hook(count_quit);
    HostOptions options;
    options.headless = true;
    options.keysFile = dir.file("keys.txt");
    ASSERT_TRUE(host_start(options, &error)) << error;
    EXPECT_EQ(key_read(), KEY_F2);
    // Nothing after stay is handed out, and the end of the script is not
    // the end of the program.
    EXPECT_FALSE(key_ready());
    EXPECT_EQ(host_wait(-1, 50), WaitResult::Timeout);
    EXPECT_FALSE(key_ready());
    EXPECT_EQ(quitCalls, 0);
    host_stop();
    host_set_quit_hook(nullptr);
}

TEST(KeyScriptStay, ARefusedLineNamesIt)
{
    std::vector<KeyScriptEntry> entries;
    std::string error;
    EXPECT_FALSE(key_script_parse("F1\nstay:5\n", "keys.txt", &entries, &error));
    EXPECT_EQ(error, "keys.txt:2: unknown key \"stay:5\"");
}

namespace {
struct Ready {
    std::string marker;
};

// Once the screen after the script's keys is written, the run is still on a
// second later, and a termination request ends it in order.
void end_after_a_second(int pid, void* data)
{
    const std::string& marker = static_cast<Ready*>(data)->marker;
    wait_for_file(marker, 30000);
    usleep(1000 * 1000);
    kill(pid, SIGTERM);
}
}  // namespace

TEST(KeyScriptStay, AHeadlessRunStaysUntilItIsEnded)
{
    TempDir dir;
    Ready ready{dir.file("ready.png")};
    ProgramRun run = headless_run(dir, KEEP_SETTINGS, "F2\nscreenshot:" + ready.marker + "\nstay\n");
    run.whileRunning = end_after_a_second;
    run.data = &ready;
    ProgramResult result = run_rovan(run);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.out, "signal SIGTERM (UNKNOWN)\n");
}
