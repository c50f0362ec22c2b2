#include "receiver/log_track.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/files/file_checks.h"
#include "receiver/field_scan.h"
#include "receiver/nmea_decoders.h"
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

// Milliseconds of the day: the moments of a log are told apart, and put in
// order around midnight, to the millisecond.
long ms_of_day(const TrackPoint& p) { return (p.hour * 3600L + p.minute * 60 + p.second) * 1000 + p.millisecond; }

// The thousandths of a second of the NMEA time field at `index` (1 = the
// first after the tag), read from its digits with the rest dropped, as the
// decoders read its whole seconds (so 135651.9996 stays in second 51). 0
// for a field of no fraction or of another form.
uint16_t field_millisecond(const char* sentence, int index)
{
    const char* p = sentence;
    for (int i = 0; i < index && p; i++) {
        p = std::strchr(p, ',');
        if (p) p++;
    }
    if (!p || !(*p >= '0' && *p <= '9')) return 0;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p != '.') return 0;
    unsigned value = 0;
    int digits = 0;
    for (++p; *p >= '0' && *p <= '9'; ++p)
        if (digits < 3) value = value * 10 + static_cast<unsigned>(*p - '0'), ++digits;
    if (*p != ',' && *p != '\0') return 0;
    for (; digits < 3; ++digits) value *= 10;
    return static_cast<uint16_t>(value);
}

// The millisecond of a decoded position sentence: GLL has its time fifth,
// RMC and GGA first, TAIP's >RLN in the three digits after the seconds of
// the day (read by the decoder's own scan); >RPV has whole seconds.
uint16_t sentence_millisecond(const char* sentence)
{
    if (sentence[0] == '$') return field_millisecond(sentence, nmea_sentence_is(sentence, "GLL") ? 5 : 1);
    long seconds = 0;
    unsigned milliseconds = 0;
    if (std::strncmp(sentence, ">RLN", 4) == 0 && field_scan(sentence, ">RLN %5ld%3u", &seconds, &milliseconds) == 2 &&
        milliseconds < 1000)
        return static_cast<uint16_t>(milliseconds);
    return 0;
}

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

// Whether a decoded sentence names a place: minutes of arc within the
// poles and the date line, and an altitude (when it brings one) that is a number.
bool on_the_globe(const GpsFix& fix, bool bringsAltitude)
{
    return std::isfinite(fix.latitude) && std::isfinite(fix.longitude) && std::fabs(fix.latitude) <= 90 * 60 &&
           std::fabs(fix.longitude) <= 180 * 60 && (!bringsAltitude || !std::isinf(fix.altitude));
}


// The log's points, one moment at a time.
struct MomentReader {
    FILE* file = nullptr;
    LogTrackSkipped passedOver;
    // The position decoders write the fix and read what the decoders
    // reported before; fresh ones are what playback starts from. Speeds are
    // not part of a track, so the speed unit does not matter.
    GpsFix fix;
    DecoderReports decoded;
    Reception rx;
    int lineNumber = 0;
    bool lineEnded = true;
    bool haveMoment = false;   // `moment` holds the point being gathered
    TrackPoint moment;
    bool momentDated = false;

    explicit MomentReader(FILE* f) : file(f)
    {
        rx.fix = &fix;
        rx.decoded = &decoded;
    }

    void pass_over(bool checksum)
    {
        if (passedOver.count++ > 0) return;
        passedOver.firstLine = lineNumber;
        passedOver.firstChecksum = checksum;
    }

