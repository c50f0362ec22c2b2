// Recording position sentences to the log file, and playing such a log back
// in place of the receiver at the recorded pace.
#pragma once

#include <cstdio>
#include <string>

struct AppContext;
struct GpsFix;
struct SentenceEntry;

// Opens the raw output log named on the command line, for a fresh log: a
// file that is not there, is empty or already holds a raw log, or a
// character device or a FIFO (which hold nothing to lose). Anything else is
// refused before a byte is written: a file with other contents (a waypoint
// file or a map named by mistake), any file the program reads (the
// settings, the maps, the waypoint files, the log, the init file, the
// cursor, the key script), a folder or a disk. Null with the reason then.
FILE* raw_log_open(const AppContext* ctx, const std::string& path, const std::string& keysFile, std::string* error);

void recording_toggle(AppContext* ctx);
void playback_toggle(AppContext* ctx);
// Writes an accepted position sentence (the intake's line) when its row's
// interval has passed.
void log_record_sentence(AppContext* ctx, SentenceEntry* entry);
// Waits, during playback, until the fix just decoded is due; a key ends the wait.
void playback_pace(AppContext* ctx, GpsFix* fix);
