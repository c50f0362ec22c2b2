// The host's clocks: wall time (with a --clock start), the run-time ticks,
// the monotonic clock, the system clock that Sync sets, and the clocks the
// tests put in their place. Apart from the backends, so that a program that
// decodes sentences (rovan-gpx, rovan-sim) takes the clock and no window.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/host/host.h"
#include "platform/host/host_internal.h"

namespace {

// One clock per process, and its calls take no handle: this is the one
// instance of what it keeps.
struct ClockState {
    // The --clock start: seconds added to the host's wall time.
    time_t clockOffset = 0;
    // Clocks the tests put in place of the host's.
    time_t (*injectedNow)() = nullptr;
    uint32_t (*injectedTicks)() = nullptr;
    bool (*injectedSetClock)(time_t utc, std::string* error) = nullptr;
    int64_t (*injectedMonotonic)() = nullptr;
    HostSleep injectedSleep = nullptr;
};
ClockState clocks;

}  // namespace

time_t host_time()
{
    if (clocks.injectedNow) return clocks.injectedNow();
    return time(nullptr) + clocks.clockOffset;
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
    clocks.clockOffset = start - time(nullptr);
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
    if (clocks.injectedNow) return 1000;
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return 1000 - static_cast<int>(now.tv_nsec / 1000000);
}

namespace {
// The monotonic clock in ns: the kernel's, or the one a test put in its place.
int64_t monotonic_ns(clockid_t clock)
{
    if (clocks.injectedMonotonic) return clocks.injectedMonotonic();
    struct timespec now {};
    clock_gettime(clock, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}
}  // namespace

uint32_t host_ticks()
{
    if (clocks.injectedTicks) return clocks.injectedTicks();
    // 18.2 ticks a second; the count wraps as the palmtop's does. A tick is
    // 55 ms, so the kernel's coarse clock (a few ms, and cheaper to read for
    // every satellite sentence) is fine enough.
    const uint64_t tenthsOfMs = static_cast<uint64_t>(monotonic_ns(CLOCK_MONOTONIC_COARSE)) / 100000;
    return static_cast<uint32_t>(tenthsOfMs * 182 / 100000);
}

int64_t host_monotonic_ns() { return monotonic_ns(CLOCK_MONOTONIC); }

void host_monotonic_inject(int64_t (*now)()) { clocks.injectedMonotonic = now; }

void host_sleep_inject(HostSleep sleep) { clocks.injectedSleep = sleep; }

HostSleep host_injected_sleep() { return clocks.injectedSleep; }

void host_sleep_ns(int64_t ns)
{
    if (ns <= 0) return;
    if (clocks.injectedSleep) {
        clocks.injectedSleep(ns);
        return;
    }
    const struct timespec span {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    nanosleep(&span, nullptr);
}

void host_clock_inject(time_t (*now)(), uint32_t (*ticks)())
{
    clocks.injectedNow = now;
    clocks.injectedTicks = ticks;
}

int host_utc_offset_minutes(time_t t)
{
    struct tm local {};
    localtime_r(&t, &local);
    return static_cast<int>(local.tm_gmtoff / 60);
}

void host_clock_setter_inject(bool (*setClock)(time_t utc, std::string* error)) { clocks.injectedSetClock = setClock; }

bool host_set_clock(time_t utc, std::string* error)
{
    if (clocks.injectedSetClock) return clocks.injectedSetClock(utc, error);
    const struct timespec value {utc, 0};
    if (clock_settime(CLOCK_REALTIME, &value) != 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    // The host clock is right now; a --clock start no longer applies.
    clocks.clockOffset = 0;
    return true;
}
