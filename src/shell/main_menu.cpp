/*
 * Builds the main menu from tables of rows, runs it and carries out what was chosen. As a row's
 * item is made, its action is appended to a list, and the item's command number is MENU_ROW_BASE
 * plus the place in that list; views have a lower range of numbers. menu_main turns the number
 * back into a view to select or an action to call. The menu is rebuilt for each opening, so labels
 * that follow a state are current.
 */
#include "shell/ais_targets_dialog.h"
#include "shell/main_menu.h"

#include <cstdio>

#include "platform/host/host.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "rovan_version.h"
#include "shell/alarms.h"
#include "shell/app.h"
#include "shell/keys_page.h"
#include "shell/readouts.h"
#include "shell/record/app_context.h"
#include "shell/settings_dialogs.h"
#include "shell/track_recording.h"
#include "shell/tracking.h"
#include "shell/views.h"
#include "views/waypoint_dialogs.h"

namespace {
// Names what choosing the row will do, not the present state: "&Stop" while running.
const char* tracking_label(const AppContext* ctx) { return ctx->running ? "&Stop" : "&Start"; }
const char* recording_label(const AppContext* ctx)
{
    return ctx->logs.record ? "Disable Log &Recording" : "Enable Log &Recording";
}
const char* playback_label(const AppContext* ctx)
{
    return ctx->logs.playback ? "Disable Log &Playback" : "Enable Log &Playback";
}

void quit(AppContext* ctx) { shutdown(ctx, 1); }
void pick_waypoint(AppContext* ctx)
{
    // Whatever was chosen, the map looks again and route following restarts.
    select_waypoint_dialog(ctx, &ctx->settings.gotoWaypoint);
    ctx->gotoChanged = 1;
    ctx->proximityArmed = 1;
    view_redraw(ctx);
}
// Wrappers like this one give a command the signature that MenuRow holds.
void save_waypoint(AppContext* ctx) { waypoint_save_dialog(ctx, &ctx->fix); }
void distance(AppContext* ctx) { great_circle_distance_dialog(ctx); }
void list_waypoints(AppContext* ctx) { waypoint_list_dialog(ctx); }
void go_to(AppContext* ctx)
{
    if (goto_waypoint(ctx)) display_update(ctx);
}

const MenuRow TRACKING_ROWS[] = {
    {"&Start", tracking_toggle, tracking_label},
    {"Enable Log &Recording", recording_switch, recording_label},
    {"Enable Log &Playback", playback_switch, playback_label},
    {"&Anchor Watch", anchor_watch_switch, anchor_watch_label},
    {"Record &GPX Track...", track_switch, track_label},
    {"A&IS Targets...", ais_targets_dialog},
};
const MenuRow WAYPOINTS_ROWS[] = {
    {"&Pick...", pick_waypoint},   {"&Save...", save_waypoint}, {"&Distance...", distance},
    {"&List...", list_waypoints}, {"&Goto...", go_to},
};
const MenuRow SETTINGS_ROWS[] = {
    {"&Last Location...", last_location_dialog}, {"&Units...", units_dialog}, {"&Files...", files_dialog},
    {"&Comm...", comm_dialog},                   {"&Map...", map_settings_dialog}, {"M&isc...", misc_dialog},
    {"&Display...", display_dialog}, {"&Alarms...", alarms_dialog},
};
const MenuRow HELP_ROWS[] = {
    {"&Keys...", keys_page},
    {"&About...", about_box},
};
// Sits on the bar itself, not in a pull-down.
const MenuRow QUIT_ROW = {"&Quit", quit};

MenuItem item_of(const AppContext* ctx, const MenuRow& row, MainMenu* menu)
{
    MenuItem item;
    item.label = row.labelNow ? row.labelNow(ctx) : row.label;
    // The number is taken before the push, so it matches the index the action is about to get. The
    // six tracking rows get 64 to 69, and the first waypoint row gets 70.
    item.command = MENU_ROW_BASE + static_cast<int>(menu->actions.size());
    menu->actions.push_back(row.action);
    return item;
}

// N comes from the array itself, so these tables need no closing null row.
template <size_t N>
void fill(const AppContext* ctx, Menu* pulldown, const MenuRow (&rows)[N], MainMenu* menu)
{
    for (const MenuRow& row : rows) pulldown->items.push_back(item_of(ctx, row, menu));
}
}  // namespace

