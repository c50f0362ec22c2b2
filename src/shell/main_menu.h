// The main menu bar: every command that has no key of its own.
#pragma once

#include "platform/ui.h"

struct AppContext;

// Command values of the menu tree.
enum MenuCommand {
    MENU_QUIT = 0,
    MENU_START_STOP = 1,
    MENU_UNITS = 2,
    MENU_LAST_LOCATION = 3,
    MENU_FILES = 4,
    MENU_SAVE_WAYPOINT = 5,
    MENU_PICK_WAYPOINT = 6,
    MENU_RECORDING = 7,
    MENU_MISC = 8,
    MENU_PLAYBACK = 9,
    MENU_ABOUT = 10,
    MENU_COMM = 11,
    MENU_DISTANCE = 12,
    MENU_MAP = 13,
    MENU_LIST = 14,
    MENU_GOTO = 15,
    MENU_VIEW_BASE = 16,
    // The views take 16 and up; the commands the host adds come after them.
    MENU_VIEW_END = 64,
    MENU_KEYS = 64,
};

// Runs the menu at (10, 10) and then the chosen command.
void menu_main(AppContext* ctx);
void about_box(AppContext* ctx);

// The Display pull-down, filled from the view list at start-up.
Menu* main_menu_display_pulldown();

// The three Tracking labels that follow the states they name.
void menu_tracking_label_set(const char* label);    // "&Start" / "&Stop"
void menu_recording_label_set(const char* label);   // "Enable Log &Recording" / "Disable Log &Recording"
void menu_playback_label_set(const char* label);    // "Enable Log &Playback" / "Disable Log &Playback"
