/*
 * Starts Xvfb and openbox as child processes, waits until they are ready, and reads windows back
 * through command-line X tools. Each constructor forks and then blocks until its server reports in
 * or the wait runs out, and the destructor ends the child. The window functions go through
 * x_command, which turns a failed or late command into an empty string.
 */
#include "support/x_display.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
void end_process(int pid)
{
    // A pid of -1 means nothing was started, and kill would take it as every process it may
    // signal.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    // Reaps the child, so no zombie stays behind, and returns only once it has ended.
    waitpid(pid, nullptr, 0);
}

void quiet_output()
{
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 1);
    dup2(devnull, 2);
}

// The caller must make sure that four bytes are there from `at` on.
uint32_t be32(const std::string& data, size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
}  // namespace

bool tool_installed(const char* path) { return access(path, X_OK) == 0; }

XServer::XServer(const std::string& screen)
{
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        quiet_output();
        const std::string fd = std::to_string(fds[1]);
        execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        // Reached only when execl fails; _exit leaves without running the test program's exit
        // handlers in the child.
        _exit(127);
    }
    // With the parent's write end closed, read reports the end of the pipe if the server dies
    // early, instead of waiting on.
    close(fds[1]);
    // Xvfb writes the display number it chose once it accepts clients,
    // then a newline in a write of its own: closing the pipe before that
    // has arrived ends the server.
    std::string number;
    // The 15 seconds apply to each byte waited for, not to the whole number.
    pollfd ready{fds[0], POLLIN, 0};
    char c;
    while (number.find('\n') == std::string::npos && poll(&ready, 1, 15000) > 0 && read(fds[0], &c, 1) == 1)
        number += c;
    // Without the newline the number may be cut short, so display stays empty; "99\n" becomes
    // ":99".
    if (number.size() > 1 && number.back() == '\n') display = ":" + number.substr(0, number.size() - 1);
    close(fds[0]);
}

XServer::~XServer() { end_process(pid); }

WindowManager::WindowManager(const std::string& display)
{
    // openbox runs its start-up command once it manages the screen.
    char marker[] = "/tmp/rovan-wm-XXXXXX";
    const int fd = mkstemp(marker);
    if (fd < 0) return;
    close(fd);
    // Only the unique name is wanted: the file has to be gone before the fork, since its return is
    // the sign that openbox ran the start-up command.
    unlink(marker);
    pid = fork();
    if (pid == 0) {
        quiet_output();
        // Set in the child only, so the test's own environment keeps its DISPLAY.
        setenv("DISPLAY", display.c_str(), 1);
        const std::string startup = std::string("touch ") + marker;
        execl("/usr/bin/openbox", "openbox", "--sm-disable", "--startup", startup.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int waited = 0; waited < 15000 && !started; waited += 10) {
        started = std::filesystem::exists(marker);
        if (!started) usleep(10 * 1000);
    }
    unlink(marker);
}

WindowManager::~WindowManager() { end_process(pid); }

std::string x_command(const std::string& display, const std::string& command)
{
    // The command goes to the shell as it stands, so callers quote its arguments themselves.
    const std::string line = "DISPLAY=" + display + " timeout 15 " + command + " 2>/dev/null";
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return "";
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // A command stopped by timeout exits non-zero too, so its partial output is dropped.
    return pclose(pipe) == 0 ? out : "";
}

XwdPicture read_xwd_rgb(const std::string& data)
{
    XwdPicture pic;
    if (data.size() < 100) return pic;
    const uint32_t headerSize = be32(data, 0), width = be32(data, 16), height = be32(data, 20);
    const uint32_t byteOrder = be32(data, 28), bitsPerPixel = be32(data, 44), bytesPerLine = be32(data, 48);
    const uint32_t redMask = be32(data, 56), greenMask = be32(data, 60), blueMask = be32(data, 64);
    const uint32_t colours = be32(data, 76);
    // The pixels follow the header and a colour table of 12 bytes an entry: a 107-byte header with
    // 256 colours puts them at 3179.
    const size_t pixelsAt = headerSize + static_cast<size_t>(colours) * 12;
    if (bitsPerPixel != 32 || data.size() < pixelsAt + static_cast<size_t>(bytesPerLine) * height) return pic;
    // Shifts value and mask down together, then scales to 0..255: under mask 0xF800 a field of 31
    // gives 255 and one of 16 gives 131. An empty mask gives 0.
    auto channel = [](uint32_t value, uint32_t mask) {
        while (mask && !(mask & 1)) value >>= 1, mask >>= 1;
        return mask ? (value & mask) * 255 / mask : 0;
    };
    pic.width = static_cast<int>(width);
    pic.height = static_cast<int>(height);
    pic.rgb.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Rows are stepped by bytesPerLine rather than width * 4, as a row may end in padding.
            const auto* p = reinterpret_cast<const unsigned char*>(data.data() + pixelsAt + y * bytesPerLine + x * 4);
            const uint32_t value = byteOrder == 0 ? uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]
                                                  : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
            pic.rgb[static_cast<size_t>(y) * width + x] =
                channel(value, redMask) << 16 | channel(value, greenMask) << 8 | channel(value, blueMask);
        }
    return pic;
}

std::string rovan_window(const std::string& display)
{
    // --sync waits for a matching window to appear; the time limit in x_command ends that wait.
    std::string window = x_command(display, "xdotool search --sync --name '^ROVAN - '");
    return window.substr(0, window.find('\n'));
}

bool window_geometry(const std::string& display, const std::string& window, WindowGeometry* out)
{
    // xwininfo gives the place on the screen; xdotool counts a window
    // manager's frame offset twice.
    const std::string text = x_command(display, "xwininfo -id " + window);
    const struct {
        const char* label;
        int* field;
    } fields[] = {{"Absolute upper-left X:", &out->x},
                  {"Absolute upper-left Y:", &out->y},
                  {"Width:", &out->w},
                  {"Height:", &out->h}};
    // On false, the fields found before the missing label have already been overwritten in *out.
    for (const auto& f : fields) {
        const size_t at = text.find(f.label);
        if (at == std::string::npos || std::sscanf(text.c_str() + at + std::strlen(f.label), "%d", f.field) != 1)
            return false;
    }
    return true;
}

std::string to_string(const WindowGeometry& g)
{
    return std::to_string(g.w) + "x" + std::to_string(g.h) + " at " + std::to_string(g.x) + "," + std::to_string(g.y);
}