void main_menu_build(const AppContext* ctx, MainMenu* menu)
{
    *menu = MainMenu{};
    fill(ctx, &menu->tracking, TRACKING_ROWS, menu);
    int i = 0;
    // Views without a function key are listed too, so i is the position in the whole list. The 48
    // numbers from 16 to 63 are for views; at 64 the rows begin.
    for (const View* v = ctx->views; v; v = v->next, ++i) {
        MenuItem item;
        item.label = v->menuLabel;
        item.command = MENU_VIEW_BASE + i;
        menu->display.items.push_back(item);
    }
    menu->display.visible = i;
    fill(ctx, &menu->waypoints, WAYPOINTS_ROWS, menu);
    fill(ctx, &menu->settings, SETTINGS_ROWS, menu);
    fill(ctx, &menu->help, HELP_ROWS, menu);
    // The bar points at pull-downs inside this same MainMenu, so the object must stay in place
    // while the bar is in use; the bar of a copy would still point into the first one.
    menu->bar.items = {
        {"&Tracking", 0, 0, &menu->tracking},
        {"&Display", 0, 0, &menu->display},
        {"&Waypoints", 0, 0, &menu->waypoints},
        {"&Settings", 0, 0, &menu->settings},
        item_of(ctx, QUIT_ROW, menu),
        {"&Help", 0, 0, &menu->help},
    };
}

std::string about_text(uint64_t availableBytes)
{
    // The host's memory is counted in gigabytes: whole megabytes, grouped
    // by thousands, read at a glance.
    const uint64_t megabytes = (availableBytes >> 20) + ((availableBytes >> 19) & 1);
    // Adding bit 19 above rounds to the nearest megabyte: 1,572,864 bytes, which is 1.5 MB, give
    // 2.
    char digits[24];
    const int count = snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(megabytes));
    char grouped[32];
    int at = 0;
    for (int i = 0; i < count; ++i) {
        // A comma goes in where the number of digits left is a multiple of three: for 12345 that
        // is at i = 2, giving 12,345.
        if (i > 0 && (count - i) % 3 == 0) grouped[at++] = ',';
        grouped[at++] = digits[i];
    }
    grouped[at] = '\0';
    char text[96];
    snprintf(text, sizeof text, "            ROVAN %s|      Free Memory: %s MB", ROVAN_VERSION, grouped);
    return text;
}

void about_box(AppContext*)
{
    msg_box("About ROVAN", about_text(host_free_memory()).c_str(), "Ok");
}

void menu_main(AppContext* ctx)
{
    int savedRule = gfx_rule_set(RULE_TEXT);
    int savedCursor = cursor_state_set(CURSOR_HIDE);
    MainMenu menu;
    main_menu_build(ctx, &menu);
    int command = menu_run(&menu.bar, 10, 10);
    if (command >= MENU_VIEW_BASE && command < MENU_VIEW_END) {
        view_select(ctx, command - MENU_VIEW_BASE);
        return;
    }
    // A negative value: the menu was left with Esc.
    const size_t row = static_cast<size_t>(command - MENU_ROW_BASE);
    // Command 70 gives row 6, pick_waypoint. The action runs before the cursor state and the
    // drawing rule are put back, so it starts with those set for the menu.
    if (command >= MENU_ROW_BASE && row < menu.actions.size()) menu.actions[row](ctx);
    cursor_state_set(savedCursor);
    gfx_rule_set(savedRule);
}
