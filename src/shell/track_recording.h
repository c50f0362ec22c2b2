// The live GPX track on the record: Tracking > Record GPX Track and
// --track, each accepted position kept (every N seconds or N metres when
// set), a new segment after a fix gap, and a failure shown and stopped.
#pragma once

#include <cstdint>
#include <string>

struct AppContext;

// Starts recording on a file; false with the reason (the file is not a
// track of ours, or cannot be opened). A track cut short is completed.
bool track_start(AppContext* ctx, const std::string& path, std::string* error);
void track_stop(AppContext* ctx);
bool track_recording(const AppContext* ctx);
// A new accepted position at nowMs; previousMs is when the one before came (-1 none).
void track_position(AppContext* ctx, int64_t nowMs, int64_t previousMs);
// Tracking stopped: the kept point is written.
void track_flush(AppContext* ctx);
// More of the same position (another sentence of its second).
void track_same_position(AppContext* ctx);
// Every loop pass: the sync due after 10 seconds.
void track_tend(AppContext* ctx, int64_t nowMs);

// The menu's row: asks the file and the spacing, or stops.
void track_switch(AppContext* ctx);
const char* track_label(const AppContext* ctx);
