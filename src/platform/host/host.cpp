// The host under the program: which backend runs, how the loop sleeps, the
// clocks, the system clock and the memory figure for the About box.
#include "platform/host/host.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <sys/sysinfo.h>

#include "platform/host/host_internal.h"
#include "platform/host/keys.h"

namespace {

// What the host part keeps: the process runs under one host, and the host's
// calls (the clock, the sleep, the backend's) take no handle, so this is the
// one instance of it.
struct HostState {
    HostBackend backend = HostBackend::None;
    HostQuitHook quitHook = nullptr;
    // The --clock start: seconds added to the host's wall time.
    time_t clockOffset = 0;
    // Clocks the tests put in place of the host's.
    time_t (*injectedNow)() = nullptr;
    uint32_t (*injectedTicks)() = nullptr;
    bool (*injectedSetClock)(time_t utc, std::string* error) = nullptr;
    int64_t (*injectedMonotonic)() = nullptr;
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

bool fd_readable(int fd)
{
    if (fd < 0) return false;
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && p.revents != 0;
}

}  // namespace

// ---- Backends ------------------------------------------------------------

HostBackend host_backend() { return host.backend; }

bool host_start(const HostOptions& options, std::string* error)
{
    host_stop();
    // A bad script is refused before any window opens.
    std::vector<KeyScriptEntry> entries;
    if (!options.keysFile.empty() && !key_script_load(options.keysFile, &entries, error)) return false;

    // A display that is named but cannot be opened (a stale DISPLAY over
    // SSH) ends the start: running headless instead would leave a window
    // user looking at nothing.
    if (!options.headless && display_available()) {
        std::string why;
        if (!sdl_backend_start(options, &why)) {
            if (error) *error = "Can't open a window on display " + display_name() + ": " + why +
                                "; --headless runs without a window";
            return false;
        }
        host.backend = HostBackend::Window;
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

// ---- Clocks --------------------------------------------------------------

time_t host_time()
{
    if (host.injectedNow) return host.injectedNow();
    return time(nullptr) + host.clockOffset;
}

void host_local_time(time_t t, struct tm* out) { localtime_r(&t, out); }

bool host_clock_start_at(const std::string& localTime)
{
    int year, month, day, hour, minute, second, used = 0;
    if (std::sscanf(localTime.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                    &second, &used) != 6 ||
        used != static_cast<int>(localTime.size()) || localTime.size() != 19)
        return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59 ||
        hour < 0 || minute < 0 || second < 0)
        return false;
    struct tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    const time_t start = mktime(&local);
    // mktime moves 31 April on to 1 May; such a date is refused.
    if (start == static_cast<time_t>(-1) || local.tm_mday != day || local.tm_mon != month - 1) return false;
    host.clockOffset = start - time(nullptr);
    return true;
}

int64_t host_monotonic_ms()
{
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int host_ms_to_next_second()
{
    if (host.injectedNow) return 1000;
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return 1000 - static_cast<int>(now.tv_nsec / 1000000);
}

namespace {
// The monotonic clock in ns: the kernel's, or the one a test put in its place.
int64_t monotonic_ns(clockid_t clock)
{
    if (host.injectedMonotonic) return host.injectedMonotonic();
    struct timespec now {};
    clock_gettime(clock, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}
}  // namespace

uint32_t host_ticks()
{
    if (host.injectedTicks) return host.injectedTicks();
    // 18.2 ticks a second; the count wraps as the palmtop's does. A tick is
    // 55 ms, so the kernel's coarse clock (a few ms, and cheaper to read for
    // every satellite sentence) is fine enough.
    const uint64_t tenthsOfMs = static_cast<uint64_t>(monotonic_ns(CLOCK_MONOTONIC_COARSE)) / 100000;
    return static_cast<uint32_t>(tenthsOfMs * 182 / 100000);
}

int64_t host_monotonic_ns() { return monotonic_ns(CLOCK_MONOTONIC); }

void host_monotonic_inject(int64_t (*now)()) { host.injectedMonotonic = now; }

void host_sleep_ns(int64_t ns)
{
    if (ns <= 0) return;
    const struct timespec span {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    nanosleep(&span, nullptr);
}

void host_clock_inject(time_t (*now)(), uint32_t (*ticks)())
{
    host.injectedNow = now;
    host.injectedTicks = ticks;
}

int host_utc_offset_minutes(time_t t)
{
    struct tm local {};
    localtime_r(&t, &local);
    return static_cast<int>(local.tm_gmtoff / 60);
}

void host_clock_setter_inject(bool (*setClock)(time_t utc, std::string* error)) { host.injectedSetClock = setClock; }

bool host_set_clock(time_t utc, std::string* error)
{
    if (host.injectedSetClock) return host.injectedSetClock(utc, error);
    const struct timespec value {utc, 0};
    if (clock_settime(CLOCK_REALTIME, &value) != 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    // The host clock is right now; a --clock start no longer applies.
    host.clockOffset = 0;
    return true;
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
