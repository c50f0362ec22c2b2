// GPX 1.1 documents, read and written: waypoints, routes and tracks as plain
// records. Text is UTF-8 here, positions are degrees as GPX has them (north
// and east positive). The XML library stays inside gpx.cpp, the reader.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/file_replace.h"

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

// The largest GPX file read. A well-formed file streams through in pieces,
// but one the reader finds fault with is read again whole (in some eight
// times its size) to name the fault as the XML library does; this is some
// three million waypoints.
constexpr long long GPX_FILE_MAX = 256LL << 20;

// What a streamed read gives, in document order: the document element's
// waypoints (wpt), and its routes (rte of rtept) and tracks (trk, the trkpt
// of its segments). A path's name is its first <name>, given when it comes
// (after some of its points, when the file has it there). Any may be null.
struct GpxReadEvents {
    void* context = nullptr;
    // The read starts again from the file's beginning: whatever was given
    // before is to be forgotten. This happens only when the streamed reading
    // cannot tell a fault's place as the whole document's reading would.
    void (*restart)(void* context) = nullptr;
    void (*waypoint)(void* context, const GpxPoint& point) = nullptr;
    void (*path_begin)(void* context, bool route) = nullptr;
    void (*path_name)(void* context, const std::string& name) = nullptr;
    void (*path_point)(void* context, const GpxPoint& point) = nullptr;
    // The path's end, with the points of it passed over.
    void (*path_end)(void* context, const GpxSkipped& skipped) = nullptr;
    // Whether the path being read still wants its points (null: always);
    // the points of one that does not are neither read nor counted.
    bool (*path_wanted)(void* context) = nullptr;
    // Whether the points of tracks are read at all (an import takes none).
    bool tracks = true;
};

// How much of a file the streamed read parses at a time, at the least.
constexpr size_t GPX_READ_PIECE = 256 << 10;

// Reads a GPX file (1.1, or 1.0 as older programs write it), giving what it
// holds to `events` as it goes, in memory that does not grow with the
// file. False with "PATH:LINE: reason" when the file cannot be read, is no
// plain file or larger than GPX_FILE_MAX, is not well-formed XML or is not
// GPX; a fault can be found after points were given, so what was given
// counts only once the read returned true. A point without a usable
// position is passed over and counted: a latitude and a longitude must be
// decimal numbers (as the schema has them: a sign, digits and a point,
// nothing else) within 90 and 180 degrees, an elevation a decimal number a
// 32-bit float holds. Control characters in texts (those XML cannot carry,
// character references included) read as blanks. `pieceBytes` is for tests.
bool gpx_read_stream(const std::string& path, const GpxReadEvents& events, GpxSkipped* waypointsSkipped,
                     std::string* error, size_t pieceBytes = GPX_READ_PIECE);
// The same, the whole document held in *out.
bool gpx_read(const std::string& path, GpxDocument* out, std::string* error, size_t pieceBytes = GPX_READ_PIECE);
// The same for a document held in memory; `name` stands for the path in messages.
bool gpx_read_text(const std::string& name, std::string data, GpxDocument* out, std::string* error);

// A GPX 1.1 document written as it goes: the points of a path follow its
// begin, and the paths come after the waypoints. The text is the XML
// library's own way of writing the document (its indents, escapes and
// number forms), byte for byte.
struct GpxWriter {
    FILE* file = nullptr;         // where the text goes; null once failed or ended
    bool toStandardOutput = false;
    std::string path;
    FileReplacement replacement;
    std::string text;             // written out a block at a time
    int depth = 0;                // elements open below the document
    bool startOpen = false;       // the last start tag is not yet closed: ">" or " />" is to come
    bool pathIsRoute = false;
    int failure = 0;              // errno of the first failed write
    bool inMemory = false;        // the text is kept whole, for gpx_write_text
};
// Begins the document naming `creator` at path ("-" is standard output); a
// file is replaced only once gpx_write_end succeeds. False with the reason.
bool gpx_write_begin(GpxWriter* w, const std::string& path, const std::string& creator, std::string* error);
void gpx_write_waypoint(GpxWriter* w, const GpxPoint& point);
// A route (rte) or a track (trk, of one trkseg) with its name ("" = none).
void gpx_write_path_begin(GpxWriter* w, bool route, const std::string& name);
void gpx_write_path_point(GpxWriter* w, const GpxPoint& point);
void gpx_write_path_end(GpxWriter* w);
// Ends the document and puts the file in its place. False with the reason.
bool gpx_write_end(GpxWriter* w, std::string* error);
// Drops the document: a file is left as it was.
void gpx_write_abandon(GpxWriter* w);

// Writes a whole document so; "-" is standard output. False with the reason.
bool gpx_write(const std::string& path, const GpxDocument& doc, const std::string& creator, std::string* error);
// The document gpx_write writes.
std::string gpx_write_text(const GpxDocument& doc, const std::string& creator);
