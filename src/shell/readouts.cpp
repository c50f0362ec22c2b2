#include "shell/readouts.h"

#include <cstdio>

#include "nav/coordinates.h"
#include "nav/waypoint_dialogs.h"
#include "platform/cp437.h"
#include "platform/screen.h"
#include "receiver/log_file.h"
#include "receiver/serial_port.h"
#include "shell/app_context.h"

void display_update(AppContext* ctx)
{
    if (ctx->fix.newData) readouts_update(ctx);
    ctx->currentView->refresh(ctx);
    if (ctx->fix.newData && ctx->fixSummaryOn) fix_summary_draw(ctx);
    ctx->fix.newData = 0;
}

void readouts_update(AppContext* ctx)
{
    GpsFix& fix = ctx->fix;
    format_coordinate_dms(fix.latitude, 1, fix.latitudeText, sizeof fix.latitudeText);
    format_coordinate_dms(fix.longitude, 0, fix.longitudeText, sizeof fix.longitudeText);
    fix.magneticCourse = course_wrap(fix.magneticCourse);
    // A time out of range shows its real numbers, never a valid-looking time.
    snprintf(fix.timeText, sizeof fix.timeText, "%02d:%02d:%02d", fix.hour, fix.minute, fix.second);
    format_speed_text(fix.speed, ctx->settings.speedUnit, fix.speedText, sizeof fix.speedText);
    format_altitude_text(fix.altitude, ctx->settings.altitudeUnit, fix.altitudeText, sizeof fix.altitudeText);
    check_proximity(ctx);
    if (!serial_is_live(ctx->receiver.port)) playback_pace(ctx, &fix);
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
    const GpsFix& fix = ctx->fix;
    char buf[sizeof fix.latitudeText + sizeof fix.longitudeText + sizeof fix.speedText + sizeof fix.altitudeText +
             sizeof fix.timeText + 40];
    snprintf(buf, sizeof buf, "%s | %s | %s | %s | TC %03d | MC %03d | %s", fix.latitudeText, fix.longitudeText,
             fix.speedText, fix.altitudeText, fix.trueCourse, fix.magneticCourse, fix.timeText);
    return buf;
}

void fix_summary_draw(AppContext* ctx)
{
    std::string line = fix_summary_text(ctx);
    status_line_draw(ctx, line.c_str());
    if (ctx->printSummary) {
        // The screen's texts are code page 437; scripts reading the line expect UTF-8.
        fputs(cp437_to_utf8(line).c_str(), stdout);
        fputc('\n', stdout);
        fflush(stdout);
    }
}