    // The next whole point, with whether an RMC dated it; false at the end.
    bool next(TrackPoint* out, bool* dated)
    {
        // Lines as playback reads them: at most 255 characters at a time.
        char line[256];
        while (std::fgets(line, sizeof line, file)) {
            // The rest of a longer line is read as a piece of its own, on the same line.
            if (lineEnded) ++lineNumber;
            lineEnded = std::strchr(line, '\n') != nullptr;
            line[std::strcspn(line, "\r\n")] = '\0';
            // As the intake takes a line: a raw log and a receiver's capture
            // keep what the receiver sent, blanks before a sentence, "$$"
            // and the checksum.
            char* sentence = line;
            while (*sentence == ' ') ++sentence;
            if (sentence[0] == '$' && sentence[1] == '$') ++sentence;
            const SentenceEntry* row = position_sentence(sentence);
            if (!row) continue;
            // A line of a wrong checksum is garbled: its position may be
            // anywhere. A line without one (the recording's) is taken.
            if (!sentence_checksum_ok(&rx, sentence, std::strlen(sentence))) {
                pass_over(true);
                continue;
            }
            fix.newData = 0;
            // A GGA without its altitude field leaves the last one in the fix.
            fix.altitude = NAN;
            if (!row->decoder(&rx, sentence, &fix) || !fix.newData) continue;
            if (!on_the_globe(fix, row->bringsAltitude)) {
                pass_over(false);
                continue;
            }

            TrackPoint at;
            at.hour = fix.hour;
            at.minute = fix.minute;
            at.second = fix.second;
            at.millisecond = sentence_millisecond(sentence);
            // Sentences of one time of day in a row make one point.
            const bool done = haveMoment && ms_of_day(moment) != ms_of_day(at);
            if (done) {
                *out = moment;
                *dated = momentDated;
            }
            if (!haveMoment || done) {
                moment = at;
                momentDated = false;
                haveMoment = true;
            }
            moment.latitude = fix.latitude;
            moment.longitude = fix.longitude;
            if (row->bringsDate) {
                moment.year = fix.year;
                moment.month = fix.month;
                moment.day = fix.day;
                momentDated = true;
            }
            if (row->bringsAltitude && !std::isnan(fix.altitude)) {
                moment.hasAltitude = true;
                moment.altitude = fix.altitude;
            }
            if (done) return true;
        }
        if (!haveMoment) return false;
        haveMoment = false;
        *out = moment;
        *dated = momentDated;
        return true;
    }
};

// Points before the first RMC held for its date, at most; a log with more
// is read again from its start to find that date.
constexpr size_t UNDATED_HELD_MAX = 10000;

// The log's first point an RMC dated, read with fresh decoders as the whole
// read is; false when none is.
bool first_dated_point(const char* path, TrackPoint* out, std::string* error, bool* failed)
{
    FILE* file = input_file_open(path, error);
    *failed = !file;
    if (!file) return false;
    MomentReader reader(file);
    bool dated = false, found = false;
    while (!found && reader.next(out, &dated)) found = dated;
    *failed = std::ferror(file);
    std::fclose(file);
    if (*failed) *error = std::strerror(EIO);
    return found;
}

}  // namespace

bool log_track_each(const char* path, void (*each)(void* context, const TrackPoint& point), void* context,
                    std::string* error, LogTrackSkipped* skipped)
{
    FILE* file = input_file_open(path, error);
    if (!file) return false;
    MomentReader reader(file);
    // A point without a date of its own takes the date of the RMC nearest
    // before it (a day later when its time is earlier: midnight has
    // passed), or else of the first RMC after it.
    TrackPoint last;              // the last point an RMC dated
    bool haveLast = false;
    std::vector<TrackPoint> undated;   // the points before the first RMC
    TrackPoint firstDated;        // looked for ahead, when too many points come before it
    bool lookedAhead = false, foundAhead = false, failed = false;
    auto date_before = [&](const TrackPoint& from, TrackPoint* p) {
        take_date(from, ms_of_day(*p) > ms_of_day(from) ? -1 : 0, p);
    };
    TrackPoint p;
    bool dated = false;
    while (!failed && reader.next(&p, &dated)) {
        if (dated) {
            for (TrackPoint& u : undated) {
                date_before(p, &u);
                each(context, u);
            }
            undated.clear();
            last = p;
            haveLast = true;
        } else if (haveLast) {
            take_date(last, ms_of_day(p) < ms_of_day(last) ? 1 : 0, &p);
        } else if (lookedAhead) {
            if (foundAhead) date_before(firstDated, &p);
        } else {
            undated.push_back(p);
            if (undated.size() < UNDATED_HELD_MAX) continue;
            lookedAhead = true;
            foundAhead = first_dated_point(path, &firstDated, error, &failed);
            for (TrackPoint& u : undated) {
                if (foundAhead) date_before(firstDated, &u);
                each(context, u);
            }
            undated.clear();
            continue;
        }
        each(context, p);
    }
    // No date anywhere: the points stay undated.
    for (const TrackPoint& u : undated) each(context, u);
    bool readFailed = failed || std::ferror(file);
    std::fclose(file);
    if (readFailed) {
        *error = std::strerror(EIO);
        return false;
    }
    if (skipped) *skipped = reader.passedOver;
    return true;
}

bool log_track_read(const char* path, std::vector<TrackPoint>* out, std::string* error, LogTrackSkipped* skipped)
{
    std::vector<TrackPoint> points;
    if (!log_track_each(
            path, [](void* c, const TrackPoint& p) { static_cast<std::vector<TrackPoint>*>(c)->push_back(p); }, &points,
            error, skipped))
        return false;
    out->insert(out->end(), points.begin(), points.end());
    return true;
}
