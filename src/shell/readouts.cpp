#include "shell/readouts.h"

#include <cstdio>
#include <cstring>

#include "nav/coordinates.h"
#include "platform/screen/cp437.h"
#include "platform/screen/screen.h"
#include "receiver/log_file.h"
#include "receiver/source_queues.h"
#include "shell/record/app_context.h"
#include "shell/route_following.h"
#include "shell/views.h"

namespace {
uint32_t bits_of(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The fix's texts as the views and the fix summary show them. Each is made
// again only when its numbers (or its unit) changed; the floats compare by
// their bits, so that -0 keeps its own text.
void format_texts(const AppContext* ctx, GpsFix* fix)
{
    GpsFix::TextSources& from = fix->textSources;
    const bool all = !from.made;
    if (all || from.latitude != bits_of(fix->latitude)) {
        format_coordinate_dms(fix->latitude, 1, fix->latitudeText, sizeof fix->latitudeText);
        from.latitude = bits_of(fix->latitude);
    }
    if (all || from.longitude != bits_of(fix->longitude)) {
        format_coordinate_dms(fix->longitude, 0, fix->longitudeText, sizeof fix->longitudeText);
        from.longitude = bits_of(fix->longitude);
    }
    if (all || from.hour != fix->hour || from.minute != fix->minute || from.second != fix->second) {
        // A time out of range shows its real numbers, never a valid-looking time.
        snprintf(fix->timeText, sizeof fix->timeText, "%02d:%02d:%02d", fix->hour, fix->minute, fix->second);
        from.hour = fix->hour;
        from.minute = fix->minute;
        from.second = fix->second;
    }
    const int speedUnit = ctx->settings.speedUnit, altitudeUnit = ctx->settings.altitudeUnit;
    if (all || from.speed != bits_of(fix->speed) || from.speedUnit != speedUnit) {
        format_speed_text(fix->speed, speedUnit, fix->speedText, sizeof fix->speedText);
        from.speed = bits_of(fix->speed);
        from.speedUnit = speedUnit;
    }
    if (all || from.altitude != bits_of(fix->altitude) || from.altitudeUnit != altitudeUnit) {
        format_altitude_text(fix->altitude, altitudeUnit, fix->altitudeText, sizeof fix->altitudeText);
        from.altitude = bits_of(fix->altitude);
        from.altitudeUnit = altitudeUnit;
    }
    from.made = true;
    fix->textsStale = false;
}

// What every fix does whether or not anything shows it.
void track_fix(AppContext* ctx)
{
    GpsFix& fix = ctx->fix;
    fix.magneticCourse = course_wrap(fix.magneticCourse);
    // Arrival moves the goto waypoint on: the view shows the new one at once.
    if (check_proximity(ctx)) view_redraw(ctx);
    if (!queues_live(ctx->receiver.queues)) playback_pace(&ctx->logs, ctx->settings.timeScale, &fix);
}
}  // namespace

void display_update(AppContext* ctx)
{
    if (ctx->fix.newData) {
        // The texts are made only for a fix that shows them: a receiver
        // sending many sentences a second must not pay for texts no one
        // sees. A view shown later makes them first (readouts_fresh).
        const bool shown = ctx->fixSummaryOn || ctx->printSummary || (ctx->currentView->flags & VIEW_SHOWS_READOUTS);
        if (shown) format_texts(ctx, &ctx->fix);
        else ctx->fix.textsStale = true;
        track_fix(ctx);
    }
    ctx->currentView->refresh(ctx);
    // A course or a speed before any position would summarise a fix of zeros.
    if (ctx->fix.newData && ctx->fix.hasPosition && ctx->fixSummaryOn) fix_summary_draw(ctx);
    ctx->fix.newData = 0;
}

void readouts_update(AppContext* ctx)
{
    format_texts(ctx, &ctx->fix);
    track_fix(ctx);
}

void readouts_fresh(AppContext* ctx)
{
    if (ctx->fix.textsStale) format_texts(ctx, &ctx->fix);
}

void status_line_draw(AppContext* ctx, const char* text)
{
    gfx_font(FONT_SMALL);
    gfx_color(COLOR_BLACK);
    gfx_text(0, SCREEN_HEIGHT - 2 * ctx->lineHeight - 2, text);
}

void status_line_clear(AppContext* ctx)
{
    status_line_draw(ctx, "                                                                                ");
}

std::string fix_summary_text(const AppContext* ctx)
{
    GpsFix fix = ctx->fix;
    if (fix.textsStale) format_texts(ctx, &fix);
    char buf[sizeof fix.latitudeText + sizeof fix.longitudeText + sizeof fix.speedText + sizeof fix.altitudeText +
             sizeof fix.timeText + 40];
    snprintf(buf, sizeof buf, "%s | %s | %s | %s | TC %03d | MC %03d | %s", fix.latitudeText, fix.longitudeText,
             fix.speedText, fix.altitudeText, fix.trueCourse, fix.magneticCourse, fix.timeText);
    return buf;
}

void fix_summary_draw(AppContext* ctx)
{
    const GpsFix& fix = ctx->fix;
    SummaryMade& made = ctx->shell.summary;
    // The texts are compared whole, bytes after their ends too: equal arrays
    // are surely equal texts, and unequal ones only cost a new line.
    const bool same = made.made && !fix.textsStale && fix.trueCourse == made.trueCourse &&
                      fix.magneticCourse == made.magneticCourse &&
                      memcmp(fix.latitudeText, made.latitudeText, sizeof made.latitudeText) == 0 &&
                      memcmp(fix.longitudeText, made.longitudeText, sizeof made.longitudeText) == 0 &&
                      memcmp(fix.speedText, made.speedText, sizeof made.speedText) == 0 &&
                      memcmp(fix.altitudeText, made.altitudeText, sizeof made.altitudeText) == 0 &&
                      memcmp(fix.timeText, made.timeText, sizeof made.timeText) == 0;
    if (!same) {
        made.line = fix_summary_text(ctx);
        made.made = !fix.textsStale;
        memcpy(made.latitudeText, fix.latitudeText, sizeof made.latitudeText);
        memcpy(made.longitudeText, fix.longitudeText, sizeof made.longitudeText);
        memcpy(made.speedText, fix.speedText, sizeof made.speedText);
        memcpy(made.altitudeText, fix.altitudeText, sizeof made.altitudeText);
        memcpy(made.timeText, fix.timeText, sizeof made.timeText);
        made.trueCourse = fix.trueCourse;
        made.magneticCourse = fix.magneticCourse;
    }
    const std::string& line = made.line;
    status_line_draw(ctx, line.c_str());
    if (ctx->printSummary) {
        // The screen's texts are code page 437; scripts reading the line expect UTF-8.
        fputs(cp437_to_utf8(line).c_str(), stdout);
        fputc('\n', stdout);
        fflush(stdout);
    }
}
