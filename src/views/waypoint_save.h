// Saving a waypoint from the program: one line appended to a waypoint file,
// a failure shown to the user.
#pragma once

struct AppContext;

// Appends "LAT LON ALT NAME" to the file (created when missing). A failure is
// shown in the "Error" box naming the file and returns false; success marks
// the waypoints changed for the map.
bool waypoint_file_append(AppContext* ctx, const char* path, float latitude, float longitude, float altitude,
                          const char* name);
