// The host under the program: which backend runs, how the loop sleeps and
// the memory figure for the About box (the clocks are clock.cpp's).
#include "platform/host/host.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include "platform/host/host_internal.h"
#include "platform/host/keys.h"

namespace {

// What the host part keeps: the process runs under one host, and the host's
// calls (the clock, the sleep, the backend's) take no handle, so this is the
// one instance of it.
struct HostState {
    HostBackend backend = HostBackend::None;
    HostQuitHook quitHook = nullptr;
};
HostState host;

bool display_available()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

std::string display_name()
{
    const char* x11 = std::getenv("DISPLAY");
    if (x11 && *x11) return x11;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland ? wayland : "";
}

// Where the console's display devices are; tests name a folder of their own.
std::string drm_folder()
{
    const char* dir = std::getenv("ROVAN_DRM_DIR");
    return dir && *dir ? dir : "/dev/dri";
}

// Why the console's display device cannot be used by this user, "" when it can
// be opened (SDL opens it again itself).
std::string drm_device_refusal(const std::string& device)
{
    const int fd = open(device.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return device + ": " + std::strerror(errno);
    close(fd);
    return "";
}

bool fd_readable(int fd)
{
    if (fd < 0) return false;
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && p.revents != 0;
}

}  // namespace

// ---- Backends ------------------------------------------------------------

HostBackend host_backend() { return host.backend; }

std::string drm_device_in(const std::string& folder)
{
    std::error_code failed;
    std::string first;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("card", 0) != 0) continue;
        if (first.empty() || entry.path().string() < first) first = entry.path().string();
    }
    return first;
}

VideoChoice video_choice(bool headless, bool displayNamed, const std::string& drmDevice)
{
    if (headless) return VideoChoice::Headless;
    if (displayNamed) return VideoChoice::Desktop;
    return drmDevice.empty() ? VideoChoice::Headless : VideoChoice::Console;
}

bool host_start(const HostOptions& options, std::string* error)
{
    host_stop();
    // A bad script is refused before any window opens.
    std::vector<KeyScriptEntry> entries;
    if (!options.keysFile.empty() && !key_script_load(options.keysFile, &entries, error)) return false;

    const bool displayNamed = display_available();
    const std::string drmDevice = options.headless || displayNamed ? "" : drm_device_in(drm_folder());
    const VideoChoice choice = video_choice(options.headless, displayNamed, drmDevice);
    // A display that is named but cannot be opened (a stale DISPLAY over
    // SSH) ends the start: running headless instead would leave a window
    // user looking at nothing.
    if (choice == VideoChoice::Desktop) {
        std::string why;
        if (!sdl_backend_start(options, nullptr, &why)) {
            if (error) *error = "Can't open a window on display " + display_name() + ": " + why +
                                "; --headless runs without a window";
            return false;
        }
        host.backend = HostBackend::Window;
    }
    // A board on its console (no desktop, a screen attached) shows the
    // screen through SDL's KMS/DRM driver. When that cannot be had the
    // program runs headless, as it does where no screen is attached, and
    // says why, since someone may be looking at a blank console.
    if (choice == VideoChoice::Console) {
        std::string why = drm_device_refusal(drmDevice);
        if (why.empty() && sdl_backend_start(options, "kmsdrm", &why)) {
            host.backend = HostBackend::Window;
        } else {
            std::fprintf(stderr, "rovan: can't show the screen on the console through SDL's kmsdrm driver (%s): %s; "
                                 "running without a window\n", drmDevice.c_str(), why.c_str());
        }
    }
    if (host.backend != HostBackend::Window) host.backend = HostBackend::Headless;
    // Headless, no script is an empty one: the first key read ends the run.
    // In a window a script is optional and the window's keys come as well.
    if (host.backend == HostBackend::Headless || !options.keysFile.empty()) key_script_begin(std::move(entries));
    return true;
}

void host_stop()
{
    if (host.backend == HostBackend::Window) sdl_backend_stop();
    key_script_stop();
    host.backend = HostBackend::None;
}

bool host_is_headless() { return host.backend != HostBackend::Window; }

void host_present()
{
    if (host.backend == HostBackend::Window) sdl_backend_present(false);
}

void host_set_title(const std::string& title)
{
    if (host.backend == HostBackend::Window) sdl_backend_set_title(title);
}

bool host_window_geometry(int* scale, int* x, int* y)
{
    return host.backend == HostBackend::Window && sdl_backend_geometry(scale, x, y);
}

void host_set_quit_hook(HostQuitHook hook) { host.quitHook = hook; }

bool host_run_quit_hook()
{
    if (!host.quitHook) return false;
    host.quitHook();
    return true;
}

void host_pump_events()
{
    if (host.backend != HostBackend::Window) return;
    sdl_backend_pump();
    if (sdl_backend_take_quit() && !host_run_quit_hook()) key_queue_push(KEY_ESC);
}

WaitResult host_wait(int receiverFd, int timeoutMs)
{
    const int64_t deadline = timeoutMs < 0 ? -1 : host_monotonic_ms() + timeoutMs;
    for (;;) {
        if (signal_pending()) return WaitResult::Signal;
        if (key_ready()) return WaitResult::Key;
        if (fd_readable(receiverFd)) return WaitResult::Receiver;
        if (HostSleep sleep = host_injected_sleep()) {
            sleep(timeoutMs < 0 ? -1 : timeoutMs * int64_t{1000000});
            return WaitResult::Timeout;
        }

        const int64_t now = host_monotonic_ms();
        if (deadline >= 0 && now >= deadline) return WaitResult::Timeout;
        int64_t slice = deadline < 0 ? -1 : deadline - now;
        // A script's wait: ends on its own; wake then to hand out the next line.
        const int64_t scriptDeadline = key_script_deadline_ms();
        if (scriptDeadline >= 0) {
            const int64_t untilScript = std::max<int64_t>(0, scriptDeadline - now);
            slice = slice < 0 ? untilScript : std::min(slice, untilScript);
        }
        slice = std::min<int64_t>(slice, 24 * 3600 * 1000);

        if (host.backend == HostBackend::Window) {
            sdl_backend_present(false);
            sdl_backend_sleep(receiverFd, static_cast<int>(slice));
        } else {
            pollfd fds[2] = {{receiverFd, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
            if (poll(fds, 2, static_cast<int>(slice)) > 0 && fds[1].revents) signal_drain_wake();
        }
    }
}

uint64_t host_free_memory()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        unsigned long long kib = 0;
        if (std::sscanf(line.c_str(), "MemAvailable: %llu kB", &kib) == 1) return kib * 1024;
    }
    // Kernels before 3.14 have no MemAvailable.
    struct sysinfo info {};
    if (sysinfo(&info) == 0) return static_cast<uint64_t>(info.freeram) * info.mem_unit;
    return 0;
}
