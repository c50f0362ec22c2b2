// The host's time zone and the receiver's UTC: Sync asks for the fix's UTC,
// $PRWIINIT carries the host's UTC, and a first run takes the host's offset
// as the time zone, as does a file that names none, whatever zone the host
// is in and whatever TimezoneMin says.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "platform/files/cfg_store.h"
#include "platform/host/host.h"
#include "platform/host/memory.h"
#include "platform/screen/screen.h"
#include "receiver/receiver_init.h"
#include "receiver/rx_support.h"
#include "receiver/source_queues.h"
#include "shell/config.h"
#include "shell/record/app_context.h"
#include "support/fake_receiver.h"
#include "support/program_run.h"
#include "views/views_register.h"

namespace {

struct Zone {
    const char* legend;
    const char* tz;   // POSIX form: needs no zone files
    int offsetMinutes;
};
// A POSIX zone gives what to add to local time to reach UTC, so the signs are reversed: "XXX-1" is
// an hour ahead of UTC, offsetMinutes 60, and "XXX+8" is -480.
const Zone kZones[] = {
    {"UTC", "UTC0", 0},
    {"UTC+1", "XXX-1", 60},
    {"UTC-8", "XXX+8", -480},
};

// Sets TZ for the process and puts the old one back.
struct HostZone {
    explicit HostZone(const char* tz)
    {
        // Copied because the setenv below may invalidate the pointer from getenv; had tells an
        // unset TZ from one set to nothing.
        if (const char* old = getenv("TZ")) saved = old, had = true;
        setenv("TZ", tz, 1);
        tzset();
    }
    // As a destructor this also runs when a failed ASSERT leaves the test early, so the zone does
    // not leak into later tests.
    ~HostZone()
    {
        if (had) setenv("TZ", saved.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    std::string saved;
    bool had = false;
};

// timegm reads the fields as UTC, where mktime would apply the very zone under test. tm counts
// years from 1900 and months from 0, so December 2026 is 126 and 11.
time_t utc_of(int year, int month, int day, int hour, int minute, int second)
{
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return timegm(&t);
}

time_t askedFor = 0;
// Records the time instead of setting the machine's clock.
bool capture_clock(time_t utc, std::string*)
{
    askedFor = utc;
    return true;
}

time_t december_evening() { return utc_of(2026, 12, 21, 18, 30, 0); }

struct HostTimeZone : ::testing::Test {
    void SetUp() override { gfx_init(1); }
    void TearDown() override
    {
        host_clock_setter_inject(nullptr);
        host_clock_inject(nullptr, nullptr);
    }
};

}  // namespace

TEST_F(HostTimeZone, SyncAsksForTheFixesUtc)
{
    host_clock_setter_inject(capture_clock);
    for (const Zone& zone : kZones) {
        SCOPED_TRACE(zone.legend);
        HostZone host(zone.tz);
        for (int flags : {0, static_cast<int>(FLAG_DAYLIGHT_SAVING)}) {
            AppContext ctx;
            View view = {};
            time_view_register(&ctx, &view);
            ctx.currentView = &view;
            ctx.settings.timezoneMinutes = -300;   // not the host's zone in any case
            ctx.settings.flags = static_cast<int16_t>(flags);
            ctx.fix.year = 2026;
            ctx.fix.month = 12;
            ctx.fix.day = 21;
            ctx.fix.hour = 18;
            ctx.fix.minute = 30;
            view.draw(&ctx);
            ASSERT_EQ(view.key(&ctx, 0xFF00), 1);
            askedFor = 0;
            view.refresh(&ctx);
            EXPECT_EQ(askedFor, december_evening());
            mem_free(view.privateData);
        }
    }
}

TEST_F(HostTimeZone, PrwiinitCarriesTheHostsUtc)
{
    host_clock_inject(december_evening, nullptr);
    for (const Zone& zone : kZones) {
        SCOPED_TRACE(zone.legend);
        HostZone host(zone.tz);
        FakeReceiver pty;
        auto ctx = rx_context();
        ctx->settings.timezoneMinutes = -300;
        ctx->settings.flags = FLAG_DAYLIGHT_SAVING;
        std::string reason;
        ctx->receiver.queues = queues_open(pty.device.c_str(), serial_line_from_control(10), &reason);
        ASSERT_NE(ctx->receiver.queues, nullptr) << reason;
        send_prwiinit(rx_of(ctx.get()));
        EXPECT_EQ(pty.receive(100, 300), "$PRWIINIT,V,,,,,,,100.0,0.0,M,0.0,T,183000,211226*68\r\n");
        queues_close(ctx->receiver.queues);
    }
}

TEST_F(HostTimeZone, FirstRunTakesTheHostsOffset)
{
    for (const Zone& zone : kZones) {
        SCOPED_TRACE(zone.legend);
        HostZone host(zone.tz);
        TempDir dir;
        AppContext ctx;
        config_load("", dir.file("rovan.cfg"), &ctx);
        EXPECT_EQ(ctx.settings.timezoneMinutes, zone.offsetMinutes);
        cfg_free(&ctx.configStore);
        // A hand-written file without the key takes the host's zone too; a
        // zone the file names is kept.
        const std::pair<const char*, int> files[] = {
            {"[comm]\n", zone.offsetMinutes}, {"[main]\nFlags=1\n", zone.offsetMinutes}, {"[main]\nTimezoneMin=-300\n", -300}};
        for (const auto& [text, minutes] : files) {
            SCOPED_TRACE(text);
            write_file(dir.file("rovan.cfg"), text);
            AppContext again;
            config_load("", dir.file("rovan.cfg"), &again);
            EXPECT_EQ(again.settings.timezoneMinutes, minutes);
            cfg_free(&again.configStore);
        }
    }
}
