// The alarms through the real binary, fed by a pseudo-terminal: each goes
// off at the right fix, once, shows inverted and flashing on the status
// line of every view, is acknowledged by a key and comes back only for a new
// event. Standard error carries one line per alarm and acknowledgement.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <iterator>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_receiver.h"
#include "support/scripted_run.h"
#include "support/x_display.h"

namespace {
// A GGA at hh:mm:ss, latitude and longitude in minutes north and east.
std::string gga(int second, double north, double east)
{
    char body[128];
    snprintf(body, sizeof body, "GPGGA,1200%02d,%02d%07.4f,%c,%03d%07.4f,%c,1,08,0.9,10.0,M,0.0,M,,", second % 60,
             static_cast<int>(std::fabs(north) / 60), std::fmod(std::fabs(north), 60.0), north < 0 ? 'S' : 'N',
             static_cast<int>(std::fabs(east) / 60), std::fmod(std::fabs(east), 60.0), east < 0 ? 'W' : 'E');
    return nmea_sentence(body);
}

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Bursts of lines with a pause between them (the fix lost between bursts).
struct Bursts {
    const FakeReceiver* receiver = nullptr;
    std::vector<std::vector<std::string>> bursts;
    int gapMs = 0;
};
void send_bursts(int, void* data)
{
    auto* b = static_cast<Bursts*>(data);
    if (!b->receiver->wait_opened()) return;
    for (const auto& burst : b->bursts) {
        b->receiver->send(burst, 50);
        // The gap is what the alarm is about: time with no position.
        std::this_thread::sleep_for(std::chrono::milliseconds(b->gapMs));
    }
}

// The status line's band, 8 rows from y 182, as 0/1 pixels.
std::vector<int> status_band(const Picture& p, int width)
{
    std::vector<int> band;
    for (int y = 182; y < 190; ++y)
        for (int x = 0; x < width; ++x) band.push_back(p.at(x, y));
    return band;
}
double black_share(const std::vector<int>& band)
{
    size_t black = 0;
    for (int v : band) black += v;
    return static_cast<double>(black) / band.size();
}
}  // namespace

TEST(AlarmsE2E, AnchorWatchWaitsOutTheGracePeriodAndAStrayFix)
{
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    // A minute of latitude is 1852 m: 0.054' is 100 m, 0.108' 200 m.
    const double lat = 44 * 60, lon = 15 * 60;
    std::vector<std::string> lines = {gga(0, lat, lon), gga(1, lat + 0.108, lon), gga(2, lat, lon)};
    int s = 3;
    // Outside for about 3 s (past the 2 s grace), then back inside, then out again.
    for (int i = 0; i < 16; ++i) lines.push_back(gga(s++, lat + 0.054, lon));
    lines.push_back(gga(s++, lat, lon));
    for (int i = 0; i < 16; ++i) lines.push_back(gga(s++, lat + 0.060, lon));
    ReceiverFeed feed{&receiver, lines, 200};
    ProgramRun run = headless_run(dir, "[comm]\nCom1Device=" + receiver.device + "\n",
                                  "F9\nwait-until:alarm=anchor,timeout=20\nEsc\nwait-until:quiet\n"
                                  "wait-until:alarm=anchor,timeout=20\nEsc\nwait-until:lines=" +
                                      std::to_string(intake_lines(lines)) + ",timeout=20\nF9\nAlt+F10\nq\n",
                                  {"--alarm", "anchor=50,2"});
    run.data = &feed;
    run.whileRunning = feed_once_opened;
    const ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;
    // The stray fix was 200 m out; the alarm names the fixes that stayed out.
    EXPECT_EQ(count(result.err, "rovan: alarm anchor: ANCHOR WATCH: 100 m from the anchor (radius 50 m)"), 1u)
        << result.err;
    EXPECT_EQ(count(result.err, "rovan: alarm anchor: ANCHOR WATCH: 111 m"), 1u) << result.err;
    EXPECT_EQ(count(result.err, "rovan: alarm acknowledged"), 2u) << result.err;
    EXPECT_EQ(count(result.err, "rovan: alarm "), 4u) << result.err;
}

