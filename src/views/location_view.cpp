// Location view: the plain read-out of the fix in the numbers font:
// latitude, longitude, altitude, speed, true course, UTC time, date and
// magnetic variation, each under its label.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "shell/record/app_context.h"
#include "views/views_register.h"

namespace {
const TextGridEntry LABELS[] = {
    {6, 1, "Latitude"}, {25, 1, "Longitude"}, {4, 4, "Altitude"}, {20, 4, "Speed"}, {32, 4, "Course"},
    {6, 7, "Time"},     {20, 7, "Date"},      {31, 7, "Mag Var"},  {0, 0, nullptr},
};

int16_t location_draw(AppContext*)
{
    text_grid_list(FONT_NUMBERS, LABELS);
    return 1;
}

void location_refresh(AppContext* ctx)
{
    const GpsFix& fix = ctx->fix;
    if (!fix.newData) return;
    text_grid_font(FONT_NUMBERS);
    text_grid_put(3, 2, fix.latitudeText);
    text_grid_put(22, 2, fix.longitudeText);
    text_grid_put(1, 5, fix.altitudeText);
    text_grid_put(17, 5, fix.speedText);
    char text[32];
    snprintf(text, sizeof text, "%3d TRUE", fix.trueCourse);
    text_grid_put(30, 5, text);
    snprintf(text, sizeof text, "%s UTC", fix.timeText);
    text_grid_put(2, 8, text);
    snprintf(text, sizeof text, "%02d/%02d/%04d", fix.month, fix.day, fix.year);
    text_grid_put(17, 8, text);
    snprintf(text, sizeof text, "%4.1f %c", std::fabs(fix.magneticVariation), fix.magneticVariation >= 0 ? 'W' : 'E');
    text_grid_put(32, 8, text);
}
}  // namespace

int16_t location_view_register(AppContext*, View* view)
{
    strcpy(view->shortName, "Locate");
    strcpy(view->title, "Location");
    strcpy(view->menuLabel, "&Location");
    view->draw = location_draw;
    view->refresh = location_refresh;
    return VIEW_SHOWS_READOUTS;
}
