// The route list: every entry of the route file with the distance from it,
// along the route, to the last entry. The chosen entry becomes the goto
// waypoint and route following starts from it.
#include <cstdio>
#include <vector>

#include "nav/coordinates.h"
#include "nav/great_circle.h"
#include "nav/waypoint_file.h"
#include "platform/host/keys.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "platform/ui/ui.h"
#include "shell/record/app_context.h"
#include "views/waypoint_dialog_parts.h"
#include "views/waypoint_dialogs.h"

namespace {

// dist[i]: from entry i through the later entries, in file order, to the last.
std::vector<float> route_distances(const AppContext* ctx, const WaypointLineList& list)
{
    size_t n = list.entries.size();
    std::vector<Waypoint> at(n);
    for (size_t i = 0; i < n; ++i) waypoint_line_parse(list.entries[i].line.c_str(), &at[i]);
    std::vector<float> dist(n, 0.0f);
    const double factor = distance_unit(ctx->settings.distanceUnit).factor;
    for (size_t i = n - 1; i-- > 0;) dist[i] = waypoint_distance(&at[i], &at[i + 1], factor) + dist[i + 1];
    return dist;
}

}  // namespace

bool waypoint_list_dialog(AppContext* ctx)
{
    WaypointLineList list;
    int n = load_waypoint_file(&list, ctx->settings.waypointListFile.c_str(), nullptr);
    if (n <= 0) {
        msg_box("Error", "No waypoints found in waypoint list file.", "Ok");
        return true;
    }
    std::vector<float> dist = route_distances(ctx, list);
    const char* unit = distance_unit(ctx->settings.distanceUnit).label;

    Dialog d;
    waypoint_list_dialog_init(&d, &list);
    // Run key by key: Enter on the list chooses, and the label follows the
    // selection.
    int savedCursor = cursor_state_set(CURSOR_HIDE);
    FkeyLabels savedLabels = fkey_labels_set(WAYPOINT_DIALOG_KEYS);
    dlg_open(&d, (SCREEN_WIDTH - d.w) / 2, (SCREEN_HEIGHT - d.h) / 2, "Select initial waypoint");
    for (;;) {
        char label[80];
        snprintf(label, sizeof label, "Distance to last waypoint: %.1f %s", dist[waypoint_list_dialog_selected(&d)],
                 unit);
        dlg_item_set_label(&d, LIST_BOX, label);
        const InputEvent input = input_read();
        const int key = input.isPointer ? -1 : input.key;   // -1: a click, no key
        int result = dlg_input(&d, input);
        if (result == DLG_OK || key_char(key) == '\r') {
            waypoint_set_from_line(list.entries[static_cast<size_t>(waypoint_list_dialog_selected(&d))],
                                   &ctx->settings.gotoWaypoint);
            ctx->proximityArmed = 1;
            ctx->gotoChanged = 1;
            break;
        }
        if (result == DLG_CANCEL) break;
    }
    dlg_item_set_label(&d, LIST_BOX, "Waypoints");
    fkey_labels_set(savedLabels);
    cursor_state_set(savedCursor);
    dlg_close(&d);
    free_waypoint_list(&list);
    return true;
}
