// Waypoint files: one waypoint a line, "LAT LON ALT [@tag ...] NAME" with the
// position in the numeric form DDDMM.MMMM. The files are the only store: each
// operation loads what it needs into a WaypointLineList and frees it again.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "nav/waypoint.h"

struct AppContext;

// One accepted file line: the whole line without its line end, and where
// its name part begins inside it.
struct WaypointLine {
    std::string line;
    size_t nameOffset = 0;
};

// The lines of one waypoint operation, in file order; empty between operations.
struct WaypointLineList {
    std::vector<WaypointLine> entries;
};

// Appends the file's accepted lines to list and returns how many it now
// holds. Lines starting with '#' are comments. With a search text only lines
// whose name part holds it (case-insensitive) are accepted. A file that cannot
// be read adds nothing. Lines are taken 199 characters at a time; the rest of
// a longer line counts as a line of its own.
int load_waypoint_file(WaypointLineList* list, const char* path, const char* search);
void free_waypoint_list(WaypointLineList* list);

// The name part of an entry, for list boxes.
const char* waypoint_line_name(const WaypointLine& entry);
const char* waypoint_list_name(const WaypointLineList* list, int index);

// Latitude, longitude and altitude of a line; missing fields read as 0. The
// name is left alone.
void waypoint_line_parse(const char* line, Waypoint* out);
// Name and position of an accepted line.
void waypoint_set_from_line(const WaypointLine& entry, Waypoint* out);

// Appends "LAT LON ALT NAME" to the file (created when missing). A failure is
// shown in the "Error" box naming the file and returns false; success marks
// the waypoints changed for the map.
bool waypoint_file_append(AppContext* ctx, const char* path, float latitude, float longitude, float altitude,
                          const char* name);
