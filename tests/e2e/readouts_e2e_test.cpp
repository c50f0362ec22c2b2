// The readout texts of the real binary, read from the fix summary lines it
// prints: numbers wider than usual keep their unit, and a time out of range
// does not pass for a valid one.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/fake_receiver.h"
#include "support/scripted_run.h"

namespace {

std::string last_line(const std::string& text)
{
    std::string last;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        if (!line.empty()) last = line;
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    return last;
}

}  // namespace

TEST(ReadoutsE2E, WideNumbersKeepTheirUnitAndABadHourShowsAsItIs)
{
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    ReceiverFeed feed{&receiver,
              {// 51219 m is 168049 feet.
               nmea_sentence("GPGGA,123519,4807.0380,N,01131.0000,E,1,08,0.9,51219.0,M,46.9,M,,"),
               // A position line whose time has an hour of 100: refused, but the
               // hour it carried is in the fix.
               nmea_sentence("GPGLL,4807.0380,N,01131.0000,E,1000000,A"),
               // 869 knots is 1000 statute miles an hour.
               nmea_sentence("GPVTG,84.4,T,84.4,M,869.0,N,1609.4,K")},
                        20};
    ProgramRun run = headless_run(dir, "[comm]\nCom1Device=" + receiver.device + "\n",
                                  "F9\nwait-until:lines=" + std::to_string(intake_lines(feed.lines)) + "\nF9\nAlt+F10\nq\n",
                                  {"--print-summary"});
    run.data = &feed;
    run.whileRunning = feed_once_opened;
    ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;

    const std::string summary = last_line(result.out);
    EXPECT_NE(summary.find(" | 1000 MPH | 168049 FT | TC 084 | MC 084 | 100:00:00"), std::string::npos) << summary;
}
