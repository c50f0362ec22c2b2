// NMEA 0183 decoders: RMC, GGA, VTG, GLL; GSV, GSA and the receiver's
// proprietary $PRWIZCH channel report are in sky_sentences.cpp. These need
// nothing of the screen or the port, so a recorded log can be read through
// them outside the program too. Fields are
// read with the standard formatted scan, so its rules are the decoders' rules: "%c" takes one
// character without skipping blanks, a field that does not convert stops
// the scan, and what was stored before a refusal stays.
#include "receiver/nmea_decoders.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "nav/coordinates.h"
#include "shell/app_context.h"

namespace {

const char* const KnownTalkers[] = {"GP", "GN", "GL", "GA", "GB", "BD", "GQ", "QZ", "GI"};

// Scans the fields after "$ttXXX" (any known talker). A sentence of another
// type converts nothing, as a mismatched literal would.
__attribute__((format(scanf, 3, 4))) int nmea_scan(const char* sentence, const char* type,
                                                   const char* fieldFormat, ...)
{
    if (!nmea_sentence_is(sentence, type)) return 0;
    va_list args;
    va_start(args, fieldFormat);
    int converted = vsscanf(sentence + 6, fieldFormat, args);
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

// Courses are whole degrees, the fraction dropped. Garbage saturates rather
// than making the conversion undefined.
int16_t whole_degrees(double value)
{
    if (std::isnan(value)) return 0;
    if (value <= INT16_MIN) return INT16_MIN;
    if (value >= INT16_MAX) return INT16_MAX;
    return static_cast<int16_t>(value);
}

float speed_in_unit(const AppContext* ctx, float knots)
{
    return knots * speed_unit(ctx->settings.speedUnit).factor;
}

bool store_position(float latitude, char ns, float longitude, char ew, GpsFix* fix)
{
    return nmea_position_field(latitude, ns, &fix->latitude) &&
           nmea_position_field(longitude, ew, &fix->longitude);
}

}  // namespace

bool nmea_talker_known(const char* text)
{
    for (const char* talker : KnownTalkers)
        if (strncmp(text, talker, 2) == 0) return true;
    return false;
}

bool nmea_sentence_is(const char* sentence, const char* type)
{
    return sentence[0] == '$' && nmea_talker_known(sentence + 1) && strncmp(sentence + 3, type, 3) == 0;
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

// $GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W
//   time, status, latitude, N/S, longitude, E/W, speed (knots),
//   true course, date ddmmyy, magnetic variation, E/W of the variation
int16_t decode_gprmc(AppContext* ctx, char* sentence, GpsFix* fix)
{
    float time = 0, latitude = 0, longitude = 0, knots = 0, course = 0, variation = 0;
    char status = 0, ns = 0, ew = 0, variationLetter = 0;
    long date = 0;
    // Some receivers send ".." for a variation they do not know; reading it
    // as ".0" keeps their position.
    while (nmea_scan(sentence, "RMC", ",%f,%c,%f,%c,%f,%c,%f,%f,%ld,%f,%c", &time, &status, &latitude, &ns,
                     &longitude, &ew, &knots, &course, &date, &variation, &variationLetter) < 11) {
        char* dots = strstr(sentence, "..");
        if (!dots) return 0;
        dots[1] = '0';
    }
    if (status != 'A') return 1;
    if (!nmea_date_field(fix, static_cast<uint32_t>(date))) return 0;
    if (!nmea_time_field(fix, whole_time(time))) return 0;
    if (!store_position(latitude, ns, longitude, ew, fix)) return 0;
    if (ctx->astralSeen && !time_field_is_six_chars(sentence)) return 0;
    if (course >= 360.0f || (variationLetter != 'W' && variationLetter != 'E')) return 0;

    fix->magneticVariation = variationLetter == 'E' ? -variation : variation;
    // The sum of the two floats as floats: in double, 161.7 + 1.3 comes to
    // 162.99999 and truncates a degree low.
    const float magnetic = fix->magneticVariation + course;
    fix->magneticCourse = whole_degrees(magnetic);
    fix->trueCourse = whole_degrees(course);
    fix->speed = speed_in_unit(ctx, knots);
    fix->newData = 1;
    return 1;
}

// $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,
//   time, latitude, N/S, longitude, E/W, fix quality, satellites used,
//   HDOP, altitude, its unit, geoid separation, its unit
int16_t decode_gpgga(AppContext* ctx, char* sentence, GpsFix* fix)
{
    float time = 0, latitude = 0, longitude = 0, hdop = 0, altitude = 0, separation = 0;
    char ns = 0, ew = 0, quality = 0, altitudeUnit = 0, separationUnit = 0;
    int satellites = 0;
    const int n = nmea_scan(sentence, "GGA", ",%f,%f,%c,%f,%c,%c,%d,%f,%f,%c,%f,%c,,", &time, &latitude, &ns,
                            &longitude, &ew, &quality, &satellites, &hdop, &altitude, &altitudeUnit,
                            &separation, &separationUnit);
    if (n < 6 || quality == '0') return 0;
    if (!nmea_time_field(fix, whole_time(time))) return 0;
    if (!store_position(latitude, ns, longitude, ew, fix)) return 0;
    if (n >= 7) fix->satellitesUsed = static_cast<int16_t>(satellites);
    if (n >= 9) fix->altitude = altitude;
    if (ctx->astralSeen && !time_field_is_six_chars(sentence)) return 0;
    fix->newData = 1;
    return 1;
}

// $GPVTG,054.7,T,034.4,M,005.5,N,010.2,K
//   true course, magnetic course, speed (knots), speed (km/h, not used)
int16_t decode_gpvtg(AppContext* ctx, char* sentence, GpsFix* fix)
{
    float trueCourse = 0, magneticCourse = 0, knots = 0, kmh = 0;
    if (nmea_scan(sentence, "VTG", ",%f,T,%f,M,%f,N,%f,K", &trueCourse, &magneticCourse, &knots, &kmh) != 4)
        return 0;
    float variation = magneticCourse - trueCourse;
    if (variation > 180.0f) variation -= 360.0f;
    if (variation < -180.0f) variation += 360.0f;
    fix->magneticVariation = variation;
    fix->magneticCourse = whole_degrees(magneticCourse);
    fix->trueCourse = whole_degrees(trueCourse);
    fix->speed = speed_in_unit(ctx, knots);
    fix->newData = 1;
    return 1;
}

// $GPGLL,4916.45,N,12311.12,W,225444,A
//   latitude, N/S, longitude, E/W, time, status
int16_t decode_gpgll(AppContext*, char* sentence, GpsFix* fix)
{
    float latitude = 0, longitude = 0, time = 0;
    char ns = 0, ew = 0, status = 0;
    if (nmea_scan(sentence, "GLL", ",%f,%c,%f,%c,%f,%c", &latitude, &ns, &longitude, &ew, &time, &status) != 6)
        return 0;
    if (status != 'A') return 1;
    if (!nmea_time_field(fix, whole_time(time))) return 0;
    if (!store_position(latitude, ns, longitude, ew, fix)) return 0;
    fix->newData = 1;
    return 1;
}
