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

// Points a reader passed over: how many, and "PATH:LINE: reason" of the first.
struct GpxSkipped {
    int count = 0;
    std::string first;
};

// A route (rte of rtept) or a track (trk, its segments' trkpt in order).
struct GpxPath {
    std::string name;
    std::vector<GpxPoint> points;
    GpxSkipped skipped;
};

struct GpxDocument {
    std::vector<GpxPoint> waypoints;
    GpxSkipped waypointsSkipped;
    std::vector<GpxPath> routes;
    std::vector<GpxPath> tracks;
};

// The largest GPX file read: the document is held whole while it is read,
// in some eight times its size (this is some three million waypoints).
constexpr long long GPX_FILE_MAX = 256LL << 20;

// Reads a GPX file (1.1, or 1.0 as older programs write it). False with
// "PATH:LINE: reason" when the file cannot be read, is no plain file or
// larger than GPX_FILE_MAX, is not well-formed XML or is not GPX. A point
// without a usable position is passed over and counted: a latitude and a
// longitude must be decimal numbers (as the schema has them: a sign, digits
// and a point, nothing else) within 90 and 180 degrees, an elevation a
// decimal number a 32-bit float holds. Control characters in texts (those
// XML cannot carry, character references included) read as blanks.
bool gpx_read(const std::string& path, GpxDocument* out, std::string* error);
// The same for a document held in memory; `name` stands for the path in messages.
bool gpx_read_text(const std::string& name, std::string data, GpxDocument* out, std::string* error);

// Writes a GPX 1.1 document naming `creator`; "-" is standard output. A file
// is replaced only when the whole document was written. False with the
// reason.
bool gpx_write(const std::string& path, const GpxDocument& doc, const std::string& creator, std::string* error);
// The document gpx_write writes.
std::string gpx_write_text(const GpxDocument& doc, const std::string& creator);
