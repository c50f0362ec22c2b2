// NMEA 0183 decoders: RMC, GGA, VTG, GLL; GSV, GSA and the receiver's
// proprietary $PRWIZCH channel report are in sky_sentences.cpp. These need
// nothing of the screen or the port, so a recorded log can be read through
// them outside the program too. Fields are read with the formatted scan
// (field_scan.h, the C library's rules), so its rules are the decoders'
// rules: "%c" takes one character without skipping blanks, a field that
// does not convert stops the scan, and what was stored before a refusal
// stays. A RMC or VTG whose scan stops at an empty course or variation, as
// modern receivers send them, is read again field by field.
#include "receiver/nmea_decoders.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "nav/coordinates.h"
#include "receiver/field_scan.h"
#include "receiver/reception.h"

namespace {

// Scans the fields after "$ttXXX" (any known talker). A sentence of another
// type converts nothing, as a mismatched literal would.
__attribute__((format(scanf, 3, 4))) int nmea_scan(const char* sentence, const char* type,
                                                   const char* fieldFormat, ...)
{
    if (!nmea_sentence_is(sentence, type)) return 0;
    va_list args;
    va_start(args, fieldFormat);
    int converted = field_vscan(sentence + 6, fieldFormat, args);
    va_end(args);
    return converted;
}

// A time field truncated toward zero to hhmmss. A value that has no place
// in 32 bits (garbage, not a number) becomes one that fails the range test.
uint32_t whole_time(float value)
{
    if (!(value > -1.0f && value < 4294967296.0f)) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

// The time field at `index` (1 = the first after the tag) as hhmmss, read
// exactly from its digits with the fraction dropped: a float rounds
// 135651.997 up to the next second. A field of another form (blanks, a
// sign) goes the way of the value the scan read.
uint32_t exact_time(const char* sentence, int index, float scanned)
{
    const char* p = sentence;
    for (int i = 0; i < index && p; i++) {
        p = strchr(p, ',');
        if (p) p++;
    }
    if (!p) return whole_time(scanned);
    uint32_t value = 0;
    int digits = 0;
    for (; p[digits] >= '0' && p[digits] <= '9'; digits++) {
        if (digits == 9) return whole_time(scanned);
        value = value * 10 + static_cast<uint32_t>(p[digits] - '0');
    }
    const char* end = p + digits;
    if (digits > 0 && *end == '.')
        for (++end; *end >= '0' && *end <= '9'; ++end) {}
    if (digits == 0 || (*end != ',' && *end != '\0')) return whole_time(scanned);
    return value;
}

// Courses are whole degrees, the fraction dropped. Garbage saturates rather
// than making the conversion undefined.
int16_t whole_degrees(double value)
{
    if (std::isnan(value)) return 0;
    if (value <= INT16_MIN) return INT16_MIN;
    if (value >= INT16_MAX) return INT16_MAX;
    return static_cast<int16_t>(value);
}

// The true course as sent, for a magnetic course made again from a
// variation the model gives later.
void note_course(Reception* rx, float course)
{
    rx->decoded->courseSent = true;
    rx->decoded->course = course;
}

float speed_in_unit(const Reception* rx, float knots)
{
    return knots * rx->options.speedFactor;
}

bool store_position(float latitude, char ns, float longitude, char ew, GpsFix* fix)
{
    return nmea_position_field(latitude, ns, &fix->latitude) &&
           nmea_position_field(longitude, ew, &fix->longitude);
}

}  // namespace

bool nmea_talker_known(const char* text)
{
    // Any talker's RMC is the same RMC (an inertial unit's $INRMC, an
    // echo sounder's $ECGGA); a P starts a maker's own sentences, whose
    // names may look like ours ($PGRMC is a configuration).
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    return upper(text[0]) && text[0] != 'P' && upper(text[1]);
}

bool nmea_sentence_is(const char* sentence, const char* type)
{
    // Each comparison stops at the sentence's end: a NUL matches no letter.
    return sentence[0] == '$' && nmea_talker_known(sentence + 1) && sentence[3] == type[0] &&
           sentence[4] == type[1] && sentence[5] == type[2];
}

bool nmea_position_field(float value, char letter, float* out)
{
    if (!std::isfinite(value)) return false;
    const double degrees = std::trunc(value / 100.0);
    const double minutes = value - degrees * 100.0;
    if (minutes >= 60.0) return false;
    if (letter == 'N' || letter == 'S') {
        if (degrees > 90) return false;
    } else if (letter == 'E' || letter == 'W') {
        if (degrees > 180) return false;
    } else {
        return false;
    }
    const double result = degrees * 60.0 + minutes;
    *out = static_cast<float>(letter == 'S' || letter == 'E' ? -result : result);
    return true;
}

bool nmea_time_field(GpsFix* fix, uint32_t t)
{
    const uint32_t hour = t / 10000;
    const uint32_t minute = (t - hour * 10000) / 100;
    const uint32_t second = t - hour * 10000 - minute * 100;
    fix->hour = static_cast<uint8_t>(hour);
    fix->minute = static_cast<uint8_t>(minute);
    fix->second = static_cast<uint8_t>(second);
    return hour <= 23 && minute <= 59 && second <= 59;
}

bool nmea_date_field(GpsFix* fix, uint32_t d)
{
    const uint32_t day = d / 10000;
    const uint32_t month = (d - day * 10000) / 100;
    const uint32_t year = d - day * 10000 - month * 100;
    fix->day = static_cast<uint8_t>(day);
    fix->month = static_cast<uint8_t>(month);
    fix->year = static_cast<uint16_t>(year);
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    fix->year = static_cast<uint16_t>(year + (year < 50 ? 2000 : 1900));
    return true;
}

bool time_field_is_six_chars(const char* sentence)
{
    const char* first = strchr(sentence, ',');
    if (!first) return false;
    const char* second = strchr(first + 1, ',');
    return second && second - first - 1 == 6;
}

namespace {

// One field at a time, for the sentences whose optional fields may be
// empty: a field is empty (or missing at the end), or read whole by its scan
// format; anything left over makes it bad.
enum class Field { Empty, Read, Bad };

struct FieldWalk {
    const char* at;   // the current field; null past the end
};

// The field's text is scanned by `scan` ("%f%n" and its kin) for one value.
template <typename T, typename Scan>
Field walk_field(FieldWalk* walk, T* out, Scan scan)
{
    if (!walk->at) return Field::Empty;
    const char* field = walk->at;
    const size_t length = strcspn(field, ",");
    walk->at = field[length] == ',' ? field + length + 1 : nullptr;
    if (length == 0) return Field::Empty;
    int used = 0;
    T value{};
    if (scan(field, &value, &used) != 1 || static_cast<size_t>(used) != length) return Field::Bad;
    *out = value;
    return Field::Read;
}

Field walk_float(FieldWalk* walk, float* out) { return walk_field(walk, out, field_scan_float); }
Field walk_long(FieldWalk* walk, long* out) { return walk_field(walk, out, field_scan_long); }
Field walk_char(FieldWalk* walk, char* out) { return walk_field(walk, out, field_scan_char); }

// The walk over the fields after "$ttXXX,", or none for another sentence.
bool walk_begin(const char* sentence, const char* type, FieldWalk* walk)
{
    if (!nmea_sentence_is(sentence, type) || sentence[6] != ',') return false;
    walk->at = sentence + 7;
    return true;
}

// The one-letter field at `index` (1 = the first after the tag), 0 when
// it is missing, empty or longer: where the NMEA 2.3 mode indicator
// stands, after the fields the sentence always had.
char letter_field(const char* sentence, int index)
{
    const char* p = sentence;
    for (int i = 0; i < index; i++) {
        p = strchr(p, ',');
        if (!p) return 0;
        p++;
    }
    return strcspn(p, ",") == 1 ? *p : 0;
}

// A recommended-minimum sentence as read, before its values are tested.
struct RmcFields {
    float time = 0, latitude = 0, longitude = 0, knots = 0, course = 0, variation = 0;
    char status = 0, ns = 0, ew = 0, variationLetter = 0;
    long date = 0;
    bool hasCourse = true;      // false: empty, the receiver is at rest
    bool hasVariation = true;   // false: the variation or its letter is empty
};

// The reading for receivers that leave the course, the variation or its
// letter empty; every other field is required as in the full form.
bool read_rmc_with_empty_fields(const char* sentence, RmcFields* f)
{
    FieldWalk walk;
    if (!walk_begin(sentence, "RMC", &walk)) return false;
    if (walk_float(&walk, &f->time) != Field::Read || walk_char(&walk, &f->status) != Field::Read ||
        walk_float(&walk, &f->latitude) != Field::Read || walk_char(&walk, &f->ns) != Field::Read ||
        walk_float(&walk, &f->longitude) != Field::Read || walk_char(&walk, &f->ew) != Field::Read ||
        walk_float(&walk, &f->knots) != Field::Read)
        return false;
    const Field course = walk_float(&walk, &f->course);
    if (course == Field::Bad || walk_long(&walk, &f->date) != Field::Read) return false;
    const Field variation = walk_float(&walk, &f->variation);
    const Field letter = walk_char(&walk, &f->variationLetter);
    if (variation == Field::Bad || letter == Field::Bad) return false;
    f->hasCourse = course == Field::Read;
    f->hasVariation = variation == Field::Read && letter == Field::Read;
    return true;
}

}  // namespace

// $GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W
//   time, status, latitude, N/S, longitude, E/W, speed (knots),
//   true course, date ddmmyy, magnetic variation, E/W of the variation
//   [, mode indicator (NMEA 2.3) [, navigational status (4.10)]]
int16_t decode_gprmc(Reception* rx, char* sentence, GpsFix* fix)
{
    RmcFields f;
    // Some receivers send ".." for a variation they do not know; reading it
    // as ".0" keeps their position.
    int converted = 0;
    while ((converted = nmea_scan(sentence, "RMC", ",%f,%c,%f,%c,%f,%c,%f,%f,%ld,%f,%c", &f.time, &f.status,
                                  &f.latitude, &f.ns, &f.longitude, &f.ew, &f.knots, &f.course, &f.date,
                                  &f.variation, &f.variationLetter)) < 11) {
        char* dots = strstr(sentence, "..");
        if (!dots) break;
        dots[1] = '0';
    }
    // An empty course or variation stops the scan early, and "%c" takes the
    // comma of an empty variation letter.
    if (converted < 11 || f.variationLetter == ',') {
        f = RmcFields{};
        if (!read_rmc_with_empty_fields(sentence, &f)) return 0;
    }
    if (f.status != 'A' || letter_field(sentence, 12) == 'N') return 1;
    if (!nmea_date_field(fix, static_cast<uint32_t>(f.date))) return 0;
    rx->decoded->rmcDated = 1;
    if (!nmea_time_field(fix, exact_time(sentence, 1, f.time))) return 0;
    if (!store_position(f.latitude, f.ns, f.longitude, f.ew, fix)) return 0;
    if (rx->decoded->astralSeen && !time_field_is_six_chars(sentence)) return 0;
    if ((f.hasCourse && f.course >= 360.0f) ||
        (f.hasVariation && f.variationLetter != 'W' && f.variationLetter != 'E'))
        return 0;

    // An unknown variation keeps the one the fix has (a VTG's, or 0); a
    // receiver at rest keeps its last courses.
    if (f.hasVariation) {
        fix->magneticVariation = f.variationLetter == 'E' ? -f.variation : f.variation;
        rx->decoded->variationSent = 1;
    }
    if (f.hasCourse) {
        note_course(rx, f.course);
        // The sum of the two floats as floats: in double, 161.7 + 1.3 comes
        // to 162.99999 and truncates a degree low.
        const float magnetic = fix->magneticVariation + f.course;
        fix->magneticCourse = whole_degrees(magnetic);
        fix->trueCourse = whole_degrees(f.course);
    }
    fix->speed = speed_in_unit(rx, f.knots);
    fix->newData = 1;
    return 1;
}

// $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,
//   time, latitude, N/S, longitude, E/W, fix quality, satellites used,
//   HDOP, altitude, its unit, geoid separation, its unit
int16_t decode_gpgga(Reception* rx, char* sentence, GpsFix* fix)
{
    float time = 0, latitude = 0, longitude = 0, hdop = 0, altitude = 0, separation = 0;
    char ns = 0, ew = 0, quality = 0, altitudeUnit = 0, separationUnit = 0;
    int satellites = 0;
    const int n = nmea_scan(sentence, "GGA", ",%f,%f,%c,%f,%c,%c,%d,%f,%f,%c,%f,%c,,", &time, &latitude, &ns,
                            &longitude, &ew, &quality, &satellites, &hdop, &altitude, &altitudeUnit,
                            &separation, &separationUnit);
    if (n < 6 || quality == '0') return 0;
    if (!nmea_time_field(fix, exact_time(sentence, 1, time))) return 0;
    if (!store_position(latitude, ns, longitude, ew, fix)) return 0;
    if (n >= 7) fix->satellitesUsed = static_cast<int16_t>(satellites);
    if (n >= 9) fix->altitude = altitude;
    if (rx->decoded->astralSeen && !time_field_is_six_chars(sentence)) return 0;
    fix->newData = 1;
    return 1;
}

// $GPVTG,054.7,T,034.4,M,005.5,N,010.2,K
//   true course, magnetic course, speed (knots), speed (km/h, not used)
//   [, mode indicator (NMEA 2.3)]
int16_t decode_gpvtg(Reception* rx, char* sentence, GpsFix* fix)
{
    if (letter_field(sentence, 9) == 'N') return 0;
    float trueCourse = 0, magneticCourse = 0, knots = 0, kmh = 0;
    if (nmea_scan(sentence, "VTG", ",%f,T,%f,M,%f,N,%f,K", &trueCourse, &magneticCourse, &knots, &kmh) == 4) {
        float variation = magneticCourse - trueCourse;
        if (variation > 180.0f) variation -= 360.0f;
        if (variation < -180.0f) variation += 360.0f;
        fix->magneticVariation = variation;
        rx->decoded->variationSent = 1;
        note_course(rx, trueCourse);
        fix->magneticCourse = whole_degrees(magneticCourse);
        fix->trueCourse = whole_degrees(trueCourse);
        fix->speed = speed_in_unit(rx, knots);
        fix->newData = 1;
        return 1;
    }

    // A course may be empty, its letter with it; the speed in knots may not.
    FieldWalk walk;
    if (!walk_begin(sentence, "VTG", &walk)) return 0;
    char trueLetter = 0, magneticLetter = 0, knotsLetter = 0;
    const Field trueField = walk_float(&walk, &trueCourse);
    const Field trueLetterField = walk_char(&walk, &trueLetter);
    const Field magneticField = walk_float(&walk, &magneticCourse);
    const Field magneticLetterField = walk_char(&walk, &magneticLetter);
    const auto course_ok = [](Field course, Field letterField, char letter, char unit) {
        if (course == Field::Bad || letterField == Field::Bad) return false;
        return letterField == Field::Empty ? course == Field::Empty : letter == unit;
    };
    if (!course_ok(trueField, trueLetterField, trueLetter, 'T') ||
        !course_ok(magneticField, magneticLetterField, magneticLetter, 'M') ||
        walk_float(&walk, &knots) != Field::Read || walk_char(&walk, &knotsLetter) != Field::Read ||
        knotsLetter != 'N' || walk_float(&walk, &kmh) != Field::Read)
        return 0;
    // Without the true course both courses stay as they are; without the
    // magnetic one the variation stays and gives it.
    if (trueField == Field::Read) {
        note_course(rx, trueCourse);
        const float magnetic = fix->magneticVariation + trueCourse;
        fix->magneticCourse = whole_degrees(magnetic);
        fix->trueCourse = whole_degrees(trueCourse);
    }
    fix->speed = speed_in_unit(rx, knots);
    fix->newData = 1;
    return 1;
}

// $GPGLL,4916.45,N,12311.12,W,225444,A
//   latitude, N/S, longitude, E/W, time, status [, mode indicator (NMEA 2.3)]
int16_t decode_gpgll(Reception*, char* sentence, GpsFix* fix)
{
    float latitude = 0, longitude = 0, time = 0;
    char ns = 0, ew = 0, status = 0;
    if (nmea_scan(sentence, "GLL", ",%f,%c,%f,%c,%f,%c", &latitude, &ns, &longitude, &ew, &time, &status) != 6)
        return 0;
    if (status != 'A' || letter_field(sentence, 7) == 'N') return 1;
    if (!nmea_time_field(fix, exact_time(sentence, 5, time))) return 0;
    if (!store_position(latitude, ns, longitude, ew, fix)) return 0;
    fix->newData = 1;
    return 1;
}

// $GPZDA,201530.00,04,07,2002,00,00
//   time, day, month, four-digit year, local zone hours and minutes
// The date for receivers that send no RMC; one that does dates the fix
// with its positions. Brings no position.
int16_t decode_gpzda(Reception* rx, char* sentence, GpsFix* fix)
{
    FieldWalk walk;
    if (!walk_begin(sentence, "ZDA", &walk)) return 0;
    float time = 0;
    long day = 0, month = 0, year = 0;
    if (walk_float(&walk, &time) == Field::Bad || walk_long(&walk, &day) != Field::Read ||
        walk_long(&walk, &month) != Field::Read || walk_long(&walk, &year) != Field::Read)
        return 0;
    // A receiver without an almanac counts from the GPS epoch.
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1980 || year > 9999) return 0;
    if (rx->decoded->rmcDated) return 1;
    fix->day = static_cast<uint8_t>(day);
    fix->month = static_cast<uint8_t>(month);
    fix->year = static_cast<uint16_t>(year);
    return 1;
}
