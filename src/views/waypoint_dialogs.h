// The user's operations on waypoints.
#pragma once

#include <cstdint>
#include <string>

struct AppContext;
struct GpsFix;
struct Waypoint;

// Searches the user and master files by name and lets the user choose one
// match; true when one was chosen into out (its old name replaced).
bool select_waypoint_dialog(AppContext* ctx, Waypoint* out);
// Appends the fix, with a name, to the user file; true when a line was written.
bool waypoint_save_dialog(AppContext* ctx, const GpsFix* fix);
// The same into another waypoint file (the route), under another title.
bool waypoint_save_dialog_to(AppContext* ctx, const GpsFix* fix, const std::string& path, const char* title);
bool great_circle_distance_dialog(AppContext* ctx);
bool waypoint_list_dialog(AppContext* ctx);
// Puts the current position at a chosen waypoint; true when it moved.
bool goto_waypoint(AppContext* ctx);
