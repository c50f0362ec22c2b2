// ROVAN's own files and GPX: waypoint files as wpt, waypoint lists as rte,
// recorded logs as trk, and GPX waypoints and routes back into waypoint
// files. What rovan-gpx does; every failure comes back as one message.
#pragma once

#include <string>
#include <string_view>

#include "nav/gpx.h"

struct WaypointLine;

// Names: the waypoint files hold code page 437, GPX holds UTF-8. A character
// the code page lacks becomes '?'; a line break or another control character
// (but a tab) becomes a blank, since a waypoint is one line.
std::string gpx_text_to_cp437(std::string_view utf8);
// Control bytes other than the tab, which XML cannot carry, become '?'.
std::string gpx_text_from_cp437(std::string_view cp437);

// One waypoint line for a GPX point: its <type> words become "@" tags (the
// map's waypoint filter matches the first), then its name. A name starts
// after any blanks and '@' (which would make it a tag); a line longer than
// the program reads as one is cut at the end of the name.
std::string waypoint_line_from_gpx(const GpxPoint& point);
// The GPX point of an accepted waypoint line: tags as <type>, name, elevation.
GpxPoint gpx_point_from_waypoint_line(const WaypointLine& entry);

// The commands. *count tells how many points went across.
// GPX waypoints appended to a waypoint file.
bool gpx_import_waypoints(const std::string& gpxPath, const std::string& wayPath, int* count, std::string* error);
// A GPX route (the one named, else the first) appended to a waypoint list file.
bool gpx_import_route(const std::string& gpxPath, const std::string& listPath, const std::string& routeName,
                      int* count, std::string* error);
// A waypoint file as wpt, or a waypoint list as one rte named like the file.
bool gpx_export_waypoints(const std::string& wayPath, const std::string& gpxPath, bool asRoute,
                          const std::string& creator, int* count, std::string* error);
// A recorded log as one trk with times and elevations, named like the file.
bool gpx_export_track(const std::string& logPath, const std::string& gpxPath, const std::string& creator,
                      int* count, std::string* error);
