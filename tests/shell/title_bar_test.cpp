/*
 * Checks the text of the title bar and the wait until its clock next changes. The clock's format
 * cases pass fixed broken-down times straight in, so the machine's clock and time zone play no
 * part. The left text is built from an AppContext whose fields change step by step, each
 * expectation resting on the state left by the one before. The wait is measured against an
 * injected clock, which is process-wide and has to be taken out at the end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/host/host.h"
#include "shell/record/app_context.h"
#include "shell/title_bar.h"

namespace {
// struct tm counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11.
// The weekday and the daylight-saving flag stay zero.
struct tm at(int year, int month, int day, int hour, int minute, int second)
{
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}
}  // namespace

TEST(TitleBar, ClockFormats)
{
    struct Case {
        const char* legend;
        struct tm when;
        int date, time;
        const char* expected;
    };
    // The hour takes two columns, hence two blanks before 9:05 and one before 12:30. Hour 0 reads
    // 12 am in format 1 but 0 in format 6.
    const Case cases[] = {
        {"defaults", at(2026, 12, 21, 9, 5, 30), 3, 1, " 12/21/26  9:05 am"},
        {"0 day-name-year, 0 seconds", at(2026, 12, 21, 9, 5, 30), 0, 0, " 21-Dec-26  9:05:30 am"},
        {"1 day-name", at(2026, 3, 4, 13, 0, 0), 1, 1, " 04-Mar  1:00 pm"},
        {"2 name-year", at(2026, 12, 1, 0, 0, 0), 2, 6, " Dec-26  0:00"},
        {"4 day/month/year", at(2026, 12, 21, 0, 30, 0), 4, 1, " 21/12/26 12:30 am"},
        {"5 dots, 2 colons", at(2026, 1, 2, 23, 59, 58), 5, 2, " 02.01.26 23:59:58"},
        {"6 year-month-day, 3 dots", at(2026, 7, 8, 14, 7, 9), 6, 3, " 26-07-08 14.07.09"},
        {"7 month/day, 4 commas", at(2026, 7, 8, 14, 7, 9), 7, 4, " 07/08 14,07,09"},
        {"time 5 letters", at(2026, 7, 8, 14, 7, 9), 3, 5, " 07/08/26 14h07m09s"},
        {"time 7", at(2026, 7, 8, 14, 7, 9), 3, 7, " 07/08/26 14.07"},
        {"noon is 12 pm", at(2026, 7, 8, 12, 0, 0), 3, 1, " 07/08/26 12:00 pm"},
        {"a number above 7 is the default", at(2026, 12, 21, 9, 5, 30), 9, 8, " 12/21/26  9:05 am"},
    };
    for (const Case& c : cases) EXPECT_EQ(clock_text(c.when, c.date, c.time), c.expected) << c.legend;
}

TEST(TitleBar, LeftTextCarriesViewSatellitesMarksAndStatus)
{
    AppContext ctx;
    View view = {};
    strcpy(view.title, "Location");
    ctx.currentView = &view;
    ctx.fix.satellitesUsed = 5;
    EXPECT_EQ(title_text(&ctx), "ROVAN 1.7 - Location  Sats: 5 ");

    // One file serves as both logs, so it is closed once and both pointers are cleared.
    FILE* file = tmpfile();
    ctx.logs.record = file;
    EXPECT_EQ(title_text(&ctx), "ROVAN 1.7 - Location  Sats: 5  *RECORD* ");
    ctx.logs.playback = file;
    view.statusText = "Calibrating";
    EXPECT_EQ(title_text(&ctx), "ROVAN 1.7 - Location  Sats: 5  *RECORD*  *PLAY* Calibrating");
    fclose(file);
    ctx.logs.record = ctx.logs.playback = nullptr;

    // Uncut, the 30 characters before the status and its 100 would make 130.
    std::string longStatus(100, 'x');
    view.statusText = longStatus.c_str();
    EXPECT_EQ(title_text(&ctx).size(), 79u);
}

namespace {
time_t clockAt = 0;
time_t injected_clock() { return clockAt; }
}  // namespace

// The loop sleeps until the title's clock next changes: at the next minute,
// since it shows no seconds (a test's clock counts its seconds as whole).
TEST(TitleBar, TheClockChangesAtTheNextMinute)
{
    struct tm local = at(2026, 12, 21, 9, 5, 0);
    // With -1 mktime works out daylight saving itself; the 0 left by at() would shift the hour
    // where December is summer.
    local.tm_isdst = -1;
    const time_t minute = mktime(&local);
    host_clock_inject(injected_clock, nullptr);
    const struct {
        int second;
        int ms;
    } cases[] = {{0, 60000}, {30, 30000}, {59, 1000}};
    for (const auto& c : cases) {
        clockAt = minute + c.second;
        EXPECT_EQ(title_bar_ms_to_clock_change(), c.ms) << "at second " << c.second;
        struct tm later;
        // The last second before the promised change: from second 30, 30 + 30 - 1 = 59, still
        // 9:05.
        host_local_time(clockAt + c.ms / 1000 - 1, &later);
        EXPECT_EQ(clock_text(later, DATE_FORMAT_DEFAULT, TIME_FORMAT_DEFAULT), " 12/21/26  9:05 am");
    }
    host_clock_inject(nullptr, nullptr);
}
