#include "shell/main_menu.h"

#include <cstdio>

#include "nav/waypoint_dialogs.h"
#include "platform/host.h"
#include "platform/screen.h"
#include "shell/app.h"
#include "shell/app_context.h"
#include "shell/keys_page.h"
#include "shell/readouts.h"
#include "shell/screen_helpers.h"
#include "shell/settings_dialogs.h"
#include "shell/tracking.h"
#include "shell/views.h"

namespace {
Menu trackingMenu{{
    {"&Start", 0, MENU_START_STOP, nullptr},
    {"Enable Log &Recording", 0, MENU_RECORDING, nullptr},
    {"Enable Log &Playback", 0, MENU_PLAYBACK, nullptr},
}};
Menu displayMenu;
Menu waypointsMenu{{
    {"&Pick...", 0, MENU_PICK_WAYPOINT, nullptr},
    {"&Save...", 0, MENU_SAVE_WAYPOINT, nullptr},
    {"&Distance...", 0, MENU_DISTANCE, nullptr},
    {"&List...", 0, MENU_LIST, nullptr},
    {"&Goto...", 0, MENU_GOTO, nullptr},
}};
Menu settingsMenu{{
    {"&Last Location...", 0, MENU_LAST_LOCATION, nullptr},
    {"&Units...", 0, MENU_UNITS, nullptr},
    {"&Files...", 0, MENU_FILES, nullptr},
    {"&Comm...", 0, MENU_COMM, nullptr},
    {"&Map...", 0, MENU_MAP, nullptr},
    {"M&isc...", 0, MENU_MISC, nullptr},
}};
Menu helpMenu{{
    {"&Keys...", 0, MENU_KEYS, nullptr},
    {"&About...", 0, MENU_ABOUT, nullptr},
}};
Menu menuBar{{
    {"&Tracking", 0, 0, &trackingMenu},
    {"&Display", 0, 0, &displayMenu},
    {"&Waypoints", 0, 0, &waypointsMenu},
    {"&Settings", 0, 0, &settingsMenu},
    {"&Quit", 0, MENU_QUIT, nullptr},
    {"&Help", 0, 0, &helpMenu},
}};
}  // namespace

Menu* main_menu_display_pulldown() { return &displayMenu; }

void menu_tracking_label_set(const char* label) { trackingMenu.items[0].label = label; }
void menu_recording_label_set(const char* label) { trackingMenu.items[1].label = label; }
void menu_playback_label_set(const char* label) { trackingMenu.items[2].label = label; }

void about_box(AppContext*)
{
    char text[128];
    // The host's available memory no longer fits 32 bits: show it whole.
    snprintf(text, sizeof text, "            ROVAN %s|      Free Memory: %llu", ROVAN_VERSION,
             static_cast<unsigned long long>(host_free_memory()));
    msg_box("About ROVAN", text, "Ok");
}

void menu_main(AppContext* ctx)
{
    int savedRule = gfx_rule_set(RULE_TEXT);
    int savedCursor = cursor_state_set(CURSOR_HIDE);
    int command = menu_run(&menuBar, 10, 10);
    if (command >= MENU_VIEW_BASE && command < MENU_VIEW_END) {
        view_select(ctx, command - MENU_VIEW_BASE);
        return;
    }
    switch (command) {
    case MENU_QUIT: shutdown(ctx, 1); break;
    case MENU_START_STOP: tracking_toggle(ctx); break;
    case MENU_RECORDING: recording_switch(ctx); break;
    case MENU_PLAYBACK: playback_switch(ctx); break;
    case MENU_ABOUT: about_box(ctx); break;
    case MENU_KEYS: keys_page(ctx); break;
    case MENU_UNITS: units_dialog(ctx); break;
    case MENU_LAST_LOCATION: last_location_dialog(ctx); break;
    case MENU_FILES: files_dialog(ctx); break;
    case MENU_MISC: misc_dialog(ctx); break;
    case MENU_COMM: comm_dialog(ctx); break;
    case MENU_MAP: map_settings_dialog(ctx); break;
    case MENU_PICK_WAYPOINT:
        // Whatever was chosen, the map looks again and route following restarts.
        select_waypoint_dialog(ctx, &ctx->settings.gotoWaypoint);
        ctx->gotoChanged = 1;
        ctx->proximityArmed = 1;
        view_redraw(ctx);
        break;
    case MENU_SAVE_WAYPOINT: waypoint_save_dialog(ctx, &ctx->fix); break;
    case MENU_DISTANCE: great_circle_distance_dialog(ctx); break;
    case MENU_LIST: waypoint_list_dialog(ctx); break;
    case MENU_GOTO:
        if (goto_waypoint(ctx)) display_update(ctx);
        break;
    default: break;   // the menu was left with Esc
    }
    cursor_state_set(savedCursor);
    gfx_rule_set(savedRule);
}
