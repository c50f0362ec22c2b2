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

namespace {
struct TwoFeeds {
    const FakeReceiver* receiver;
    std::vector<std::string> first, second;
    std::string betweenMarker;   // the second feed waits for this file
};

void feed_twice(int, void* data)
{
    auto* f = static_cast<TwoFeeds*>(data);
    if (!f->receiver->wait_opened()) return;
    f->receiver->send(f->first, 20);
    if (wait_for_file(f->betweenMarker, 20000)) f->receiver->send(f->second, 20);
}

// Rows 10 and below: the title bar's clock may turn between two shots.
int pixels_differing_below_title(const Picture& a, const Picture& b)
{
    int differing = 0;
    for (int y = 10; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) differing += a.at(x, y) != b.at(x, y);
    return differing;
}
}  // namespace

// The screen skips a text that stands drawn where it is drawn again. After a
// menu covered the readouts and a view switch wiped them, the same fix must
// still show in full: a value that changed and came back, the position and
// the time that did not change at all.
TEST(ReadoutsE2E, TheSameFixAfterAMenuAndAViewSwitchShowsInFull)
{
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    const std::string fixA = nmea_sentence("GPGGA,123519,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,");
    const std::string rmcA = nmea_sentence("GPRMC,123519,A,4807.0380,N,01131.0000,E,022.4,084.4,230394,003.1,W");
    const std::string fixB = nmea_sentence("GPGGA,123520,4807.5000,N,01131.5000,E,1,08,0.9,600.0,M,46.9,M,,");
    TwoFeeds feeds{&receiver, {rmcA, fixA, fixB, fixA}, {rmcA, fixA}, dir.file("switched.png")};
    const long first = intake_lines(feeds.first), all = first + intake_lines(feeds.second);
    const std::string keys = "F9\nwait-until:lines=" + std::to_string(first) + "\nscreenshot:" + dir.file("before.png") +
                             "\nF12\nEsc\nF4\nwait-until:view=Satellites\nF1\nwait-until:view=Location\nscreenshot:" + dir.file("switched.png") +
                             "\nwait-until:lines=" + std::to_string(all) + "\nscreenshot:" + dir.file("after.png") +
                             "\nF9\n";
    ProgramRun run = headless_run(dir, "[comm]\nCom1Device=" + receiver.device + "\n", keys, {});
    run.data = &feeds;
    run.whileRunning = feed_twice;
    ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;

    const Picture before = read_png(dir.file("before.png")), switched = read_png(dir.file("switched.png")),
                  after = read_png(dir.file("after.png"));
    ASSERT_GT(before.width, 0);
    ASSERT_EQ(switched.width, before.width);
    ASSERT_EQ(after.width, before.width);
    // The switch wiped the readouts: the check below is of a real redraw.
    EXPECT_GT(pixels_differing_below_title(before, switched), 100);
    EXPECT_EQ(pixels_differing_below_title(before, after), 0);
}
