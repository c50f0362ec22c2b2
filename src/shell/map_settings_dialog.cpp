// The Map settings dialog: trail length, scroll distance, the waypoint
// overlay's filter and the map's three switches.
#include <algorithm>
#include <iterator>

#include "platform/ui/ui.h"
#include "shell/record/app_context.h"
#include "shell/settings_dialog_kit.h"
#include "shell/settings_dialogs.h"
#include "shell/views.h"
#include "views/map_view.h"

namespace {

// Positions in kMapItems, where 0 and 1 are the two buttons; moving an item means changing both.
enum { MAP_TRAILS = 2, MAP_INVERT = 3, MAP_SCROLL = 4, MAP_WAYPOINTS = 5, MAP_FILTER = 6, MAP_COURSE = 7 };

constexpr int MAX_TRAILS = 16383;
constexpr int MAX_SCROLL_DIST = 50;

const DialogItemSpec kMapItems[] = {
    {ItemKind::Button, 105, 118, 40, 25, "OK"},
    {ItemKind::Button, 205, 118, 80, 25, "CANCEL"},
    {ItemKind::Edit, 65, 8, 214, 14, "Trail Length "},
    {ItemKind::CheckBox, 65, 34, 15, 15, " Invert"},
    {ItemKind::Edit, 192, 37, 176, 14, "Scroll Dist "},
    {ItemKind::CheckBox, 65, 54, 15, 15, " Show Waypoints"},
    {ItemKind::Edit, 91, 75, 284, 14, "Waypoint Filter "},
    {ItemKind::CheckBox, 65, 94, 15, 15, " Show Course Line"},
};

}  // namespace

// Fills the fields from the settings, runs the dialog and writes back only when it was accepted,
// so Cancel leaves the settings as they were.
void map_settings_dialog(AppContext* ctx)
{
    Settings& s = ctx->settings;
    Dialog d;
    dlg_init(&d, 386, 162, kMapItems, static_cast<int>(std::size(kMapItems)), 0);
    dlg_item_send(&d, MAP_TRAILS, number_text(s.numTrails));
    dlg_item_send_state(&d, MAP_INVERT, s.flags & FLAG_INVERT_MAP);
    dlg_item_send(&d, MAP_SCROLL, number_text(s.scrollDist));
    dlg_item_send_state(&d, MAP_WAYPOINTS, s.flags & FLAG_SHOW_WAYPOINTS);
    dlg_item_send(&d, MAP_FILTER, s.waypointFilter);
    dlg_item_send_state(&d, MAP_COURSE, s.flags & FLAG_SHOW_COURSE_LINE);

    DialogSpec setup = settings_dialog_spec(&d, "Map");
    bool accepted = settings_accepted(dialog_run_modal(&setup));
    if (accepted) {
        // The flags word also holds switches of other dialogs, such as FLAG_DAYLIGHT_SAVING, so
        // one flag is replaced at a time.
        s.flags = with_flag(s.flags, FLAG_INVERT_MAP, dlg_item_query_state(&d, MAP_INVERT));
        s.flags = with_flag(s.flags, FLAG_SHOW_WAYPOINTS, dlg_item_query_state(&d, MAP_WAYPOINTS));
        s.flags = with_flag(s.flags, FLAG_SHOW_COURSE_LINE, dlg_item_query_state(&d, MAP_COURSE));
        int trails = number_from_text(dlg_item_query(&d, MAP_TRAILS));
        // A length out of range moves to the nearer limit: 20000 becomes 16383 and -5 becomes 0.
        s.numTrails = static_cast<int16_t>(std::clamp(trails, 0, MAX_TRAILS));
        int scroll = number_from_text(dlg_item_query(&d, MAP_SCROLL));
        // Unlike the trail length, a distance out of range becomes 0, not the nearer limit: 50
        // stays 50, but 60 gives 0.
        s.scrollDist = static_cast<int16_t>(scroll < 0 || scroll > MAX_SCROLL_DIST ? 0 : scroll);
        s.waypointFilter = dlg_item_query(&d, MAP_FILTER);
        ctx->waypointsChanged = 1;   // the map collects its overlay again
    }
    // The dialog closes before view_select puts a view up. After Cancel the -1 below skips that
    // call; the false says that the map file is the same.
    dlg_close(&d);
    // Invert, ScrollDist, the overlay show at once.
    if (int again = accepted ? map_view_settings_changed(ctx, false) : -1; again >= 0) view_select(ctx, again);
}
