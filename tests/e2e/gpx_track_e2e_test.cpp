// The live GPX track through the real binary: gpsbabel reads it while the
// program records, after a normal stop and after kill -9 at random moments
// (every point in the file before the kill is there after it, and the next
// start completes a file cut short); the points are the fixes fed.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_receiver.h"
#include "support/scripted_run.h"
#include "support/tool_run.h"

namespace {
// Fix i: an RMC, a GGA and a GSA of the same second, a few metres apart each.
std::vector<std::string> fix_lines(int i)
{
    char rmc[128], gga[128];
    const int second = i % 60, minute = (i / 60) % 60, hour = 10 + i / 3600;
    const double north = 7.0 + i * 0.0005;
    snprintf(rmc, sizeof rmc, "GPRMC,%02d%02d%02d,A,44%07.4f,N,01512.0000,E,5.0,90.0,010626,,", hour, minute, second,
             north);
    snprintf(gga, sizeof gga, "GPGGA,%02d%02d%02d,44%07.4f,N,01512.0000,E,1,08,0.9,12.5,M,0.0,M,,", hour, minute,
             second, north);
    return {nmea_sentence(rmc), nmea_sentence(gga), nmea_sentence("GPGSA,A,3,04,05,09,12,24,,,,,,,,2.5,0.9,2.3")};
}

size_t points_in(const std::string& path)
{
    const std::string text = read_file(path);
    size_t n = 0;
    for (size_t at = text.find("</trkpt>"); at != std::string::npos; at = text.find("</trkpt>", at + 1)) ++n;
    return n;
}

// The points gpsbabel reads from the file, or -1 when it refuses it.
long gpsbabel_points(const std::string& path)
{
    const ProgramResult r = run_program({"gpsbabel", "-t", "-i", "gpx", "-f", path, "-o", "unicsv", "-F", "-"});
    if (r.status != 0) return -1;
    return static_cast<long>(text_lines(r.out).size()) - 1;   // the header line
}

bool have_gpsbabel() { return run_program({"gpsbabel", "-V"}).status == 0; }

// Feeds fixes until stopped; then (whileRunning) waits for the file to hold
// `target` points and acts.
struct Session {
    const FakeReceiver* receiver = nullptr;
    std::string track;
    int firstFix = 0;
    size_t target = 0;
    bool kill = false;          // kill -9 at the target; otherwise check gpsbabel and let it end
    size_t seen = 0;            // points in the file when it acted
    long babelWhileRecording = -2;
    int fed = 0;
};

void drive(int pid, void* data)
{
    auto* s = static_cast<Session*>(data);
    if (!s->receiver->wait_opened()) return;
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        for (int i = s->firstFix; !stop; ++i) {
            s->receiver->send(fix_lines(i), 0);
            ++s->fed;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    // Polling the file is waiting for the event: the points that are there.
    while (points_in(s->track) < s->target) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    s->seen = points_in(s->track);
    if (s->kill) ::kill(pid, SIGKILL);
    else {
        s->babelWhileRecording = gpsbabel_points(s->track);
        ::kill(pid, SIGTERM);
    }
    stop = true;
    feeder.join();
}
}  // namespace

TEST(GpxTrackE2E, PointsAreTheFixesFedAndGpsbabelReadsThemAfterAStop)
{
    if (!have_gpsbabel()) GTEST_SKIP() << "gpsbabel is not installed";
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    const std::string track = dir.file("run.gpx");
    ReceiverFeed feed{&receiver, {}, 5};
    const int fixes = 25;
    for (int i = 0; i < fixes; ++i)
        for (const std::string& line : fix_lines(i)) feed.lines.push_back(line);
    ProgramRun run = headless_run(dir, "[comm]\nCom1Device=" + receiver.device + "\n",
                                  "F9\nwait-until:lines=" + std::to_string(intake_lines(feed.lines)) +
                                      ",timeout=20\nF9\nAlt+F10\nq\n",
                                  {"--track", track});
    run.data = &feed;
    run.whileRunning = feed_once_opened;
    const ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(points_in(track), static_cast<size_t>(fixes));
    EXPECT_EQ(gpsbabel_points(track), fixes);
    const std::string text = read_file(track);
    EXPECT_NE(text.find("<trkpt lat=\"44.116667\" lon=\"15.200000\"><ele>12.5</ele><time>2026-06-01T10:00:00Z</time>"
                        "<fix>3d</fix><sat>8</sat><hdop>0.9</hdop><extensions><gpxtpx:TrackPointExtension>"
                        "<gpxtpx:speed>2.57</gpxtpx:speed><gpxtpx:course>90</gpxtpx:course>"),
              std::string::npos)
        << text.substr(0, 800);
}

TEST(GpxTrackE2E, KilledAtRandomMomentsNothingSyncedIsLost)
{
    if (!have_gpsbabel()) GTEST_SKIP() << "gpsbabel is not installed";
    TempDir dir;
    const std::string track = dir.file("killed.gpx");
    std::mt19937 random(25);
    int nextFix = 0;
    size_t before = 0;
    for (int round = 0; round < 51; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        FakeReceiver receiver;
        ASSERT_FALSE(receiver.device.empty());
        Session s;
        s.receiver = &receiver;
        s.track = track;
        s.firstFix = nextFix;
        s.target = before + 1 + random() % 15;
        // The last round ends in order, after gpsbabel read the file while it was being written.
        s.kill = round < 50;
        ProgramRun run = headless_run(dir, "[comm]\nCom1Device=" + receiver.device + "\n", "F9\nstay\n",
                                      {"--track", track});
        run.data = &s;
        run.whileRunning = drive;
        run.timeoutSeconds = 30;
        const ProgramResult result = run_rovan(run);
        EXPECT_EQ(result.status, s.kill ? 128 + SIGKILL : 1) << result.err;
        const size_t after = points_in(track);
        // Every point that was in the file before the kill is there after it.
        ASSERT_GE(after, s.seen);
        ASSERT_GE(s.seen, s.target);
        if (round % 10 == 9) {
            EXPECT_EQ(gpsbabel_points(track), static_cast<long>(after)) << "after a kill";
        }
        if (!s.kill) {
            EXPECT_GE(s.babelWhileRecording, static_cast<long>(s.seen)) << "while recording";
        }
        before = after;
        nextFix += s.fed + 1;
    }
    EXPECT_EQ(gpsbabel_points(track), static_cast<long>(before));
    EXPECT_GE(before, 50u);
}