TEST(AlarmsE2E, FixLostShowsOnEveryView)
{
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    // Each loss lasts 3 s: the screenshots of one are taken long before the next.
    Bursts bursts{&receiver, {}, 3000};
    for (int b = 0; b < 3; ++b) bursts.bursts.push_back({gga(2 * b, 2640, 900), gga(2 * b + 1, 2640.01, 900)});
    // Location, Satellites and Monitor: each shows the next loss.
    std::string keys = "F9\nwait-until:alarm=fix-lost,timeout=20\nscreenshot:first.png\n";
    const char* views[] = {"F4", "F5"};
    for (const char* view : views)
        keys += std::string("Esc\nwait-until:quiet\n") + view + "\nwait-until:alarm=fix-lost,timeout=20\nscreenshot:" +
                view + ".png\n";
    keys += "Esc\nF9\nAlt+F10\nq\n";
    ProgramRun run = headless_run(dir, "[comm]\nCom1Device=" + receiver.device + "\n", keys, {"--alarm", "fix-lost=1"});
    run.data = &bursts;
    run.whileRunning = send_bursts;
    const ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(count(result.err, "rovan: alarm fix-lost: FIX LOST: no position for 1 s"), 1 + std::size(views))
        << result.err;
    EXPECT_EQ(count(result.err, "rovan: alarm acknowledged"), 1 + std::size(views)) << result.err;

    // "FIX LOST: " is 80 pixels, inverted or plain by the second it was
    // taken in (the flash itself is tested with the clock in hand).
    const std::vector<int> first = status_band(read_png(dir.file("first.png")), 80);
    EXPECT_GT(black_share(first), 0.05);
    for (const char* view : views) {
        SCOPED_TRACE(view);
        const std::vector<int> band = status_band(read_png(dir.file(std::string(view) + ".png")), 80);
        bool same = true, opposite = true;
        for (size_t i = 0; i < band.size(); ++i) {
            same = same && band[i] == first[i];
            opposite = opposite && band[i] != first[i];
        }
        EXPECT_TRUE(same || opposite);
    }
}

// A route from A to B along the equator: a fix half a mile north of it is
// off course (left), then B is reached; Navigate shows the leg's error.
TEST(AlarmsE2E, OffCourseOnTheLegAndArrivalAtTheGoto)
{
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    write_file(dir.file("list.way"), "0000.0000 0000.0000 0 A\n0000.0000 -0010.0000 0 B\n");
    const std::string settings = "[units]\nDistance=1\n[main]\nWayName=B\nWayLoc=0000.0000 -0010.0000 0.0\nWayProximity=200.0\n"
                                 "[files]\nWaypointList=" +
                                 dir.file("list.way") + "\n[comm]\nCom1Device=" + receiver.device +
                                 "\n[alarms]\nOn=9\nOffCourse=500\n";
    const std::vector<std::string> lines = {gga(0, 0, 2), gga(1, 0.1, 3), gga(2, 0.5, 4), gga(3, 0.6, 5),
                                            gga(4, 0.01, 9.99), gga(5, 0.0, 9.995)};
    ReceiverFeed feed{&receiver, lines, 150};
    ProgramRun run = headless_run(dir, settings,
                                  "F5\nF9\nwait-until:alarm=off-course,timeout=20\nscreenshot:nav.png\nEsc\n"
                                  "wait-until:alarm=arrival,timeout=20\nEsc\nwait-until:lines=" +
                                      std::to_string(intake_lines(lines)) + ",timeout=20\nF9\nAlt+F10\nq\n");
    run.data = &feed;
    run.whileRunning = feed_once_opened;
    const ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(count(result.err, "rovan: alarm off-course: OFF COURSE: 0.50 NM off the leg (limit 0.27 NM)"), 1u)
        << result.err;
    EXPECT_EQ(count(result.err, "rovan: alarm arrival: ARRIVAL: B reached"), 1u) << result.err;
    EXPECT_EQ(count(result.err, "rovan: alarm acknowledged"), 2u) << result.err;
}

