// What the waypoint dialogs share: their function-key labels and the list
// dialog that shows waypoint names.
#pragma once

#include <string>

#include "platform/ui/screen_helpers.h"
#include "platform/ui/ui.h"

struct WaypointLineList;

// F9 "Cancel" and F10 "OK", the other keys empty.
extern const FkeyLabels WAYPOINT_DIALOG_KEYS;

// The list dialog: one list box of waypoint names.
constexpr int LIST_DIALOG_W = 610, LIST_DIALOG_H = 154;
constexpr int LIST_BOX = 0;
// Builds the list dialog with the names of every entry, in list order.
void waypoint_list_dialog_init(Dialog* d, const WaypointLineList* list);
// The entry under the list box's selection (0 for an empty list).
int waypoint_list_dialog_selected(const Dialog* d);

// The four lines of the Great Circle Distance box: each name, "to" and the
// distance, each centred within the width of the longer name.
std::string great_circle_distance_text(const std::string& a, const std::string& b, float distance,
                                       const char* unit);
