// The receiver's line through a pseudo-terminal into the real program,
// headless and tracking, with its raw output log: every line the program
// took is a line of that log. Once paced at 115200 baud (8N1, 11,520 bytes
// a second: the captures of the test data once), where no line may be lost,
// and once at the pseudo-terminal's full speed (the captures repeated to
// about 300,000 lines), where the figure is how many arrive and how fast.
//
//   pty_bench
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench_input.h"

namespace {
using Clock = std::chrono::steady_clock;

long count_lines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return static_cast<long>(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

struct PtyRun {
    long sent = 0, logged = 0;
    double seconds = 0;   // from the first byte written to the last line logged
};

// bytesPerSecond 0: as fast as the pseudo-terminal takes them.
bool run_through_pty(const BenchInput& input, long bytesPerSecond, PtyRun* out)
{
    int master = -1, slave = -1;
    char name[128];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return false;
    termios raw;
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    char dirTemplate[] = "/tmp/rovan-pty-bench-XXXXXX";
    const std::string dir = mkdtemp(dirTemplate);
    const std::string log = dir + "/raw.log";
    std::ofstream(dir + "/empty.ini").flush();
    std::ofstream(dir + "/rovan.cfg") << "[files]\nInit=" << dir << "/empty.ini\n[comm]\nCom1Device=" << name
                                      << "\nControl=15\n";
    // Start, then wait for the orderly end this run asks for.
    std::ofstream(dir + "/keys.txt") << "F9\nwait:36000\n";
    const pid_t pid = fork();
    if (pid == 0) {
        close(master);
        close(slave);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("HOME", dir.c_str(), 1);
        const std::string config = dir + "/rovan.cfg", keys = dir + "/keys.txt";
        execl(ROVAN_BENCH_BINARY, "rovan", "--headless", "--config", config.c_str(), "--keys", keys.c_str(),
              log.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The program has the device open once its raw log exists.
    while (!std::filesystem::exists(log)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const auto start = Clock::now();
    size_t done = 0;
    const size_t chunk = bytesPerSecond ? static_cast<size_t>(bytesPerSecond / 100) : 4096;
    while (done < input.bytes.size()) {
        const size_t n = std::min(chunk, input.bytes.size() - done);
        const ssize_t put = write(master, input.bytes.data() + done, n);
        if (put > 0) done += static_cast<size_t>(put);
        if (bytesPerSecond) {
            const auto due = start + std::chrono::duration<double>(static_cast<double>(done) / bytesPerSecond);
            std::this_thread::sleep_until(due);
        }
    }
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
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    out->seconds = std::chrono::duration<double>(lastGrowth - start).count();
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    out->sent = input.lines;
    out->logged = count_lines(log);
    close(master);
    close(slave);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return true;
}
}  // namespace

int main()
{
    const BenchInput once = bench_captures(ROVAN_BENCH_CAPTURES);
    const BenchInput many = bench_repeated(once, 300000);
    if (once.lines == 0) {
        fprintf(stderr, "pty_bench: no captures in %s\n", ROVAN_BENCH_CAPTURES);
        return 1;
    }
    PtyRun paced, full;
    if (!run_through_pty(once, 11520, &paced) || !run_through_pty(many, 0, &full)) {
        fprintf(stderr, "pty_bench: no pseudo-terminal\n");
        return 1;
    }
    printf("%-22s %9s %9s %7s %10s %12s\n", "line", "sent", "logged", "lost", "seconds", "lines/s");
    printf("%-22s %9ld %9ld %7ld %10.3f %12.0f\n", "115200 baud (paced)", paced.sent, paced.logged,
           paced.sent - paced.logged, paced.seconds, paced.logged / paced.seconds);
    printf("%-22s %9ld %9ld %7ld %10.3f %12.0f\n", "full pty speed", full.sent, full.logged, full.sent - full.logged,
           full.seconds, full.logged / full.seconds);
    printf("(anchor of the paced run: the line's own rate, %.0f lines/s)\n",
           once.lines / (static_cast<double>(once.bytes.size()) / 11520));
    if (paced.logged != paced.sent) {
        fprintf(stderr, "pty_bench: %ld lines lost at 115200 baud\n", paced.sent - paced.logged);
        return 1;
    }
    return 0;
}