TEST(AlarmsE2E, BadAlarmOptionsAreRefused)
{
    TempDir dir;
    for (const char* bad : {"anchor", "anchor=-5", "anchor=50,x", "fix-lost=0", "off-course=2parsecs", "sunset"}) {
        SCOPED_TRACE(bad);
        const ProgramResult result = run_scripted(dir, "", "", {"--alarm", bad});
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("alarm"), std::string::npos) << result.err;
    }
}

// The tone for real, in a window: SDL's disk driver writes what the device
// plays. After the alarm the file holds the beep; after the acknowledgement
// only silence follows. Without an audio device the alarm still shows, and
// the missing sound is said once.
namespace {
struct WindowAlarm {
    ProgramResult result;
    std::string audio;
};
WindowAlarm window_alarm(const TempDir& dir, const FakeReceiver& receiver, const std::string& audioDriver,
                         const std::string& display, int losses)
{
    // Each loss lasts 3 s: its second of tone and Esc come long before the next.
    Bursts bursts{&receiver, {}, 3000};
    for (int b = 0; b < losses; ++b) bursts.bursts.push_back({gga(2 * b, 2640, 900), gga(2 * b + 1, 2640.01, 900)});
    std::string keys = "F9\n";
    // The tone plays a second, then a second after Esc must be silent.
    for (int b = 0; b < losses; ++b) keys += "wait-until:alarm=fix-lost,timeout=20\nwait:1\nEsc\nwait-until:quiet\n";
    keys += "wait:1\nF9\nAlt+F10\nq\n";
    ProgramRun run = headless_run(dir, "[comm]\nCom1Device=" + receiver.device + "\n", keys, {"--alarm", "fix-lost=1"});
    run.args.erase(run.args.begin());   // no --headless: a window on the test's display
    const std::string audio = dir.file("tone.raw");
    run.env = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=" + audioDriver,
               "SDL_DISKAUDIOFILE=" + audio, "ASAN_OPTIONS=detect_leaks=0"};
    run.data = &bursts;
    run.whileRunning = send_bursts;
    WindowAlarm out;
    out.result = run_rovan(run);
    out.audio = read_file(audio);
    return out;
}
}  // namespace

TEST(AlarmsE2E, TheToneIsPlayedUntilAcknowledged)
{
    if (!tool_installed("/usr/bin/Xvfb")) GTEST_SKIP() << "needs xvfb";
    XServer server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    const WindowAlarm run = window_alarm(dir, receiver, "disk", server.display, 1);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    ASSERT_NE(run.result.err.find("rovan: alarm fix-lost"), std::string::npos) << run.result.err;
    // 16-bit mono samples at 48 kHz.
    const auto* samples = reinterpret_cast<const int16_t*>(run.audio.data());
    const size_t count = run.audio.size() / 2;
    ASSERT_GT(count, 48000u) << "the device played less than a second";
    int loudest = 0;
    for (size_t i = 0; i < count; ++i) loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
    EXPECT_GT(loudest, 8000) << "no beep in the tone file";
    // The last half second (after Esc and a second's wait) is silence.
    for (size_t i = count - 24000; i < count; ++i) ASSERT_EQ(samples[i], 0) << "sample " << i << " of " << count;
}

TEST(AlarmsE2E, WithoutAnAudioDeviceTheAlarmStillShowsAndSaysSoOnce)
{
    if (!tool_installed("/usr/bin/Xvfb")) GTEST_SKIP() << "needs xvfb";
    XServer server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    const WindowAlarm run = window_alarm(dir, receiver, "no-such-driver", server.display, 2);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(count(run.result.err, "rovan: alarm fix-lost: FIX LOST"), 2u) << run.result.err;
    EXPECT_EQ(count(run.result.err, "rovan: no sound for the alarms: "), 1u) << run.result.err;
}
