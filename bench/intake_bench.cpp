// Sentences per second through the real intake: every capture in the test
// data, repeated, fed through a pseudo-terminal into the serial driver, the
// intake and the decoders; beside it gpsd's gpsdecode on the same input in
// the same run, and the ratio.
//
//   intake_bench [CAPTURE_DIR] [REPEAT]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/screen.h"
#include "receiver/intake.h"
#include "receiver/serial_port.h"
#include "shell/app_context.h"

namespace {
using Clock = std::chrono::steady_clock;

// Adds to the caller's line count rather than setting it, so the count must start at zero. A
// directory that can't be opened yields an empty string, which main reports as no captures.
std::string receiver_output(const std::string& dir, size_t* lines)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            // The length test comes first so that the subtraction can't wrap below zero; it also
            // leaves out a file named just ".log".
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".log") == 0) names.push_back(n);
        }
        closedir(d);
    }
    std::string all;
    for (const std::string& n : names) {
        std::ifstream in(dir + "/" + n, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            all += line + "\n";
            ++*lines;
        }
    }
    return all;
}

int16_t draw_nothing(AppContext*) { return 1; }
void refresh_nothing(AppContext*) {}

// Runs the intake on this thread while a second thread plays the receiver at the master end. The
// time therefore includes the pseudo-terminal's transfer, not decoding alone; -1 means the
// terminal or the port didn't open.
double rovan_seconds(const std::string& input)
{
    int master, slave;
    char name[128];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return -1;
    static AppContext ctx;
    View view = {};
    view.draw = draw_nothing;
    view.refresh = refresh_nothing;
    ctx.currentView = &view;
    // An empty line buffer: the write position at its start, the end one past its last byte.
    ctx.line.write = ctx.line.buffer;
    ctx.line.end = ctx.line.buffer + sizeof ctx.line.buffer;
    ctx.running = 1;
    std::string reason;
    ctx.port = serial_open(name, serial_line_from_control(10), &reason);
    if (!ctx.port) {
        fprintf(stderr, "intake_bench: %s: %s\n", name, reason.c_str());
        return -1;
    }
    bool written = false;
    auto start = Clock::now();
    // A pseudo-terminal holds only a limited amount, so writing the whole input from the reading
    // thread would block with nobody left to drain it.
    std::thread writer([&] {
        size_t done = 0;
        while (done < input.size()) {
            // A write may take less than it was offered, so the position moves by what was
            // accepted: 2500 bytes go as 1024, 1024 and 452 if each is taken whole.
            ssize_t n = write(master, input.data() + done, std::min<size_t>(input.size() - done, 1024));
            if (n > 0) done += static_cast<size_t>(n);
            else usleep(100);
        }
        written = true;
    });
    for (;;) {
        intake_step(&ctx);
        // The loop ends only when the writer has finished, the receive queue is empty and a poll
        // without waiting finds nothing on the descriptor.
        if (!written || serial_received_count(ctx.port) > 0) continue;
        struct pollfd p = {serial_fd(ctx.port), POLLIN, 0};
        if (poll(&p, 1, 0) == 0) break;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The thread uses this function's locals and the master descriptor, so it is joined before
    // either goes away.
    writer.join();
    serial_close(ctx.port);
    close(master);
    close(slave);
    return seconds;
}

// Times the whole process, its start included, but not the writing of its input file.
double gpsdecode_seconds(const std::string& input)
{
    char path[] = "/tmp/rovan-bench-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0 || write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) return -1;
    close(fd);
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(path, O_RDONLY), out = open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execlp("gpsdecode", "gpsdecode", static_cast<char*>(nullptr));
        // Reached only if gpsdecode couldn't be started; the nonzero status becomes -1 in the
        // parent.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    unlink(path);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}
}  // namespace

int main(int argc, char** argv)
{
    std::string dir = argc > 1 ? argv[1] : ROVAN_BENCH_CAPTURES;
    int repeat = argc > 2 ? atoi(argv[2]) : 200;
    size_t lines = 0;
    std::string once = receiver_output(dir, &lines);
    if (once.empty()) {
        fprintf(stderr, "intake_bench: no captures in %s\n", dir.c_str());
        return 1;
    }
    std::string input;
    for (int i = 0; i < repeat; ++i) input += once;
    lines *= static_cast<size_t>(repeat);
    gfx_init(1);

    double ours = rovan_seconds(input);
    double theirs = gpsdecode_seconds(input);
    printf("input: %zu sentences (%zu bytes), the captures repeated %d times\n", lines, input.size(), repeat);
    printf("rovan intake:  %10.0f sentences/s (%.3f s)\n", lines / ours, ours);
    if (theirs > 0) {
        printf("gpsdecode:     %10.0f sentences/s (%.3f s)\n", lines / theirs, theirs);
        // Both took the same lines, so the speed ratio is the inverse of the times: 2 s against
        // gpsdecode's 3 s gives 1.50.
        printf("ratio rovan/gpsdecode: %.2f (goal: at least 1)\n", theirs / ours);
    } else {
        printf("gpsdecode: not available (Debian package gpsd-clients)\n");
    }
    return 0;
}
