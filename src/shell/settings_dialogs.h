// The seven settings dialogs of the Settings pull-down. Each edits the
// settings in place; OK, "Ok" and F10 accept, "Cancel", F9 and Esc change nothing.
#pragma once

struct AppContext;

void last_location_dialog(AppContext* ctx);
void units_dialog(AppContext* ctx);
void files_dialog(AppContext* ctx);
void comm_dialog(AppContext* ctx);
void map_settings_dialog(AppContext* ctx);
void misc_dialog(AppContext* ctx);
void display_dialog(AppContext* ctx);
