// A flood of AIS through a pseudo-terminal into the real program, headless,
// tracking, on the Map view of a chart holding the traffic: 100,000 AIS
// lines a minute (the simulator's 200 vessels of rovan-sim --ais, their
// static data, class B and fragments included, topped up with class A
// position reports from a pool of many more MMSIs than the target table
// holds, so that it is full within a second and drops vessels all along),
// and among them the receiver's RMC and GGA once a second.
//
// Reported:
//   memory   the program's resident set every 5 s and its peak; once the
//            table is full it should stay flat
//   decoded  AIS messages the program decoded (--print-ais) against those
//            sent, fixes summarised (--print-summary) against RMC sent,
//            lines in its raw log against lines sent
//   keys     how long a key took to be answered: the key script alternates
//            F1 and F3 (Location and Map views), each key due half a second
//            after a screenshot and followed by another; the second
//            screenshot's time less the first's and the half second is the
//            time from when the key was due to its view drawn and written
//
// The keys come from the headless key script, fed from the same points of
// the main loop as a window's keys (its wait for input), so the figure is
// the loop's own delay under the flood; no display is needed.
//
//   ais_flood_bench [SECONDS [LINES_PER_MINUTE [MMSIS]]]
//   (defaults: 60 s, 100000 lines a minute, 5000 MMSIs)
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "map/pcx_file.h"
#include "receiver/ais.h"
#include "sim/ais_encoder.h"
#include "sim/ais_traffic.h"

namespace {
using Clock = std::chrono::steady_clock;

// Own ship off Zadar, still: degrees, east positive.
constexpr double OWN_LAT = 44.10, OWN_LON = 15.20;

long count_lines(const std::string& path, const char* prefix = nullptr)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    long n = 0;
    while (std::getline(in, line))
        if (!prefix || line.compare(0, std::strlen(prefix), prefix) == 0) ++n;
    return n;
}

