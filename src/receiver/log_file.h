// Recording position sentences to the log file, and playing such a log back
// in place of the receiver at the recorded pace.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct GpsFix;
struct LogFiles;
struct Reception;
struct SentenceEntry;

// A file the program reads, by what the user calls it ("the map").
struct ProgramFile {
    const char* what;
    std::string file;
};

// What a switch did to a log file. The shell shows the state (the menu's
// labels, the title, the key bar); a refusal has been reported already.
enum class LogChange { Unchanged, Started, Stopped };

// Opens the raw output log named on the command line, for a fresh log: a
// file that is not there, is empty or already holds a raw log, or a
// character device or a FIFO (which hold nothing to lose). Anything else is
// refused before a byte is written: a file with other contents (a waypoint
// file or a map named by mistake), any file the program reads (the
// settings, the maps, the waypoint files, the log, the init file, the
// cursor, the key script: programReads), a folder or a disk. Null with the
// reason then.
FILE* raw_log_open(const std::string& path, const std::vector<ProgramFile>& programReads, const std::string& mapFile,
                   std::string* error);

// Closes the recording, or starts one into logFile (refused with a message
// when it is the file played back or the raw output log).
LogChange recording_toggle(LogFiles* logs, const std::string& logFile);
// Closes the playback, or opens logFile for it (refused with a message when
// it is being recorded or cannot be read).
LogChange playback_toggle(LogFiles* logs, const std::string& logFile);
// Writes an accepted position sentence (the intake's line) when its row's
// interval has passed. False when the write failed: the recording is then
// closed and *reason says why.
bool log_record_sentence(Reception* rx, const SentenceEntry* entry, std::string* reason);
// A Stop during playback: the bytes the receive queue read ahead of the
// intake (heldBytes) go back to the file, so that the next Start plays them
// instead of skipping them.
void playback_hand_back(LogFiles* logs, long heldBytes);
// Waits, during playback, until the fix just decoded is due at timeScale; a
// key ends the wait.
void playback_pace(LogFiles* logs, int16_t timeScale, GpsFix* fix);
