#include "receiver/log_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <cctype>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/file_checks.h"
#include "platform/host/host.h"
#include "platform/host/keys.h"
#include "platform/ui/ui.h"
#include "receiver/reception.h"
#include "receiver/sentence_table.h"

namespace {
// The open stream's file and the named file are the same file: recording
// must never empty the file being played, nor play the file being written.
bool same_file(FILE* open, const std::string& name)
{
    struct stat a, b;
    if (!open || fstat(fileno(open), &a) != 0 || stat(name.c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

constexpr int64_t NS_PER_SECOND = 1000000000;
constexpr int64_t NS_PER_MS = 1000000;

// How far behind the clock the pacing may fall and still make it good. A
// sleep ends late by tens of microseconds, more than a whole second of the
// log at the highest scales: the next second then counts from when this
// one was due, so the lateness does not add up. A playback held up for
// longer (a dialog, a slow repaint) goes on from where it is instead of
// racing.
constexpr int64_t CATCH_UP_NS = 10 * NS_PER_MS;

// The shortest sleep worth taking. A sleep ends some 50 to 100 microseconds
// late whatever its length, so a fix due sooner is shown at once and the
// next second of the log still counts from when this one was due: at the
// highest scales the pacing sleeps a millisecond every thirty-odd seconds
// of the log instead of a few microseconds for each.
constexpr int64_t SHORTEST_SLEEP_NS = NS_PER_MS;

// Waits until the log's gap, divided by the time scale, has passed since
// the last second of the log was played, or a key is waiting. The clock is
// read to the nanosecond, so that every scale up to 32767 is honoured: a
// one-second gap then lasts 31 microseconds. A scale of 0 waits for a key.
// Returns the moment the next second counts from.
int64_t wait_until_due(const LogFiles* logs, int16_t timeScale, int64_t gapSeconds)
{
    const int64_t scale = timeScale;
    const int64_t dueAt = scale > 0 ? logs->playbackLastClock + gapSeconds * NS_PER_SECOND / scale : -1;
    for (;;) {
        const int64_t now = host_monotonic_ns();
        if (dueAt >= 0 && dueAt - now < SHORTEST_SLEEP_NS) return std::max(dueAt, now - CATCH_UP_NS);
        if (key_ready()) return now;
        // Whole milliseconds, rounded down: what is left is less than the
        // shortest sleep and is not slept.
        const int timeout = dueAt < 0 ? -1 : static_cast<int>(std::min<int64_t>((dueAt - now) / NS_PER_MS, 1000));
        if (host_wait(-1, timeout) == WaitResult::Signal) host_check_signals();
    }
}

void refused(const char* why, const std::string& file)
{
    std::string text = std::string(why) + "|" + file;
    msg_box("Error", text.c_str(), "Ok");
}

// A received line as the intake writes it to the raw log: a sentence of
// NMEA ('$'), AIS ('!') or TAIP ('>'), blanks before it trimmed.
bool received_line(const std::string& line)
{
    const size_t at = line.find_first_not_of(' ');
    return at != std::string::npos && (line[at] == '$' || line[at] == '!' || line[at] == '>');
}

// A raw log of this program's: text whose first line is a received one,
// or whose second is when the first is the tail of a sentence the receiver
// was sending when the log began.
bool holds_raw_log(const std::string& head)
{
    if (head.find('\0') != std::string::npos) return false;
    const size_t firstEnd = head.find('\n');
    if (received_line(head.substr(0, firstEnd))) return true;
    if (firstEnd == std::string::npos) return false;
    const std::string second = head.substr(firstEnd + 1, head.find('\n', firstEnd + 1) - firstEnd - 1);
    return received_line(second);
}

bool has_suffix(std::string name, const char* suffix)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    const size_t n = std::strlen(suffix);
    return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
}

std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// The maps beside the map in use (and their indexes) are the ones the
// program offers and reads.
bool a_map_of_the_map_folder(const std::string& mapFile, const std::string& path)
{
    if (mapFile.empty() || !(has_suffix(path, ".pcx") || has_suffix(path, ".ind"))) return false;
    return file_same(folder_of(mapFile), folder_of(path));
}
}  // namespace

FILE* raw_log_open(const std::string& path, const std::vector<ProgramFile>& programReads, const std::string& mapFile,
                   std::string* error)
{
    for (const ProgramFile& r : programReads) {
        if (!file_same(path, r.file)) continue;
        *error = std::string("it is ") + r.what + ", which the program reads";
        return nullptr;
    }
    if (a_map_of_the_map_folder(mapFile, path)) {
        *error = "it is a map of the map folder, which the program reads";
        return nullptr;
    }
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    struct stat st {};
    switch (file_kind(path)) {
    case FileKind::Missing: break;
    case FileKind::Regular:
        // The first lines tell: a raw log begins well within these bytes.
        if (stat(path.c_str(), &st) == 0 && st.st_size > 0 && !holds_raw_log(file_head(path, 8192))) {
            *error = "the file holds something other than a raw log; name a new file, an empty one or an "
                     "earlier raw log";
            return nullptr;
        }
        break;
    case FileKind::Fifo:
        // Without a reader the open fails at once instead of waiting.
        flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC;
        break;
    case FileKind::Device:
        if (stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) {
            *error = "it is a disk, not a file for a log";
            return nullptr;
        }
        flags = O_WRONLY | O_CLOEXEC;
        break;
    case FileKind::Folder: *error = "it is a folder, not a file"; return nullptr;
    case FileKind::Other: *error = "it is not a file for a log"; return nullptr;
    }
    const int fd = open(path.c_str(), flags, 0666);
    if (fd < 0) {
        *error = errno == ENXIO ? "no program reads the FIFO" : strerror(errno);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(fd, "w");
    if (!file) {
        *error = strerror(errno);
        close(fd);
    }
    return file;
}

LogChange recording_toggle(LogFiles* logs, const std::string& logFile)
{
    if (logs->record) {
        fclose(logs->record);
        logs->record = nullptr;
        return LogChange::Stopped;
    }
    if (same_file(logs->playback, logFile)) {
        refused("Can't record to the log file while it is played back", logFile);
    } else if (same_file(logs->raw, logFile)) {
        refused("Can't record to the log file: it is the raw output log", logFile);
    } else {
        logs->record = fopen(logFile.c_str(), "w");
        if (logs->record) {
            // The first sentence of each kind is written at once.
            for (int32_t& last : logs->lastLogged) last = 0;
            return LogChange::Started;
        }
        std::string text = "Can't create log file|" + logFile + ": " + strerror(errno);
        msg_box("Error", text.c_str(), "Ok");
    }
    return LogChange::Unchanged;
}

LogChange playback_toggle(LogFiles* logs, const std::string& logFile)
{
    if (logs->playback) {
        fclose(logs->playback);
        logs->playback = nullptr;
        return LogChange::Stopped;
    }
    if (same_file(logs->record, logFile)) {
        refused("Can't play back the log file while it is recorded", logFile);
        return LogChange::Unchanged;
    }
    std::string refusal;
    logs->playback = file_open_regular(logFile, "r", &refusal);
    if (!logs->playback) {
        const std::string text =
            "Can't open log file|" + logFile + ": " + (refusal.empty() ? strerror(errno) : refusal.c_str());
        msg_box("Error", text.c_str(), "Ok");
        return LogChange::Unchanged;
    }
    logs->playbackLastTime = 0;
    return LogChange::Started;
}

bool log_record_sentence(Reception* rx, const SentenceEntry* entry, std::string* reason)
{
    LogFiles* logs = rx->logs;
    int32_t& lastLogged = logs->lastLogged[sentence_row_index(entry)];
    time_t now = time(nullptr);
    if (lastLogged != 0 && now - lastLogged < rx->options.logInterval) return true;
    lastLogged = static_cast<int32_t>(now);
    if (fprintf(logs->record, "%s\n", rx->line->buffer) >= 0 && fflush(logs->record) == 0) return true;
    // A full disk: recording stops, and says so, rather than run on empty.
    *reason = strerror(errno);
    fclose(logs->record);
    logs->record = nullptr;
    return false;
}

void playback_hand_back(LogFiles* logs, long heldBytes)
{
    // A regular file (playback opens no other), so it can go back.
    if (logs->playback && heldBytes > 0) fseek(logs->playback, -heldBytes, SEEK_CUR);
}

void playback_pace(LogFiles* logs, int16_t timeScale, GpsFix* fix)
{
    const int32_t played = fix->hour * 3600 + fix->minute * 60 + fix->second;
    const int64_t gap = static_cast<int64_t>(played) - logs->playbackLastTime;
    // The pacing counts seconds of the log, not sentences: the RMC, VTG and
    // GGA of one second (or the ten fixes of a 10 Hz receiver) are shown
    // together, and the next second counts from when this one was due.
    if (logs->playbackLastTime != 0 && gap == 0) return;
    logs->playbackLastClock =
        logs->playbackLastTime != 0 && gap > 0 ? wait_until_due(logs, timeScale, gap) : host_monotonic_ns();
    logs->playbackLastTime = played;
}
