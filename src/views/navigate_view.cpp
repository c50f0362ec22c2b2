// Navigate view: the goto waypoint's name, a dial whose needle points to the
// waypoint relative to the direction of travel (straight up is dead ahead),
// and magnetic course, magnetic bearing, speed, distance, altitude and time
// en route.
#include "views/navigate_view.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "nav/coordinates.h"
#include "nav/great_circle.h"
#include "platform/host/memory.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "platform/ui/ui.h"
#include "shell/record/app_context.h"
#include "views/leg_readout.h"
#include "views/views_register.h"

namespace {
constexpr int DIAL_X = 320, DIAL_Y = 100, DIAL_RADIUS = 65;

// Each entry is column, row and text, and a null text closes the list. The readouts in
// navigate_refresh go one row below their labels (rows 2, 5 and 8); row 0 holds the waypoint's
// name and row 9 the leg error.
const TextGridEntry LABELS[] = {
    {2, 1, "Mag Course"}, {26, 1, "Mag Bearing"}, {4, 4, "Speed"}, {28, 4, "Distance"},
    {3, 7, "Altitude"},   {30, 7, "ETE"},         {0, 0, nullptr},
};

// Reads the current view's record, so it may be used only while Navigate is the current view.
NeedleState* needle_of(AppContext* ctx) { return static_cast<NeedleState*>(ctx->currentView->privateData); }

bool has_goto(const AppContext* ctx) { return !ctx->settings.gotoWaypoint.name.empty(); }

// Below the readouts, left of the dial: the error off the route's leg,
// blank when no leg is followed.
void leg_readout(AppContext* ctx)
{
    const std::string xte = leg_cross_track_text(ctx, ctx->fix.latitude, ctx->fix.longitude);
    NeedleState* state = needle_of(ctx);
    // With no leg and nothing shown there is nothing to do. When a leg has just ended, legShown is
    // still true, so the code goes on once and writes blanks over the old text.
    if (xte.empty() && !state->legShown) return;
    state->legShown = !xte.empty();
    char text[20];
    // Padded and cut to exactly 15 characters, so a shorter text covers all of a longer one.
    snprintf(text, sizeof text, "%-15.15s", xte.c_str());
    text_grid_font(FONT_NUMBERS);
    text_grid_put(0, 9, text);
}

int16_t navigate_may_select(AppContext* ctx) { return has_goto(ctx) ? 1 : 0; }

int16_t navigate_draw(AppContext* ctx)
{
    if (!has_goto(ctx)) {
        msg_box("Error", "Need to select a waypoint first", "Ok");
        return 0;
    }
    draw_circle(DIAL_RADIUS, DIAL_X, DIAL_Y);
    // Both calls forget what an earlier visit left on the screen. A stale needle offset would make
    // the next refresh draw the old line onto the new dial instead of removing it.
    needle_of(ctx)->legShown = false;
    draw_needle(needle_of(ctx), 0, 0, 0, 0);
    text_grid_list(FONT_NUMBERS, LABELS);
    text_grid_font(FONT_LARGE);
    const std::string& name = ctx->settings.gotoWaypoint.name;
    int length = static_cast<int>(name.size());
    // Centres the name: 10 characters in 40 columns start at column 15. A name that fills the row
    // or is longer starts at column 0.
    text_grid_put(length < ctx->largeColumns ? (ctx->largeColumns - length) / 2 : 0, 0, name.c_str());
    return 1;
}

void navigate_refresh(AppContext* ctx)
{
    const GpsFix& fix = ctx->fix;
    if (!fix.newData || !has_goto(ctx)) return;
    NavSolution nav;
    const NavStart start{fix.latitude, fix.longitude, fix.magneticVariation, fix.speed};
    compute_navigation(start, &ctx->settings.gotoWaypoint, distance_unit(ctx->settings.distanceUnit).factor, &nav);
    // Relative to the course over ground; the sine and cosine take any angle.
    const int relative = static_cast<int>(nav.trueBearing - static_cast<float>(fix.trueCourse));
    // With bearing 90 and course 350, relative is -260, the same direction as 100: the tip lands
    // at (64, 11), right and slightly below the centre.
    draw_needle(needle_of(ctx), DIAL_RADIUS, DIAL_X, DIAL_Y, relative);

    char course[8], bearing[8], distance[24], ete[16];
    snprintf(course, sizeof course, "%03d\xF8", fix.magneticCourse);
    snprintf(bearing, sizeof bearing, "%03d\xF8", nav.magneticBearing);
    snprintf(distance, sizeof distance, "%6.1f %2s", nav.distance, distance_unit(ctx->settings.distanceUnit).label);
    snprintf(ete, sizeof ete, "%02d:%02d", nav.eteHours, nav.eteMinutes);
    const TextGridEntry values[] = {
        {5, 2, course}, {30, 2, bearing}, {3, 5, fix.speedText}, {27, 5, distance},
        {3, 8, fix.altitudeText}, {29, 8, ete}, {0, 0, nullptr},
    };
    text_grid_list(FONT_NUMBERS, values);
    leg_readout(ctx);
}
}  // namespace

void draw_needle(NeedleState* needle, int length, int cx, int cy, int angle)
{
    if (length == 0) {
        needle->dx = needle->dy = 0;
        return;
    }
    // The rule in force, whoever set it, comes back afterwards.
    int savedRule = gfx_get_rule();
    gfx_rule_set(RULE_XOR);
    // Subtracting 90 turns "clockwise from up" into the screen's angle, where y grows downwards: 0
    // gives (0, -length), 90 gives (length, 0).
    float a = static_cast<float>((angle - 90) * std::numbers::pi / 180.0);
    int dx = static_cast<int>(std::cos(a) * length);
    int dy = static_cast<int>(std::sin(a) * length);
    // Only the offset is remembered, so the old line is removed correctly only if the caller
    // passes the same centre as last time.
    if (needle->dx != 0 || needle->dy != 0) gfx_line(cx, cy, cx + needle->dx, cy + needle->dy);
    gfx_line(cx, cy, cx + dx, cy + dy);
    needle->dx = dx;
    needle->dy = dy;
    gfx_rule_set(savedRule);
}

int16_t navigate_view_register(AppContext*, View* view)
{
    strcpy(view->shortName, "Nav");
    strcpy(view->title, "Navigate");
    strcpy(view->menuLabel, "&Navigate");
    view->draw = navigate_draw;
    view->refresh = navigate_refresh;
    view->maySelect = navigate_may_select;
    // Zeroed memory is a valid start: no needle drawn and no leg error shown.
    view->privateData = mem_calloc(1, sizeof(NeedleState));
    return VIEW_SHOWS_READOUTS;
}
