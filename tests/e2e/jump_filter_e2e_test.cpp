// The real binary, headless: after Start the jump filter takes the first
// position the receiver brings as its reference, however far it is from the
// old one, even when satellite sentences come first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_receiver.h"
#include "support/held_start.h"
#include "support/scripted_run.h"

TEST(JumpFilterE2E, SatelliteSentencesBeforeTheFirstPositionLeaveTheReferenceOpen)
{
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    // The goto waypoint is in Sydney; the receiver is in Munich, far more than 10 degrees away.
    write_file(dir.file("user.way"), "-3352.0000 -15112.0000 5.0 Home\n");
    write_file(dir.file("master.way"), "");
    HeldFeed feed{&receiver,
              nmea_sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1") +
                  nmea_sentence("GPGSV,1,1,04,04,40,083,46,05,17,308,41,09,07,344,39,12,22,228,45") +
                  nmea_sentence("GPRMC,090530,A,4807.0380,N,01131.0000,E,10.0,84.4,211226,3.1,W") +
                  nmea_sentence("GPRMC,090531,A,4807.0390,N,01131.0010,E,10.0,84.4,211226,3.1,W")};
    feed.doneFile = dir.file("held.done");
    ProgramRun run = headless_run(dir,
                                  "[files]\nInit=" + held_init_file(dir) + "\n[comm]\nCom1Device=" + receiver.device + "\n",
                                  "# Waypoints > Goto \"home\": the fix moves there\n"
                                  "Alt+F10\nw\ng\ntext:home\nF10\nF10\n"
                                  "F9\nwait-until:lines=" + std::to_string(intake_lines(feed.text)) + "\n" + held_drained(feed.doneFile) + "F9\nAlt+F10\nq\n",
                                  {"--print-summary"});
    run.data = &feed;
    run.whileRunning = feed_while_held_in_start;
    ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_TRUE(feed.held);

    // Both fixes in Munich are shown (and the time of each), the first after the Goto's.
    std::vector<std::string> shown;
    for (const std::string& line : text_lines(result.out))
        if (line.rfind("N 48", 0) == 0) shown.push_back(line.substr(line.size() - 8));
    EXPECT_EQ(shown, (std::vector<std::string>{"09:05:30", "09:05:31"})) << result.out;
}
