// Time view: the receiver's time turned into local time under "GPS", the
// system clock under "System"; "Sync" sets the system clock from the next
// sentence that brings a date.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/host/host.h"
#include "platform/host/memory.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "platform/ui/ui.h"
#include "shell/record/app_context.h"
#include "views/views_register.h"

namespace {
const char* const EXTRA_KEYS[] = {"Sync", nullptr};
const KeyHelp KEYS_HELP[] = {{"F6 Sync", "set the system clock from the next fix"}, {nullptr, nullptr}};

// The view's own state; the record lives in the view's privateData.
struct TimeState {
    time_t lastShownSystem;   // the system second shown last; 0 = draw it again
    bool syncRequested;       // Sync pressed: set the clock from the next dated fix
};
TimeState* state_of(AppContext* ctx) { return static_cast<TimeState*>(ctx->currentView->privateData); }

// Days from 1970-01-01 to a civil date: plain date arithmetic, no time zone.
long days_from_civil(long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = static_cast<unsigned>(y - era * 400);
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

// The standard 24-character calendar text, without its newline.
std::string calendar_text(const struct tm& t)
{
    char buf[64];
    strftime(buf, sizeof buf, "%a %b %d %H:%M:%S %Y", &t);
    // The standard form pads the day with a blank, not a zero.
    if (buf[8] == '0') buf[8] = ' ';
    return buf;
}

int16_t time_draw(AppContext* ctx)
{
    state_of(ctx)->lastShownSystem = 0;
    const TextGridEntry labels[] = {{18, 2, "GPS"}, {17, 6, "System"}, {0, 0, nullptr}};
    text_grid_list(FONT_NUMBERS, labels);
    return 1;
}

void time_idle(AppContext* ctx)
{
    TimeState* s = state_of(ctx);
    time_t now = host_time();
    if (now == s->lastShownSystem) return;
    s->lastShownSystem = now;
    struct tm local;
    host_local_time(now, &local);
    text_grid_font(FONT_NUMBERS);
    text_grid_put(8, 7, calendar_text(local).c_str());
}

int16_t time_key(AppContext* ctx, int key)
{
    if (key != 0xFF00) return 0;
    state_of(ctx)->syncRequested = true;
    return 1;
}

void time_refresh(AppContext* ctx)
{
    const GpsFix& fix = ctx->fix;
    if (fix.year == 0) return;
    const Settings& s = ctx->settings;
    long offsetMinutes = s.timezoneMinutes + ((s.flags & FLAG_DAYLIGHT_SAVING) ? 60 : 0);
    const time_t utcSeconds = static_cast<time_t>(
        static_cast<long long>(days_from_civil(fix.year, fix.month, fix.day)) * 86400 + fix.hour * 3600L +
        fix.minute * 60L + fix.second);
    // The shown local time is the configured zone's; the host clock is set
    // from the UTC itself, since the host knows its own zone.
    time_t localSeconds = utcSeconds + offsetMinutes * 60;
    struct tm local;
    gmtime_r(&localSeconds, &local);

    TimeState* state = state_of(ctx);
    if (state->syncRequested) {
        if (!ctx->logs.playback) {
            std::string error;
            if (!host_set_clock(utcSeconds, &error)) {
                std::string text = "Can't set the system clock|" + error;
                msg_box("Error", text.c_str(), "Ok");
            }
        }
        state->syncRequested = false;
        state->lastShownSystem = 0;
    }
    text_grid_font(FONT_NUMBERS);
    text_grid_put(8, 3, calendar_text(local).c_str());
    time_idle(ctx);
}
}  // namespace

int16_t time_view_register(AppContext*, View* view)
{
    strcpy(view->shortName, "Time");
    strcpy(view->title, "Time");
    strcpy(view->menuLabel, "&Time");
    view->extraKeys = EXTRA_KEYS;
    view->draw = time_draw;
    view->refresh = time_refresh;
    view->key = time_key;
    view->keysHelp = KEYS_HELP;
    view->idle = time_idle;
    view->privateData = mem_calloc(1, sizeof(TimeState));
    return VIEW_NO_FKEY;
}
