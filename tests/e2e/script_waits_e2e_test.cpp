// The key script's waits on events, in the real binary: a wait that is
// reached goes on at once, one that is not fails the run in order.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/fake_receiver.h"
#include "support/scripted_run.h"

TEST(ScriptWaitsE2E, ReachedWaitsGoOnAndAMissedOneFailsTheRunInOrder)
{
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    ReceiverFeed feed{&receiver, {nmea_sentence("GPGGA,123519,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,")}, 0};
    // The view, the line and the fix come; the end of tracking does not
    // while the receiver's line stays open.
    ProgramRun run = headless_run(dir, "[comm]\nCom1Device=" + receiver.device + "\n",
                                  "F4\nwait-until:view=satellites\nF9\nwait-until:lines=1\nwait-until:fix\n"
                                  "screenshot:" + dir.file("fix.png") + "\nwait-until:stopped,timeout=0.5\nF1\n",
                                  {"--print-summary"});
    run.data = &feed;
    run.whileRunning = feed_once_opened;
    const auto before = std::chrono::steady_clock::now();
    ProgramResult result = run_rovan(run);
    const auto took = std::chrono::steady_clock::now() - before;

    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("rovan: key script line 7: wait-until:stopped,timeout=0.5 not reached within 0.5 s"),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(wait_for_file(dir.file("fix.png"), 0));
    EXPECT_NE(result.out.find("N 48"), std::string::npos) << result.out;
    // Ended as Quit ends it: the last position is saved.
    EXPECT_NE(read_file(dir.file("rovan.cfg")).find("LastLoc=4807.038"), std::string::npos)
        << read_file(dir.file("rovan.cfg"));
    EXPECT_LT(took, std::chrono::seconds(8));
}
