// Peak memory (resident set) of the real program, headless: idle in the
// Location view, on the Map view of a 32000 x 32000 map, and while it plays
// a 24-hour log of one fix a second at TimeScale 32767. Beside each, the
// 6 MB the program should stay within.
//
//   rss_bench [rovan binary]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "map/pcx_file.h"

namespace {

constexpr double GOAL_KB = 6 * 1024;
const char* program = ROVAN_BENCH_BINARY;

// A calibrated 32000 x 32000 map, mostly white with roads and detail, and
// its row index; false when it cannot be written.
bool write_big_map(const std::string& path)
{
    constexpr int32_t SIDE = 32000;
    const MapCalibration calibration{2731.6667f, 7365.0f, -20.0f, -30.0f, 0};
    PcxWriter w;
    std::string error;
    if (!pcx_writer_open(&w, path, SIDE, SIDE, &calibration, &error)) return false;
    std::vector<uint8_t> row(w.rowBytes);
    for (int32_t y = 0; y < SIDE; ++y) {
        for (uint32_t x = 0; x < w.rowBytes; ++x) {
            const int32_t xb = static_cast<int32_t>(x);
            row[x] = (xb + y / 8) % 97 == 0 || y % 251 == 0 ? 0xFF : (xb * 3 + y / 4) % 41 == 0 ? 0x81 : 0x00;
        }
        pcx_writer_row(&w, row.data());
    }
    return pcx_writer_close(&w, &error) == 1;
}

// The child's peak resident set in KiB, or -1 when it did not end well.
long peak_kib(const std::string& dir, const std::string& config, const std::string& keys)
{
    std::ofstream(dir + "/rovan.cfg") << config;
    std::ofstream(dir + "/keys.txt") << keys;
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", dir.c_str(), 1);
        freopen("/dev/null", "w", stdout);
        const std::string cfg = dir + "/rovan.cfg", k = dir + "/keys.txt";
        execl(program, "rovan", "--headless", "--config", cfg.c_str(), "--keys", k.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1) program = argv[1];
    char dirTemplate[] = "/tmp/rovan-rss-bench-XXXXXX";
    const std::string dir = mkdtemp(dirTemplate);
    {
        std::ofstream log(dir + "/day.log");
        char line[96];
        for (int t = 0; t < 24 * 3600; ++t) {
            snprintf(line, sizeof line, "$GPRMC,%02d%02d%02d,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\n",
                     t / 3600, t / 60 % 60, t % 60);
            log << line;
        }
    }
    const long idle = peak_kib(dir, "", "wait:1\nAlt+F10\nq\n");
    // Tracking > Enable Log Playback, Start; the log lasts about 2.7 s at this scale.
    const long playing = peak_kib(dir, "[misc]\nTimeScale=32767\n[files]\nLog=" + dir + "/day.log\n",
                                  "Alt+F10\nt\np\nF9\nwait:6\nAlt+F10\nq\n");
    // The Map view painted at the position, well inside the map.
    if (!write_big_map(dir + "/big.pcx")) {
        fprintf(stderr, "rss_bench: the big map cannot be written\n");
        return 1;
    }
    const long bigMap = peak_kib(dir, "[main]\nLastLoc=4400.0000 -12000.0000\n[files]\nMap=" + dir + "/big.pcx\n",
                                 "F3\nwait:1\nAlt+F10\nq\n");
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    if (idle < 0 || playing < 0 || bigMap < 0) {
        fprintf(stderr, "rss_bench: the program did not end in order\n");
        return 1;
    }
    printf("%-34s %10s %10s %7s\n", "headless run", "peak KiB", "goal KiB", "ratio");
    printf("%-34s %10ld %10.0f %7.2f\n", "idle, Location view", idle, GOAL_KB, idle / GOAL_KB);
    printf("%-34s %10ld %10.0f %7.2f\n", "Map view, 32000 x 32000 map", bigMap, GOAL_KB, bigMap / GOAL_KB);
    printf("%-34s %10ld %10.0f %7.2f\n", "24-hour log at TimeScale 32767", playing, GOAL_KB, playing / GOAL_KB);
    return 0;
}
