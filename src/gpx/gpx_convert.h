// ROVAN's own files and GPX: waypoint files as wpt, waypoint lists as rte,
// recorded logs as trk, and GPX waypoints, routes and tracks back into
// waypoint files. What rovan-gpx does; every failure comes back as one message.
#pragma once

#include <string>
#include <string_view>

#include "gpx/gpx.h"

struct TrackPoint;
struct WaypointLine;

// Names: the waypoint files hold code page 437, GPX holds UTF-8. A character
// the code page lacks becomes '?'; a line break or another control character
// (but a tab) becomes a blank, since a waypoint is one line.
std::string gpx_text_to_cp437(std::string_view utf8);
// Control bytes other than the tab, which XML cannot carry, become '?'.
std::string gpx_text_from_cp437(std::string_view cp437);

// One waypoint line for a GPX point (one gpx_read accepts): its <type>
// words become "@" tags (the map's waypoint filter matches the first), then
// its name. A name starts after any blanks and '@' (which would make it a
// tag). The line stays within what the program reads as one: the numbers
// first (an elevation beyond a 32-bit float held at its largest), then as
// much of the name as fits, then whole tags in order while they fit before it.
std::string waypoint_line_from_gpx(const GpxPoint& point);
// The GPX point of a waypoint line: tags as <type>, name, elevation. False
// with the reason when its numbers are no place (waypoint_line_position).
bool gpx_point_from_waypoint_line(const WaypointLine& entry, GpxPoint* out, std::string* reason);
// The GPX track point of a point of a recorded log.
GpxPoint gpx_point_from_track_point(const TrackPoint& point);

// The commands. *count tells how many points went across, *skipped how many
// points (or lines) were passed over as no place, and the first of them.
// GPX waypoints added to a waypoint file. The file is replaced whole by its
// old contents and the new lines, so an import that is stopped at any moment
// leaves it as it was.
bool gpx_import_waypoints(const std::string& gpxPath, const std::string& wayPath, int* count, GpxSkipped* skipped,
                          std::string* error);
// A GPX route (the one named, else the first) added so to a waypoint list
// file; a track (trk, its segments' points in order) when the file holds no
// route, or when `track` asks for one.
bool gpx_import_route(const std::string& gpxPath, const std::string& listPath, const std::string& routeName,
                      bool track, int* count, GpxSkipped* skipped, std::string* error);
// A waypoint file as wpt, or a waypoint list as one rte named like the file.
bool gpx_export_waypoints(const std::string& wayPath, const std::string& gpxPath, bool asRoute,
                          const std::string& creator, int* count, GpxSkipped* skipped, std::string* error);
// A recorded log as one trk with times and elevations, named like the file.
bool gpx_export_track(const std::string& logPath, const std::string& gpxPath, const std::string& creator,
                      int* count, GpxSkipped* skipped, std::string* error);
