// The real binary, headless, reading a gpsd of the test's own on loopback:
// a server that answers the watch as gpsd does and then sends what the case
// needs. A gpsd that floods NMEA must not grow the program's memory, stop
// its screen or keep it from ending; a line longer than any gpsd sends is
// dropped and the lines after it still come.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_gpsd.h"
#include "support/fake_receiver.h"
#include "support/held_start.h"
#include "support/local_port.h"
#include "support/scripted_run.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string with_checksum(const std::string& body)
{
    unsigned sum = 0;
    for (const char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// An RMC a second from midnight on, so that every screen the flood leaves
// shows another time.
std::string rmc_at(unsigned second)
{
    char body[96];
    snprintf(body, sizeof body, "GPRMC,%02u%02u%02u.00,A,3330.5000,S,15112.2500,E,5.0,90.0,010124,,,A",
             second / 3600 % 24, second / 60 % 60, second % 60);
    return with_checksum(body);
}

long rss_kb(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Ended: gone, or a zombie waiting for the test to take its status.
bool has_ended(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t paren = text.rfind(')');
    return paren == std::string::npos || paren + 2 >= text.size() || text[paren + 2] == 'Z';
}

template <typename Condition>
bool wait_until(Condition condition, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        usleep(5 * 1000);
    }
    return true;
}

ProgramRun headless_on(const TempDir& dir, const std::string& device, const std::string& keys)
{
    ProgramRun run = headless_run(dir, "[comm]\nCom1Device=" + device + "\n",
                                  keys,
                                  {dir.file("raw.log")});
    return run;
}

}  // namespace

// Three seconds of flood are enough: a program that stays in one read grows
// by far more than the bound within the first. The screen goes on: the
// script's screenshots come at their times and show the flood's clock
// moving on.
TEST(GpsdStreamE2E, FloodingGpsdKeepsMemoryFlatTheScreenGoingAndSigtermAnswered)
{
    constexpr int SHOTS = 6;   // one each half second
    FakeGpsd gpsd([](FakeGpsd* self, int client) {
        std::string burst;
        for (unsigned second = 0; !self->stop; second += 50) {
            burst.clear();
            for (unsigned i = 0; i < 50; ++i) burst += rmc_at(second + i);
            if (!self->send_text(client, burst)) return;
        }
    });
    ASSERT_GT(gpsd.port, 0);
    TempDir dir;
    std::string keys = "F9\n";
    // Real time: the screen is sampled while gpsd floods the program.
    for (int i = 0; i < SHOTS; ++i) keys += "wait:0.5\nscreenshot:" + dir.file("shot" + std::to_string(i) + ".png") + "\n";
    keys += "stay\n";
    ProgramRun run = headless_on(dir, "gpsd://127.0.0.1:" + std::to_string(gpsd.port), keys);
    // The sanitizer holds freed memory back for a while (256 MB of it): kept
    // small, what is left is the program's own.
    const char* sanitizer = getenv("ASAN_OPTIONS");
    run.env.push_back("ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") +
                      ":quarantine_size_mb=1:thread_local_quarantine_size_kb=64");
    run.timeoutSeconds = 20;
    struct Watch {
        FakeGpsd* gpsd;
        const TempDir* dir;
        long firstKb = -1, mostKb = -1;
        int shots = 0;
        double endMs = -1;
    } watch{&gpsd, &dir};
    run.data = &watch;
    run.whileRunning = [](int pid, void* data) {
        auto* w = static_cast<Watch*>(data);
        // Flooding: the program has taken a megabyte.
        if (!wait_until([&] { return w->gpsd->sent > 1024 * 1024; }, 20000)) return;
        w->firstKb = w->mostKb = rss_kb(pid);
        for (int i = 0; i < SHOTS; ++i) {
            const std::string shot = w->dir->file("shot" + std::to_string(i) + ".png");
            const bool came = wait_until(
                [&] {
                    w->mostKb = std::max(w->mostKb, rss_kb(pid));
                    return access(shot.c_str(), F_OK) == 0;
                },
                3000);
            if (!came) break;
            w->shots++;
        }
        w->mostKb = std::max(w->mostKb, rss_kb(pid));
        const auto asked = Clock::now();
        kill(pid, SIGTERM);
        if (wait_until([&] { return has_ended(pid); }, 5000))
            w->endMs = std::chrono::duration<double, std::milli>(Clock::now() - asked).count();
    };
    ProgramResult result = run_rovan(run);
    ASSERT_GT(watch.firstKb, 0) << "the flood never started";
    EXPECT_LE(watch.mostKb - watch.firstKb, 20 * 1024) << "from " << watch.firstKb << " kB";
    EXPECT_EQ(watch.shots, SHOTS) << "the screen stopped";
    if (watch.shots == SHOTS) {
        const std::string first = read_file(dir.file("shot0.png"));
        const std::string last = read_file(dir.file("shot" + std::to_string(SHOTS - 1) + ".png"));
        EXPECT_NE(first, last) << "the screen did not change during the flood";
    }
    EXPECT_GE(watch.endMs, 0) << "SIGTERM not answered";
    EXPECT_LT(watch.endMs, 1000);
    EXPECT_EQ(result.status, 1) << result.err;
}

// Longer than libgps's own buffer of 8 KB: the line is dropped, the
// connection stays and the lines after it are read.
TEST(GpsdStreamE2E, OverLongLineIsDroppedAndTheFollowingLinesRead)
{
    const std::vector<std::string> after = {rmc_at(10), rmc_at(11), rmc_at(12)};
    FakeGpsd gpsd([&after](FakeGpsd* self, int client) {
        self->send_text(client, with_checksum("GPTXT,01,01,02," + std::string(100000, 'A')));
        for (const std::string& line : after) self->send_text(client, line);
        while (!self->stop) usleep(10 * 1000);   // the connection stays up
    });
    ASSERT_GT(gpsd.port, 0);
    TempDir dir;
    ProgramRun run = headless_on(dir, "gpsd://127.0.0.1:" + std::to_string(gpsd.port), "F9\nstay\n");
    std::string rawLog = dir.file("raw.log");
    run.data = &rawLog;
    run.whileRunning = [](int pid, void* data) {
        wait_for_lines(*static_cast<std::string*>(data), 3, 10000);
        kill(pid, SIGTERM);
    };
    ProgramResult result = run_rovan(run);
    EXPECT_EQ(result.status, 1) << result.err;
    std::vector<std::string> expected;
    for (const std::string& line : after) expected.push_back(trimmed(line));
    EXPECT_EQ(read_lines(rawLog), expected);
}
