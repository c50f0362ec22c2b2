/*
 * Runs a program as a child process and collects its output, errors and exit status, with the
 * file, text and picture helpers tests use to prepare a run and judge it. run_rovan forks, sets up
 * the child's streams, folder and environment, then alternates between emptying both pipes and
 * asking whether the child has ended. Emptying them throughout matters, since a child facing a
 * full pipe would block and never exit.
 */
#include "support/program_run.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <png.h>
#include <sstream>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {
// Needs a non-blocking descriptor: a read that finds the pipe empty for now then fails and ends
// the loop, as the end of the stream does.
void drain(int fd, std::string* into)
{
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return;
        into->append(buf, static_cast<size_t>(n));
    }
}
}  // namespace

ProgramResult run_rovan(const ProgramRun& run)
{
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return {};
    // A run that names no settings file must not reach the real user's.
    TempDir home;
    // The child leaves only through execv or _exit, so the destructor of `home` runs in the parent
    // alone and the folder lasts for the whole run.
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        if (!run.workDir.empty() && chdir(run.workDir.c_str()) != 0) _exit(126);
        setenv("HOME", home.path.c_str(), 1);
        setenv("XDG_CONFIG_HOME", home.file(".config").c_str(), 1);
        // Applied after the two settings above, so a run can replace them. putenv keeps the
        // pointer it is given, hence the copy.
        for (const std::string& e : run.env) putenv(strdup(e.c_str()));
        if (run.inChild && !run.inChild(run.data)) _exit(77);
        const char* program = run.program.empty() ? ROVAN_BINARY : run.program.c_str();
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program));
        for (const std::string& a : run.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program, argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    fcntl(outPipe[0], F_SETFL, O_NONBLOCK);
    fcntl(errPipe[0], F_SETFL, O_NONBLOCK);
    // Runs to its end before the pipes are first read and before the clock starts, so its time
    // does not count towards the limit.
    if (run.whileRunning) run.whileRunning(pid, run.data);

    ProgramResult result;
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    int status = 0;
    for (;;) {
        struct pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        // Wakes at least every 100 ms, so an exit or the time limit is noticed even when the child
        // prints nothing.
        poll(fds, 2, 100);
        drain(outPipe[0], &result.out);
        drain(errPipe[0], &result.err);
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Compares whole seconds and must exceed the limit: with 5, the child is killed once the
        // difference reads 6.
        if (now.tv_sec - start.tv_sec > run.timeoutSeconds) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.err += "\n[killed after time limit]\n";
            break;
        }
    }
    // Picks up what the child wrote between the last drain and its exit.
    drain(outPipe[0], &result.out);
    drain(errPipe[0], &result.err);
    close(outPipe[0]);
    close(errPipe[0]);
    // Death by a signal is reported as a shell does: SIGKILL, 9, gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

TempDir::TempDir()
{
    char pattern[] = "/tmp/rovan-test-XXXXXX";
    path = mkdtemp(pattern);
}

TempDir::~TempDir()
{
    // With an error code remove_all reports a failed removal instead of throwing out of a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Keeps a carriage return at a line's end, which text_lines removes.
std::vector<std::string> read_lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> text_lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t at = 0;
    // A final line feed adds no empty line, but blank lines inside are kept: "a\r\n\nb\n" gives
    // "a", "" and "b".
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    return out;
}

Picture read_png(const std::string& path)
{
    Picture pic;
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // An unreadable picture gives a default Picture, so callers check the width before looking at
    // pixels.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pic;
    image.format = PNG_FORMAT_GRAY;
    std::vector<unsigned char> grey(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) return pic;
    pic.width = static_cast<int>(image.width);
    pic.height = static_cast<int>(image.height);
    pic.pixels.resize(grey.size());
    // Dark becomes 1 and light 0: grey 127 counts as ink, 128 as background.
    for (size_t i = 0; i < grey.size(); ++i) pic.pixels[i] = grey[i] < 128 ? 1 : 0;
    return pic;
}

bool wait_for_file(const std::string& path, int timeoutMs)
{
    // The file is looked for before the time is checked, so a limit of 0 still looks once. It may
    // exist before its content is complete.
    for (int waited = 0; !std::filesystem::exists(path); waited += 10) {
        if (waited >= timeoutMs) return false;
        usleep(10 * 1000);
    }
    return true;
}
