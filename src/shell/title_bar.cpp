/*
 * Composes the title line and the window's title from the application record, and paints the line.
 * title_bar_update joins the parts: it builds the left text and the clock, passes the window's
 * title to the host and draws in a strip at the top of the screen. The text functions draw nothing
 * and leave the record alone, so they can be called without a redraw. The wait for the next clock
 * change depends on the default time format, which shows no seconds.
 */
#include "shell/title_bar.h"

#include <algorithm>
#include <cstdio>

#include "platform/host/host.h"
#include "platform/screen/cp437.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "rovan_version.h"
#include "shell/record/app_context.h"

namespace {
const char MONTH_NAMES[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

std::string date_text(const struct tm& t, int format)
{
    // tm_mon counts from 0 and tm_year from 1900: a tm_year of 125 gives 25.
    int day = t.tm_mday, month = t.tm_mon + 1, year = t.tm_year % 100;
    // Three letters for each month, so March (tm_mon 2) starts at offset 6. A tm_mon outside 0 to
    // 11 would read a wrong place.
    std::string name(MONTH_NAMES + 3 * t.tm_mon, 3);
    char buf[32];
    switch (format) {
    case 0: snprintf(buf, sizeof buf, "%02d-%s-%02d", day, name.c_str(), year); break;
    case 1: snprintf(buf, sizeof buf, "%02d-%s", day, name.c_str()); break;
    case 2: snprintf(buf, sizeof buf, "%s-%02d", name.c_str(), year); break;
    case 4: snprintf(buf, sizeof buf, "%02d/%02d/%02d", day, month, year); break;
    case 5: snprintf(buf, sizeof buf, "%02d.%02d.%02d", day, month, year); break;
    case 6: snprintf(buf, sizeof buf, "%02d-%02d-%02d", year, month, day); break;
    case 7: snprintf(buf, sizeof buf, "%02d/%02d", month, day); break;
    // Format 3, the default, is drawn here: month/day/year.
    default: snprintf(buf, sizeof buf, "%02d/%02d/%02d", month, day, year); break;
    }
    return buf;
}

std::string time_text(const struct tm& t, int format)
{
    // Hours 0 and 12 both show as 12, told apart by the marker; 13 shows as 1.
    int h12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    const char* marker = t.tm_hour < 12 ? " am" : " pm";
    int h = t.tm_hour, m = t.tm_min, s = t.tm_sec;
    char buf[32];
    switch (format) {
    case 0: snprintf(buf, sizeof buf, "%2d:%02d:%02d%s", h12, m, s, marker); break;
    case 2: snprintf(buf, sizeof buf, "%2d:%02d:%02d", h, m, s); break;
    case 3: snprintf(buf, sizeof buf, "%2d.%02d.%02d", h, m, s); break;
    case 4: snprintf(buf, sizeof buf, "%2d,%02d,%02d", h, m, s); break;
    case 5: snprintf(buf, sizeof buf, "%2dh%02dm%02ds", h, m, s); break;
    case 6: snprintf(buf, sizeof buf, "%2d:%02d", h, m); break;
    case 7: snprintf(buf, sizeof buf, "%2d.%02d", h, m); break;
    default: snprintf(buf, sizeof buf, "%2d:%02d%s", h12, m, marker); break;
    }
    return buf;
}
}  // namespace

std::string clock_text(const struct tm& local, int dateFormat, int timeFormat)
{
    if (dateFormat < 0 || dateFormat > 7) dateFormat = DATE_FORMAT_DEFAULT;
    if (timeFormat < 0 || timeFormat > 7) timeFormat = TIME_FORMAT_DEFAULT;
    return " " + date_text(local, dateFormat) + " " + time_text(local, timeFormat);
}

std::string fix_state_text(const AppContext* ctx)
{
    // Playback counts as a source of its own, so its fix state is shown even while tracking is
    // off.
    if (!ctx->running && !ctx->logs.playback) return "Stopped";
    // The fix mode of the latest GSA; a receiver that sends none still
    // shows that it gives positions.
    switch (ctx->sky.dop.fixDimension) {
    case 3: return "3D fix";
    case 2: return "2D fix";
    case 1: return "No fix";
    default: return ctx->fix.latitude != 0.0f || ctx->fix.longitude != 0.0f ? "Fix" : "No fix";
    }
}

std::string window_title(const AppContext* ctx)
{
    const View* view = ctx->currentView;
    // View titles are in the screen's code page 437, while the window's title needs UTF-8.
    return "ROVAN - " + cp437_to_utf8(view ? view->title : "") + " - " + fix_state_text(ctx);
}

std::string title_text(const AppContext* ctx)
{
    const View* view = ctx->currentView;
    char buf[256];
    snprintf(buf, sizeof buf, "ROVAN %s - %s  Sats: %d%s%s %s", ROVAN_VERSION, view ? view->title : "",
             ctx->fix.satellitesUsed, ctx->logs.record ? "  *RECORD*" : "", ctx->logs.playback ? "  *PLAY*" : "",
             view && view->statusText ? view->statusText : "");
    std::string text = buf;
    if (text.size() > 79) text.resize(79);
    return text;
}

int title_bar_ms_to_clock_change()
{
    const int toNextSecond = host_ms_to_next_second();
    // The default time format shows hours and minutes, no seconds.
    static_assert(TIME_FORMAT_DEFAULT == 1 || TIME_FORMAT_DEFAULT >= 6, "the title's clock shows seconds");
    struct tm local;
    host_local_time(host_time(), &local);
    // At 20.3 seconds past the minute, 700 ms are left of this second and 39 whole seconds follow:
    // 39700. A leap second's 60 is taken as 59, which keeps the second term from going negative.
    return toNextSecond + 1000 * (59 - std::min(local.tm_sec, 59));
}

void title_bar_update(AppContext* ctx, int force)
{
    time_t now = host_time();
    if (now == ctx->shell.titleDrawn && !force) return;
    // Noted for forced redraws too, so an unforced call later in the same second does nothing.
    ctx->shell.titleDrawn = now;
    std::string left = title_text(ctx);
    // The window's title follows at the title bar's own pace, not per sentence.
    host_set_title(window_title(ctx));
    struct tm local;
    host_local_time(now, &local);
    // The palmtop's clock formats live in its own settings file, which a
    // Linux host does not have: the defaults apply.
    std::string clock = clock_text(local, DATE_FORMAT_DEFAULT, TIME_FORMAT_DEFAULT);

    // Cursor, font, colour and rule are shared drawing state: they are saved here and put back in
    // reverse order below, so that a redraw in the middle of other drawing does not alter it.
    int savedCursor = cursor_state_set(CURSOR_HIDE);
    int savedFont = gfx_get_font();
    int savedColor = gfx_get_color();
    // Clears pixel rows 0 to 9 over the full width, so a shorter text leaves no remains of a
    // longer one.
    gfx_fill_rect(0, 0, SCREEN_WIDTH - 1, 9, COLOR_BLACK);
    gfx_color(COLOR_WHITE);
    int savedRule = gfx_rule_set(RULE_TEXT);
    gfx_font(FONT_SMALL);
    gfx_text(0, 1, left.c_str());
    // Eight pixels a character, ending at 638: the default clock's 18 characters start at 638 -
    // 144 = 494.
    gfx_text(638 - 8 * static_cast<int>(clock.size()), 1, clock.c_str());
    gfx_rule_set(savedRule);
    gfx_color(savedColor);
    gfx_font(savedFont);
    cursor_state_set(savedCursor);
}
