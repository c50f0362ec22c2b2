// The Last Location dialog: the position the receiver is told at Start, typed
// in or taken from a waypoint, and whether it is told at all.
#include <iterator>
#include <string>

#include "nav/coordinates.h"
#include "nav/waypoint.h"
#include "platform/ui/ui.h"
#include "shell/record/app_context.h"
#include "shell/settings_dialog_kit.h"
#include "shell/settings_dialogs.h"
#include "views/waypoint_dialogs.h"

namespace {

enum { LAST_USE = 2, LAST_GROUP = 3, LAST_LATITUDE = 4, LAST_LONGITUDE = 5, LAST_SELECT = 6 };

constexpr size_t TITLE_MAX = 25;

const DialogItemSpec kLastLocationItems[] = {
    {ItemKind::Button, 254, 107, 40, 25, "Ok"},
    {ItemKind::Button, 324, 107, 80, 25, "Cancel"},
    {ItemKind::CheckBox, 14, 7, 15, 15, " Use Last Location"},
    {ItemKind::GroupBox, 74, 27, 296, 70, "Last Location"},
    {ItemKind::Edit, 97, 46, 252, 14, "Latitude "},
    {ItemKind::Edit, 87, 70, 262, 14, "Longitude "},
    {ItemKind::Button, 24, 107, 192, 25, "Select Waypoint..."},
};

}  // namespace

void last_location_dialog(AppContext* ctx)
{
    Settings& s = ctx->settings;
    // The position being edited; a waypoint chosen on the way lends it its
    // name as the group's title and its position.
    Waypoint w;
    w.latitude = s.lastLatitude;
    w.longitude = s.lastLongitude;
    for (;;) {
        Dialog d;
        dlg_init(&d, 450, 154, kLastLocationItems, static_cast<int>(std::size(kLastLocationItems)), 0);
        dlg_item_set_label(&d, LAST_GROUP, (w.name.empty() ? std::string("Last Location") : w.name).substr(0, TITLE_MAX));
        dlg_item_send_state(&d, LAST_USE, s.flags & FLAG_USE_LAST_LOCATION);
        dlg_item_send(&d, LAST_LATITUDE, format_coordinate(w.latitude, 1));
        dlg_item_send(&d, LAST_LONGITUDE, format_coordinate(w.longitude, 0));

        DialogSpec setup = settings_dialog_spec(&d, "Last Location");
        int result = dialog_run_modal(&setup);
        if (settings_accepted(result)) {
            s.flags = with_flag(s.flags, FLAG_USE_LAST_LOCATION, dlg_item_query_state(&d, LAST_USE));
            s.lastLatitude = parse_coordinate_text(dlg_item_query(&d, LAST_LATITUDE).c_str());
            s.lastLongitude = parse_coordinate_text(dlg_item_query(&d, LAST_LONGITUDE).c_str());
        }
        dlg_close(&d);
        if (result != LAST_SELECT) return;
        // Whatever the search gives, the dialog opens again from w (the
        // check box from the settings: a change made before is dropped).
        select_waypoint_dialog(ctx, &w);
    }
}
