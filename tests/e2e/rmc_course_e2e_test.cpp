// The real binary, headless: the magnetic course of a recommended-minimum
// sentence is the 32-bit float sum of the course and the variation,
// truncated, as the fix summary line shows it.
#include <gtest/gtest.h>

#include <string>

#include "support/fake_receiver.h"
#include "support/held_start.h"
#include "support/scripted_run.h"

TEST(RmcCourseE2E, MagneticCourseIsTheFloatSumTruncated)
{
    struct Case {
        const char* course;
        const char* variation;   // degrees and letter
        const char* shown;       // "TC ttt | MC mmm"
    } cases[] = {
        {"84.4", "3.1,W", "TC 084 | MC 087"},
        // 161.7f + 1.3f rounds to 163.0f; in double the sum is 162.99999...
        {"161.7", "1.3,W", "TC 161 | MC 163"},
        // 354.3f - 1.3f rounds to 353.0f; in double 352.99999...
        {"354.3", "1.3,E", "TC 354 | MC 353"},
    };
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    HeldFeed feed{&receiver, ""};
    int second = 30;
    for (const Case& c : cases)
        feed.text += nmea_sentence("GPRMC,0905" + std::to_string(second++) + ",A,4807.0380,N,01131.0000,E,10.0," +
                                   c.course + ",211226," + c.variation);
    feed.doneFile = dir.file("held.done");
    ProgramRun run = headless_run(dir, "[files]\nInit=" + held_init_file(dir) + "\n[comm]\nCom1Device=" +
                                          receiver.device + "\n",
                                  "F9\nwait-until:lines=" + std::to_string(intake_lines(feed.text)) + "\n" +
                                      held_drained(feed.doneFile) + "F9\nAlt+F10\nq\n",
                                  {"--print-summary"});
    run.data = &feed;
    run.whileRunning = feed_while_held_in_start;
    ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_TRUE(feed.held);
    second = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.course) + " " + c.variation);
        const std::string line = std::string(c.shown) + " | 09:05:" + std::to_string(second++);
        EXPECT_NE(result.out.find(line), std::string::npos) << result.out;
    }
}
