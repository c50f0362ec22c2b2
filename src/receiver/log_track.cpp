#include "receiver/log_track.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/files/file_checks.h"
#include "receiver/reception.h"
#include "receiver/sentence_table.h"

namespace {

// The sentence table's row for a line that carries a position (what else
// it brings is in the row too), or null.
const SentenceEntry* position_sentence(const char* line)
{
    const SentenceEntry* row = sentence_lookup(line);
    return row && row->position ? row : nullptr;
}

int seconds_of_day(const TrackPoint& p) { return p.hour * 3600 + p.minute * 60 + p.second; }

// Days since 1970-01-01 of a civil date, and back (the proleptic Gregorian
// calendar), so a date can move by a day across month and year ends.
long days_from_civil(int y, int m, int d)
{
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civil_from_days(long z, TrackPoint* p)
{
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    p->year = static_cast<uint16_t>(yoe + era * 400 + (m <= 2));
    p->month = static_cast<uint8_t>(m);
    p->day = static_cast<uint8_t>(d);
}

// The date of `from`, moved by `days`, onto p.
void take_date(const TrackPoint& from, long days, TrackPoint* p)
{
    civil_from_days(days_from_civil(from.year, from.month, from.day) + days, p);
}

// Gives every undated point the date the nearest RMC implies.
void fill_dates(std::vector<TrackPoint>* points, const std::vector<bool>& dated)
{
    const TrackPoint* last = nullptr;
    for (size_t i = 0; i < points->size(); ++i) {
        TrackPoint& p = (*points)[i];
        if (dated[i]) last = &p;
        else if (last) take_date(*last, seconds_of_day(p) < seconds_of_day(*last) ? 1 : 0, &p);
    }
    size_t first = 0;
    while (first < points->size() && !dated[first]) ++first;
    if (first == points->size()) return;   // no date anywhere
    const TrackPoint& firstDated = (*points)[first];
    for (size_t i = 0; i < first; ++i) {
        TrackPoint& p = (*points)[i];
        take_date(firstDated, seconds_of_day(p) > seconds_of_day(firstDated) ? -1 : 0, &p);
    }
}

// Whether a decoded sentence names a place: minutes of arc within the
// poles and the date line, and an altitude (when it brings one) that is a number.
bool on_the_globe(const GpsFix& fix, bool bringsAltitude)
{
    return std::isfinite(fix.latitude) && std::isfinite(fix.longitude) && std::fabs(fix.latitude) <= 90 * 60 &&
           std::fabs(fix.longitude) <= 180 * 60 && (!bringsAltitude || !std::isinf(fix.altitude));
}

}  // namespace

bool log_track_read(const char* path, std::vector<TrackPoint>* out, std::string* error, LogTrackSkipped* skipped)
{
    LogTrackSkipped passedOver;
    FILE* file = input_file_open(path, error);
    if (!file) return false;
    // The position decoders write the fix and read what the decoders
    // reported before; fresh ones are what playback starts from. Speeds are
    // not part of a track, so the speed unit does not matter.
    GpsFix fix;
    DecoderReports decoded;
    Reception rx;
    rx.fix = &fix;
    rx.decoded = &decoded;
    std::vector<TrackPoint> points;
    std::vector<bool> dated;
    // Lines as playback reads them: at most 255 characters at a time.
    char line[256];
    int lineNumber = 0;
    bool lineEnded = true;
    while (std::fgets(line, sizeof line, file)) {
        // The rest of a longer line is read as a piece of its own, on the same line.
        if (lineEnded) ++lineNumber;
        lineEnded = std::strchr(line, '\n') != nullptr;
        line[std::strcspn(line, "\r\n")] = '\0';
        const SentenceEntry* row = position_sentence(line);
        if (!row) continue;
        fix.newData = 0;
        // A GGA without its altitude field leaves the last one in the fix.
        fix.altitude = NAN;
        if (!row->decoder(&rx, line, &fix) || !fix.newData) continue;
        if (!on_the_globe(fix, row->bringsAltitude)) {
            if (passedOver.count++ == 0) passedOver.firstLine = lineNumber;
            continue;
        }

        TrackPoint moment;
        moment.hour = fix.hour;
        moment.minute = fix.minute;
        moment.second = fix.second;
        if (points.empty() || seconds_of_day(points.back()) != seconds_of_day(moment)) {
            points.push_back(moment);
            dated.push_back(false);
        }
        TrackPoint& p = points.back();
        p.latitude = fix.latitude;
        p.longitude = fix.longitude;
        if (row->bringsDate) {
            p.year = fix.year;
            p.month = fix.month;
            p.day = fix.day;
            dated.back() = true;
        }
        if (row->bringsAltitude && !std::isnan(fix.altitude)) {
            p.hasAltitude = true;
            p.altitude = fix.altitude;
        }
    }
    bool readFailed = std::ferror(file);
    std::fclose(file);
    if (readFailed) {
        *error = std::strerror(EIO);
        return false;
    }
    fill_dates(&points, dated);
    out->insert(out->end(), points.begin(), points.end());
    if (skipped) *skipped = passedOver;
    return true;
}
