// Peak memory (resident set) of the real program, headless: idle in the
// Location view, and while it plays a 24-hour log of one fix a second at
// TimeScale 32767. Beside each, the 6 MB the program should stay within.
//
//   rss_bench
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr double GOAL_KB = 6 * 1024;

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
        execl(ROVAN_BENCH_BINARY, "rovan", "--headless", "--config", cfg.c_str(), "--keys", k.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}
}  // namespace

int main()
{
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
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    if (idle < 0 || playing < 0) {
        fprintf(stderr, "rss_bench: the program did not end in order\n");
        return 1;
    }
    printf("%-34s %10s %10s %7s\n", "headless run", "peak KiB", "goal KiB", "ratio");
    printf("%-34s %10ld %10.0f %7.2f\n", "idle, Location view", idle, GOAL_KB, idle / GOAL_KB);
    printf("%-34s %10ld %10.0f %7.2f\n", "24-hour log at TimeScale 32767", playing, GOAL_KB, playing / GOAL_KB);
    return 0;
}
