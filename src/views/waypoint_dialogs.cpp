// The waypoint dialogs reached from the Waypoints menu: search and choose,
// save the fix, the distance between two waypoints, and moving the position
// to a waypoint.
#include "views/waypoint_dialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "nav/coordinates.h"
#include "nav/great_circle.h"
#include "nav/waypoint_file.h"
#include "platform/ui/screen_helpers.h"
#include "platform/ui/ui.h"
#include "shell/record/app_context.h"
#include "views/waypoint_dialog_parts.h"
#include "views/waypoint_save.h"

// The extern declaration in waypoint_dialog_parts.h must be included first: a namespace-scope
// const is otherwise local to its file, and the other dialogs could not link to it.
const FkeyLabels WAYPOINT_DIALOG_KEYS = {"", "", "", "", "", "", "", "", "Cancel", "OK"};

namespace {

const DialogItemSpec SEARCH_ITEMS[] = {
    {ItemKind::Button, 79, 60, 40, 25, "Ok"},
    {ItemKind::Button, 169, 60, 80, 25, "Cancel"},
    {ItemKind::Static, 29, 10, 260, 10, "Find waypoints containing:"},
    {ItemKind::Edit, 59, 30, 196, 14, nullptr},
};
// Index of the edit row in SEARCH_ITEMS; reordering the table means changing this too.
constexpr int SEARCH_TEXT = 3;

const DialogItemSpec SAVE_ITEMS[] = {
    {ItemKind::Button, 90, 99, 40, 25, "Ok"},
    {ItemKind::Button, 190, 99, 80, 25, "Cancel"},
    {ItemKind::Edit, 87, 14, 250, 14, "Name "},
    {ItemKind::Edit, 47, 31, 290, 14, "Latitude "},
    {ItemKind::Edit, 37, 51, 300, 14, "Longitude "},
    {ItemKind::Edit, 47, 71, 182, 14, "Altitude "},
    {ItemKind::Static, 237, 73, 60, 10, "meters"},
};
// Indexes into SAVE_ITEMS: the two buttons take 0 and 1, so the edit rows run from 2 to 5 in table
// order.
enum { SAVE_NAME = 2, SAVE_LATITUDE, SAVE_LONGITUDE, SAVE_ALTITUDE };

const DialogItemSpec LIST_ITEMS[] = {
    {ItemKind::ListBox, 17, 10, 578, 126, "Waypoints"},
};

// Both 0 and DLG_OK count as acceptance; every other result is treated as a cancel.
bool accepted(int result) { return result == 0 || result == DLG_OK; }

std::string lowered(std::string text)
{
    // The cast to unsigned char matters where char is signed: std::tolower is undefined for
    // negative values other than EOF.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Declared apart from its body to carry the attribute, which lets the compiler check the arguments
// against the format.
std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...)
{
    va_list args, again;
    va_start(args, format);
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    // The extra byte is the terminator, which lands on the string's own closing null. A format
    // error or an empty result skips this and returns an empty string.
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
    va_end(again);
    return out;
}

// Runs the search dialog; the text typed when it was accepted, else empty.
std::string ask_search_text()
{
    Dialog d;
    dlg_init(&d, 314, 114, SEARCH_ITEMS, static_cast<int>(std::size(SEARCH_ITEMS)), SEARCH_TEXT);
    DialogSpec setup{&d, "Select Waypoint", WAYPOINT_DIALOG_KEYS};
    int result = dialog_run_modal(&setup);
    // Read before dlg_close, while the dialog still holds its items. Accepting an empty box looks
    // the same to the caller as cancelling.
    std::string text = dlg_item_query(&d, SEARCH_TEXT);
    dlg_close(&d);
    return accepted(result) ? text : std::string();
}

}  // namespace

void waypoint_list_dialog_init(Dialog* d, const WaypointLineList* list)
{
    dlg_init(d, LIST_DIALOG_W, LIST_DIALOG_H, LIST_ITEMS, static_cast<int>(std::size(LIST_ITEMS)), LIST_BOX);
    // Rows go in unsorted and unfiltered, so a row number is also the index into list->entries;
    // the callers rely on that.
    for (const WaypointLine& entry : list->entries) list_append(d, LIST_BOX, waypoint_line_name(entry));
    list_select(d, LIST_BOX, 0);
}

int waypoint_list_dialog_selected(const Dialog* d)
{
    const DialogItem& box = d->items[LIST_BOX];
    // Must come before the clamp, whose upper bound would be -1 here. The 0 is then no valid
    // entry, so callers turn away empty lists first.
    if (box.entries.empty()) return 0;
    // With three entries, a selection of -1 gives 0 and one of 7 gives 2.
    return std::clamp(box.selected, 0, static_cast<int>(box.entries.size()) - 1);
}

