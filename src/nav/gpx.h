// GPX 1.1 documents, read and written: waypoints, routes and tracks as plain
// records. Text is UTF-8 here, positions are degrees as GPX has them (north
// and east positive). The XML library stays inside gpx.cpp.
#pragma once

#include <string>
#include <vector>

struct GpxPoint {
    double latitude = 0, longitude = 0;   // degrees, north and east positive
    bool hasElevation = false;
    double elevation = 0;                 // metres
    std::string time;                     // ISO 8601 UTC, "" = none
    std::string name;
    std::string type;                     // the point's classification
};

// A route (rte of rtept) or a track (trk, its segments' trkpt in order).
struct GpxPath {
    std::string name;
    std::vector<GpxPoint> points;
};

struct GpxDocument {
    std::vector<GpxPoint> waypoints;
    std::vector<GpxPath> routes;
    std::vector<GpxPath> tracks;
};

// Reads a GPX file (1.1, or 1.0 as older programs write it). False with
// "PATH:LINE: reason" when the file cannot be read, is not well-formed XML,
// is not GPX, or a point's position or elevation is missing or not a number.
bool gpx_read(const std::string& path, GpxDocument* out, std::string* error);

// Writes a GPX 1.1 document naming `creator`; "-" is standard output. A file
// is replaced only when the whole document was written. False with the
// reason.
bool gpx_write(const std::string& path, const GpxDocument& doc, const std::string& creator, std::string* error);
