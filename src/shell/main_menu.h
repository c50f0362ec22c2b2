// The main menu bar: every command that has no key of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/ui.h"

struct AppContext;

// The Display pull-down's commands: view n is MENU_VIEW_BASE + n.
constexpr int MENU_VIEW_BASE = 16;
constexpr int MENU_VIEW_END = 64;

// One row of a pull-down: what it says ('&' before its hot letter) and the
// command it runs, written once here. A row whose text follows a state (Start
// or Stop, Enable or Disable) names it through labelNow.
struct MenuRow {
    const char* label;
    void (*action)(AppContext*);
    const char* (*labelNow)(const AppContext*) = nullptr;
};

// The bar as the menu kit runs it, built from the rows, the record's view
// list and the states the labels follow; actions[c - MENU_ROW_BASE] is the
// command of row value c.
struct MainMenu {
    Menu bar, tracking, display, waypoints, settings, help;
    std::vector<void (*)(AppContext*)> actions;
};
constexpr int MENU_ROW_BASE = MENU_VIEW_END;
void main_menu_build(const AppContext* ctx, MainMenu* menu);

// Runs the menu at (10, 10) and then the chosen command.
void menu_main(AppContext* ctx);
void about_box(AppContext* ctx);
// The About box's text: the version, and the host's available memory in
// megabytes.
std::string about_text(uint64_t availableBytes);
