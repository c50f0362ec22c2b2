// Waypoint files: one waypoint a line, "LAT LON ALT [@tag ...] NAME" with the
// position in the numeric form DDDMM.MMMM. The files are the only store: each
// operation loads what it needs into a WaypointLineList and frees it again.
// Only the file format is here, nothing of the screen: the program's saving
// with its message box is in waypoint_save.h.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "nav/waypoint.h"

// The longest line the program reads as one: the rest of a longer line is
// read as a line of its own.
constexpr size_t WAYPOINT_LINE_MAX = 199;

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

// A load reads the file a block at a time, a large one to keep a search of
// a big master file close to the disk's speed; a line may cross a block's end.
constexpr size_t WAYPOINT_READ_BLOCK = 1 << 20;
// The smallest block: more than a block can leave unfinished for the next.
constexpr size_t WAYPOINT_READ_BLOCK_MIN = 1024;
// As load_waypoint_file, blockSize bytes at a time (at least the smallest
// block), so that the checks of lines across a block's end need no megabyte
// before them.
int load_waypoint_file_in_blocks(WaypointLineList* list, const char* path, const char* search, size_t blockSize);
void free_waypoint_list(WaypointLineList* list);

// The name part of an entry, for list boxes.
const char* waypoint_line_name(const WaypointLine& entry);
const char* waypoint_list_name(const WaypointLineList* list, int index);

// The three numbers of a line as written: latitude and longitude in the
// numeric form DDDMM.MMMM, altitude in metres; missing ones read as 0.
void waypoint_line_numbers(const char* line, double out[3]);
// The three numbers of a line a tool takes as a place, which the program
// would read alike: latitude and longitude each a decimal number (a sign,
// digits, a point, an exponent; no hexadecimal, infinity or NaN), within 90
// and 180 degrees; missing fields read as 0, and so does an altitude that is
// no number a 32-bit float holds, as in the program. False with the reason
// otherwise.
bool waypoint_line_position(const char* line, double out[3], std::string* reason);
// Latitude, longitude and altitude of a line; missing fields, and fields
// that are nan, inf or beyond a float, read as 0. The name is left alone.
void waypoint_line_parse(const char* line, Waypoint* out);
// The words of the "@tag" tokens before the name ("@fuel" -> "fuel"), in
// order; the map's waypoint filter matches the first.
std::vector<std::string> waypoint_line_tags(const WaypointLine& entry);
// The entry of one line's text (no line end), as a load would accept it.
WaypointLine waypoint_line_of(std::string line);
// Name and position of an accepted line.
void waypoint_set_from_line(const WaypointLine& entry, Waypoint* out);

// A line as the program writes it, without its line end: "%.4f %.4f %.1f %s"
// with the position in the numeric form and the name part (tags and name).
std::string waypoint_line_format(double latitude, double longitude, double altitude, const char* nameAndTags);

// A waypoint file's lines for a tool that takes it whole, numbered from 1,
// comments left out: a line longer than the program reads as one is given
// once, as too long, with its text not kept (the program would read its
// pieces as places of their own). Text after a NUL byte is not part of the
// line, as for a load. Only a plain file is read; false with the reason.
struct WaypointFileLine {
    int number = 0;
    bool tooLong = false;
    std::string text;
};
bool waypoint_file_lines(const std::string& path, std::vector<WaypointFileLine>* out, std::string* error);
// The same lines given one at a time, as they are read, to each(context, line).
bool waypoint_file_each_line(const std::string& path, void (*each)(void* context, WaypointFileLine& line),
                             void* context, std::string* error);

// Appends the lines (each with its line end) to the file, created when
// missing. A last line without its line end is ended first, so it stays
// whole. All or nothing: after a failure the file is cut back to what it
// held and *error gives the reason.
bool waypoint_lines_append(const char* path, const std::vector<std::string>& lines, std::string* error);
