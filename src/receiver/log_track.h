// A recorded log read back as a track: the position sentences the log
// recording writes (or a raw output log or a receiver's capture keeps, with
// their checksums), decoded by the program's own decoders, as one point per
// moment of the receiver's clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TrackPoint {
    float latitude = 0, longitude = 0;   // minutes of arc, north and west positive
    uint8_t hour = 0, minute = 0, second = 0;   // UTC
    uint16_t millisecond = 0;            // of the second, as the sentence's time field has it
    uint16_t year = 0;                   // 0 = no date known for the point
    uint8_t month = 0, day = 0;
    bool hasAltitude = false;
    float altitude = 0;                  // metres, from GGA
};

// Position sentences passed over: those whose checksum is wrong (a line
// garbled on its way, whose numbers cannot be trusted) and those that
// decoded to no place on the globe (a latitude beyond 90 degrees, a
// longitude beyond 180, a number that is not finite, an altitude out of
// range): how many, the log line of the first and whether its checksum was
// the fault.
struct LogTrackSkipped {
    int count = 0;
    int firstLine = 0;
    bool firstChecksum = false;
};

// Reads the log's RMC, GGA, GLL and TAIP RPV/RLN lines as playback reads
// them: blanks before a line and a doubled '$' dropped, an NMEA checksum
// tested where the line carries one and cut off. Sentences of one time of
// day in a row (to the millisecond, so every fix of a log of several a
// second) make one point: RMC brings the date, GGA the altitude. A point without a date of its own takes the date of the RMC
// nearest before it (a day later when its time is earlier: midnight has
// passed), or else of the first RMC after it. Lines that do not decode are
// passed over, as playback does; those whose checksum is wrong or that
// decode to no place are passed over and counted in *skipped. False with the reason when the file cannot
// be read or is no plain file.
bool log_track_read(const char* path, std::vector<TrackPoint>* out, std::string* error,
                    LogTrackSkipped* skipped = nullptr);
// The same points given one at a time to each(context, point), in memory
// that does not grow with the log. When the log's first RMC comes late (more
// than some ten thousand points in), the log is read from its start again
// for that date.
bool log_track_each(const char* path, void (*each)(void* context, const TrackPoint& point), void* context,
                    std::string* error, LogTrackSkipped* skipped = nullptr);
