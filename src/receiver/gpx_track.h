// The live GPX track: a GPX 1.1 trk written as the fixes come. Each point
// is written together with the closing tags after it, so the file is whole
// GPX after every write; it is synced to disk every 10 points or 10 seconds.
// A file cut short (a crash, a kill, a power cut) is completed when
// recording starts again on it, and the new points go into a new segment.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/synced_file.h"

struct TrackPoint {
    double latitude = 0, longitude = 0;   // degrees, north and east positive
    double elevation = 0;                 // metres
    bool hasTime = false;                 // a date and a time of day are known
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;   // UTC
    double speedMs = 0;                   // metres a second
    int course = 0;                       // degrees true
    int fixDimension = 0;                 // 1 none, 2 2D, 3 3D; 0 unknown
    double hdop = -1;                     // < 0 unknown
    int satellites = -1;                  // used in the solution; < 0 unknown
};

constexpr int TRACK_SYNC_POINTS = 10;
constexpr int64_t TRACK_SYNC_MS = 10000;

struct GpxTrack {
    SyncedFile file;
    bool open = false;
    uint64_t bodyEnd = 0;            // where the closing tags start
    bool segmentHasPoints = false;   // the open segment holds a point
    bool breakPending = false;       // the next point starts a new segment
    int unsynced = 0;                // points written since the last sync
    int64_t syncedMs = 0;            // when the file was last synced
    long points = 0;                 // points written since the file was opened
};

// How the file was found when recording started on it.
enum class TrackOpened { New, Continued, Completed };

// Opens the track for recording at nowMs; a file that holds a track of ours
// is continued (completed first when it was cut short), an empty or new file
// starts one named name. Any other file is refused: it is not ours to change.
bool gpx_track_open(GpxTrack* track, const std::string& path, const std::string& name, int64_t nowMs,
                    TrackOpened* how, std::string* reason);
// Appends a point; newSegment starts a new trkseg first (after a fix gap)
// when the open one has points. Syncs every TRACK_SYNC_POINTS points.
bool gpx_track_add(GpxTrack* track, const TrackPoint& point, bool newSegment, int64_t nowMs, std::string* reason);
// Syncs when points have waited TRACK_SYNC_MS.
bool gpx_track_tend(GpxTrack* track, int64_t nowMs, std::string* reason);
// Syncs and closes; the file stays whole.
bool gpx_track_close(GpxTrack* track, std::string* reason);

// The text of one point, as written (one line).
std::string gpx_track_point_text(const TrackPoint& point);
// The closing tags after the last point.
extern const char* const GPX_TRACK_TAIL;
// Where a track of ours that was cut short ends: the length to keep (after
// the last whole point or segment start), or -1 when the text holds neither.
long gpx_track_whole_length(const std::string& text);
