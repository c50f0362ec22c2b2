/*
 * Checks the host clock against the system's: a start time given as text moves it, injected
 * functions replace time and ticks, and setting the real clock fails for a process without the
 * right. The start time and the injected functions outlast a test, so the tests that change them
 * put them back. Comparisons with time() allow one second, as the two calls may fall on either
 * side of a change of second.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/host/host.h"

namespace {

// Puts the --clock start back to the host's own time.
void restart_clock_now()
{
    char text[32];
    struct tm local {};
    const time_t now = time(nullptr);
    localtime_r(&now, &local);
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    ASSERT_TRUE(host_clock_start_at(text));
}

TEST(HostClock, StartsAtTheGivenLocalTimeAndRuns)
{
    ASSERT_TRUE(host_clock_start_at("2024-03-05T10:20:30"));
    struct tm local {};
    host_local_time(host_time(), &local);
    // struct tm counts years from 1900 and months from 0, so 2024 is 124 and March is 2.
    EXPECT_EQ(local.tm_year, 124);
    EXPECT_EQ(local.tm_mon, 2);
    EXPECT_EQ(local.tm_mday, 5);
    EXPECT_EQ(local.tm_hour, 10);
    EXPECT_EQ(local.tm_min, 20);
    EXPECT_GE(local.tm_sec, 30);
    EXPECT_LE(local.tm_sec, 32);
    restart_clock_now();
    EXPECT_LE(std::llabs(static_cast<long long>(host_time() - time(nullptr))), 1);
}

TEST(HostClock, BadStartTimesAreRefusedAndChangeNothing)
{
    // Some rows have the wrong shape, such as a blank for the T or a missing digit; others are
    // well formed but out of range, such as month 13 or 30 February.
    const char* bad[] = {
        "", "2024-03-05", "2024-03-05 10:20:30", "2024-03-05T10:20", "2024-03-05T10:20:30Z",
        "2024-13-01T00:00:00", "2024-02-30T00:00:00", "2024-03-05T24:00:00", "2024-03-05T10:60:00",
        "24-03-05T10:20:30", "2024-3-5T10:20:30",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(host_clock_start_at(text)) << text;
        EXPECT_LE(std::llabs(static_cast<long long>(host_time() - time(nullptr))), 1) << text;
    }
    EXPECT_TRUE(host_clock_start_at("2024-02-29T23:59:59"));   // a leap day
    restart_clock_now();
}

time_t fixedNow() { return 1700000000; }
uint32_t fixedTicks() { return 1234; }

TEST(HostClock, InjectedClocksReplaceTheHostsUntilCleared)
{
    host_clock_inject(fixedNow, fixedTicks);
    EXPECT_EQ(host_time(), 1700000000);
    EXPECT_EQ(host_ticks(), 1234u);
    host_clock_inject(nullptr, nullptr);
    EXPECT_LE(std::llabs(static_cast<long long>(host_time() - time(nullptr))), 1);
    // 18.2 ticks a second of the monotonic clock.
    const int64_t ms = host_monotonic_ms();
    // 18.2 ticks a second is 182 in 10000 ms. The tick count has 32 bits and wraps, so the
    // expected value is reduced modulo 2^32 before comparing.
    const int64_t expected = ms * 182 / 10000;
    EXPECT_LE(std::llabs(static_cast<long long>(static_cast<int64_t>(host_ticks()) - expected % (1LL << 32))), 1);
}

TEST(HostClock, AvailableMemoryIsReported)
{
    EXPECT_GT(host_free_memory(), 1024u * 1024u);
}

TEST(HostClockDeathTest, SettingTheClockWithoutTheRightFailsWithTheReason)
{
    // The block runs in a child process, so giving up root there leaves the test program as it
    // was. The group goes first, because after setuid the process could no longer change it.
    EXPECT_EXIT(
        {
            // Root may set the clock; a process without the right is what is tested.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
                std::fprintf(stderr, "cannot drop root\n");
                _exit(2);
            }
            std::string reason;
            const bool set = host_set_clock(time(nullptr), &reason);
            std::fprintf(stderr, "set=%d reason=%s\n", set, reason.c_str());
            _exit(set ? 1 : 0);
        },
        testing::ExitedWithCode(0), std::string("set=0 reason=") + std::strerror(EPERM));
}

}  // namespace