std::string nmea(const std::string& body)
{
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

std::string degrees_minutes(double degrees, int width)
{
    const double a = std::fabs(degrees);
    const int d = static_cast<int>(a);
    char text[32];
    snprintf(text, sizeof text, "%0*d%07.4f", width, d, (a - d) * 60.0);
    return text;
}

// The receiver's two sentences of second `t` (of the day).
std::string own_fix(long t)
{
    char time[16];
    snprintf(time, sizeof time, "%02ld%02ld%02ld", t / 3600 % 24, t / 60 % 60, t % 60);
    const std::string lat = degrees_minutes(OWN_LAT, 2) + ",N", lon = degrees_minutes(OWN_LON, 3) + ",E";
    return nmea(std::string("GPRMC,") + time + ",A," + lat + "," + lon + ",0.0,0.0,210625,,") +
           nmea(std::string("GPGGA,") + time + "," + lat + "," + lon + ",1,08,0.9,5.4,M,46.9,M,,");
}

// A class A position report of pool vessel `i`, somewhere within 20 minutes of own ship.
std::string pool_report(uint32_t i, long second)
{
    AisMessage m;
    m.type = 1;
    m.mmsi = 238000000 + i;
    m.hasPosition = true;
    const double lat = OWN_LAT + ((i * 7919) % 400 - 200) / 600.0, lon = OWN_LON + ((i * 104729) % 400 - 200) / 600.0;
    m.lat = static_cast<int32_t>(std::lround(lat * 600000));
    m.lon = static_cast<int32_t>(std::lround(lon * 600000));
    m.speed = static_cast<uint16_t>(i % 150);
    m.course = static_cast<uint16_t>(i * 37 % 3600);
    m.heading = static_cast<uint16_t>(m.course / 10);
    m.status = 0;
    m.second = static_cast<uint8_t>(second % 60);
    std::string out;
    for (const std::string& s : ais_sentences(ais_message_bits(m), "AI", false, 'A', 0)) out += s + "\r\n";
    return out;
}

// A blank chart of 2000 x 1200 pixels, 20 a minute, centred on own ship.
bool write_chart(const std::string& path)
{
    const MapCalibration c{static_cast<float>(OWN_LAT * 60 + 30), static_cast<float>(-OWN_LON * 60 - 50), -20.0f,
                           -20.0f, 0};
    PcxWriter w;
    std::string error;
    if (!pcx_writer_open(&w, path, 2000, 1200, &c, &error)) return false;
    std::vector<uint8_t> row(w.rowBytes, 0);
    for (int y = 0; y < 1200; ++y) pcx_writer_row(&w, row.data());
    return pcx_writer_close(&w, &error) == 1;
}

long rss_kib(pid_t pid, const char* field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = -1;
    while (in >> key)
        if (key == field) {
            in >> value;
            return value;
        }
        else in.ignore(1 << 12, '\n');
    return -1;
}

double mtime_seconds(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return -1;
    return static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
}

// User and system time so far: fields 14 and 15 of stat (the name in field 2 has no blanks).
double cpu_seconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    long ticks = 0;
    for (int i = 1; i <= 15 && in >> field; ++i)
        if (i >= 14) ticks += atol(field.c_str());
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Sent {
    long lines = 0, aisMessages = 0, fixes = 0;
};
}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? atoi(argv[1]) : 60;
    const long perMinute = argc > 2 ? atol(argv[2]) : 100000;
    const uint32_t pool = argc > 3 ? static_cast<uint32_t>(atol(argv[3])) : 5000;
    if (seconds < 5 || seconds > 3600 || perMinute < 0 || pool == 0) {
        fprintf(stderr, "usage: ais_flood_bench [SECONDS (5 to 3600) [LINES_PER_MINUTE [MMSIS]]]\n");
        return 2;
    }
    int master = -1, slave = -1;
    char name[128];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        fprintf(stderr, "ais_flood_bench: no pseudo-terminal\n");
        return 1;
    }
    termios raw;
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    char dirTemplate[] = "/tmp/rovan-ais-flood-XXXXXX";
    const std::string dir = mkdtemp(dirTemplate);
    const std::string log = dir + "/raw.log", out = dir + "/out.txt", chart = dir + "/chart.pcx";
    if (!write_chart(chart)) {
        fprintf(stderr, "ais_flood_bench: can't write the chart\n");
        return 1;
    }
    std::ofstream(dir + "/empty.ini").flush();
    std::ofstream(dir + "/rovan.cfg") << "[files]\nInit=" << dir << "/empty.ini\nMap=" << chart
                                      << "\n[comm]\nCom1Device=" << name << "\nControl=15\n";
    // Tracking on, then the key pairs, the first a few seconds in (the table full).
    const int pairs = std::max(1, seconds - 4);
    {
        std::ofstream keys(dir + "/keys.txt");
        keys << "F3\nF9\nwait:3\n";
        for (int k = 0; k < pairs; ++k)
            keys << "screenshot:" << dir << "/a" << k << ".png\nwait:0.5\n" << (k % 2 ? "F3" : "F1")
                 << "\nscreenshot:" << dir << "/b" << k << ".png\nwait:0.5\n";
        keys << "stay\n";
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(master);
        close(slave);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        const int err = open((dir + "/err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        setenv("HOME", dir.c_str(), 1);
        const std::string config = dir + "/rovan.cfg", keys = dir + "/keys.txt";
        execl(ROVAN_BENCH_BINARY, "rovan", "--headless", "--config", config.c_str(), "--keys", keys.c_str(),
              "--print-summary", "--print-ais", log.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The program has the device open once its raw log exists.
    while (!std::filesystem::exists(log)) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            fprintf(stderr, "ais_flood_bench: rovan ended before it opened the line\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    const AisTraffic traffic = ais_traffic_make(AIS_TRAFFIC_MAX, OWN_LAT, OWN_LON, 0, 0);
    Sent sent;
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        // Each second: the fix, the simulator's traffic of that second, then
        // pool reports to the rate, written in tenths of a second.
        const auto start = Clock::now();
        const long perSecond = perMinute / 60;
        uint32_t next = 0;
        for (long s = 0; s < seconds; ++s) {
            std::vector<std::string> lines;
            lines.push_back(own_fix(12 * 3600 + s));
            sent.fixes++;
            for (const std::string& a : ais_traffic_second(traffic, s)) {
                std::string line = a;
                if (line.empty() || line.back() != '\n') line += "\r\n";
                // A message's last fragment: !AIVDM,N,N,...
                if (line.size() > 11 && line[7] == line[9]) sent.aisMessages++;
                lines.push_back(line);
            }
            long ais = static_cast<long>(lines.size()) - 1;
            while (ais < perSecond) {
                lines.push_back(pool_report(next, s));
                next = (next + 1) % pool;
                sent.aisMessages++;
                ++ais;
            }
            for (int tenth = 0; tenth < 10; ++tenth) {
                std::string chunk;
                for (size_t i = lines.size() * tenth / 10; i < lines.size() * (tenth + 1) / 10; ++i) chunk += lines[i];
                size_t done = 0;
                while (done < chunk.size()) {
                    const ssize_t put = write(master, chunk.data() + done, chunk.size() - done);
                    if (put > 0) done += static_cast<size_t>(put);
                }
                std::this_thread::sleep_until(start + std::chrono::milliseconds(s * 1000 + (tenth + 1) * 100));
            }
            sent.lines += 2 + ais;
        }
        writing = false;
    });

    // Memory every second while the flood runs.
    std::vector<long> rss;
    while (writing) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        rss.push_back(rss_kib(pid, "VmRSS:"));
    }
    writer.join();
    // Until the log has stopped growing for half a second.
    long logged = -1;
    auto lastGrowth = Clock::now();
    for (;;) {
        const long now = count_lines(log);
        if (now != logged) {
            logged = now;
            lastGrowth = Clock::now();
        } else if (Clock::now() - lastGrowth > std::chrono::milliseconds(500)) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const long peak = rss_kib(pid, "VmHWM:");
    const double cpu = cpu_seconds(pid);
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    close(slave);

    std::vector<double> delays;
    int switched = 0;
    std::string before;
    for (int k = 0; k < pairs; ++k) {
        const double a = mtime_seconds(dir + "/a" + std::to_string(k) + ".png");
        const double b = mtime_seconds(dir + "/b" + std::to_string(k) + ".png");
        if (a < 0 || b < 0) continue;
        delays.push_back((b - a - 0.5) * 1000.0);
        // The view changed: this key's screenshot is not the one before it.
        std::ifstream in(dir + "/b" + std::to_string(k) + ".png", std::ios::binary);
        const std::string shot((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (k > 0 && shot != before) ++switched;
        before = shot;
    }
    std::sort(delays.begin(), delays.end());

    // Summary lines end in the fix's UTC time: the seconds whose position came through.
    long decoded = 0;
    std::vector<std::string> times;
    {
        std::ifstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("{", 0) == 0) ++decoded;
            // Only the times sent (12:00:00 on): a line before the first fix has none of them.
            else if (line.size() > 8 && line.compare(line.size() - 8, 3, "12:") == 0)
                times.push_back(line.substr(line.size() - 8));
        }
    }
    std::sort(times.begin(), times.end());
    const long summaries = static_cast<long>(std::unique(times.begin(), times.end()) - times.begin());
    printf("ais_flood_bench: %d s at %ld lines a minute (%ld a second), %u pool MMSIs + %d simulated vessels\n",
           seconds, perMinute, perMinute / 60, pool, AIS_TRAFFIC_MAX);
    printf("  lines sent %ld, in the raw log %ld, lost %ld\n", sent.lines, logged, sent.lines - logged);
    printf("  AIS messages sent %ld, decoded (--print-ais) %ld\n", sent.aisMessages, decoded);
    printf("  fixes sent (RMC+GGA a second) %ld, their seconds in --print-summary %ld\n", sent.fixes, summaries);
    printf("  resident set (kB), every 5 s:");
    for (size_t i = 4; i < rss.size(); i += 5) printf(" %ld", rss[i]);
    printf("\n  resident set at 5 s %ld kB, at the end %ld kB, peak %ld kB\n", rss.size() > 4 ? rss[4] : -1,
           rss.empty() ? -1 : rss.back(), peak);
    if (!delays.empty())
        printf("  key to view drawn (%zu keys, %d views seen to change): median %.1f ms, 95%% %.1f ms, max %.1f ms\n",
               delays.size(), switched, delays[delays.size() / 2], delays[delays.size() * 95 / 100], delays.back());
    printf("  CPU %.1f s in the run (%.0f%% of one core)\n", cpu, 100.0 * cpu / seconds);
    printf("  exit status %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    if (getenv("ROVAN_BENCH_KEEP")) {
        printf("  kept: %s\n", dir.c_str());
    } else {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    return delays.empty() || decoded == 0 ? 1 : 0;
}