bool select_waypoint_dialog(AppContext* ctx, Waypoint* out)
{
    std::string text = ask_search_text();
    if (text.empty()) return false;

    Window busy;
    busy_box(&busy, ("Searching for waypoints containing '" + text + "'").c_str());
    // The user's own waypoints come first, each file in its own order.
    WaypointLineList list;
    load_waypoint_file(&list, ctx->settings.userWaypointsFile.c_str(), text.c_str());
    int count = load_waypoint_file(&list, ctx->settings.masterWaypointsFile.c_str(), text.c_str());
    busy_box_close(&busy);

    if (count <= 0) {
        // The search itself ignores case, and the message says so.
        std::string message = "Couldn't find match for '" + lowered(text) + "'.";
        msg_box("Search failed", message.c_str(), "Ok");
        return false;
    }

    Dialog d;
    waypoint_list_dialog_init(&d, &list);
    std::string title = printed("%d matches", count);
    DialogSpec setup{&d, title.c_str(), WAYPOINT_DIALOG_KEYS};
    int result = dialog_run_modal(&setup);
    // Wider than accepted(): any result except DLG_CANCEL takes the selected entry.
    bool chosen = result != DLG_CANCEL;
    // The entry belongs to list and the selection to d, so out is filled before either is
    // released.
    if (chosen) waypoint_set_from_line(list.entries[static_cast<size_t>(waypoint_list_dialog_selected(&d))], out);
    dlg_close(&d);
    free_waypoint_list(&list);
    return chosen;
}

bool waypoint_save_dialog(AppContext* ctx, const GpsFix* fix)
{
    return waypoint_save_dialog_to(ctx, fix, ctx->settings.userWaypointsFile, "Save Waypoint");
}

// The fix only fills in the fields; what gets saved is the text read back, so the user can correct
// it and the fix itself stays unchanged. False means either a cancel or a failed write.
bool waypoint_save_dialog_to(AppContext* ctx, const GpsFix* fix, const std::string& path, const char* title)
{
    Dialog d;
    dlg_init(&d, 356, 142, SAVE_ITEMS, static_cast<int>(std::size(SAVE_ITEMS)), SAVE_NAME);
    dlg_item_send(&d, SAVE_LATITUDE, format_coordinate(fix->latitude, 1));
    dlg_item_send(&d, SAVE_LONGITUDE, format_coordinate(fix->longitude, 0));
    // Even an unedited altitude is saved rounded to a tenth, 12.34 as 12.3.
    dlg_item_send(&d, SAVE_ALTITUDE, printed("%.1f", fix->altitude));
    DialogSpec setup{&d, title, WAYPOINT_DIALOG_KEYS};
    int result = dialog_run_modal(&setup);
    std::string name = dlg_item_query(&d, SAVE_NAME);
    std::string latitude = dlg_item_query(&d, SAVE_LATITUDE);
    std::string longitude = dlg_item_query(&d, SAVE_LONGITUDE);
    std::string altitude = dlg_item_query(&d, SAVE_ALTITUDE);
    dlg_close(&d);
    if (!accepted(result)) return false;
    return waypoint_file_append(ctx, path.c_str(), parse_coordinate_text(latitude.c_str()),
                                parse_coordinate_text(longitude.c_str()),
                                static_cast<float>(std::strtod(altitude.c_str(), nullptr)), name.c_str());
}

std::string great_circle_distance_text(const std::string& a, const std::string& b, float distance,
                                       const char* unit)
{
    int la = static_cast<int>(a.size()), lb = static_cast<int>(b.size());
    int w = std::max(la, lb);
    // Each line is right-aligned in a field as wide as its text plus half the spare room. For
    // "Zadar" and "Sukosan" w is 7: the first name gets 5 + 1 = 6 columns, "to" gets 2 + 2 = 4,
    // the second name 7 and the number 3 + 2 = 5. The "|" separates the lines.
    return printed("%*s|%*s|%*s|%*.1f %2s", la + (w - la) / 2, a.c_str(), (w - 2) / 2 + 2, "to",
                   lb + (w - lb) / 2, b.c_str(), (w - 3) / 2 + 3, distance, unit);
}

// Cancelling either choice ends it without a message, and the result is true all the same.
bool great_circle_distance_dialog(AppContext* ctx)
{
    Waypoint a, b;
    if (!select_waypoint_dialog(ctx, &a)) return true;
    if (!select_waypoint_dialog(ctx, &b)) return true;
    float d = waypoint_distance(&a, &b, distance_unit(ctx->settings.distanceUnit).factor);
    // Label and factor come from the same setting, so the number matches its unit.
    std::string text = great_circle_distance_text(a.name, b.name, d, distance_unit(ctx->settings.distanceUnit).label);
    msg_box("Great Circle Distance", text.c_str(), "Ok");
    return true;
}

bool goto_waypoint(AppContext* ctx)
{
    Waypoint target;
    // A cancel leaves the current fix untouched.
    if (!select_waypoint_dialog(ctx, &target)) return false;
    // The fix starts over at the waypoint, as if a receiver had just put it there.
    ctx->fix = GpsFix{};
    // Set after the reset, which would otherwise wipe them; the remaining fields keep their
    // defaults.
    ctx->fix.latitude = target.latitude;
    ctx->fix.longitude = target.longitude;
    ctx->fix.hasPosition = true;
    ctx->fix.newData = 1;
    return true;
}
