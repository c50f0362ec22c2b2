/*
 * Converts positions between signed minutes of arc, text and the packed DDDMM.MMMM number, and
 * prints speeds and altitudes in a chosen unit. The text forms split off the sign as a hemisphere
 * letter and work on the magnitude, while the float numeric forms carry the sign through
 * truncation. Unit indexes go through one bounds-checked lookup, and doubles become integers
 * through one saturating helper before they are printed as such.
 */
#include "nav/coordinates.h"

#include <cmath>
#include <cstdio>
#include <iterator>

const UnitEntry DistanceUnits[3] = {
    {"SM", 1.151f, "Statute Miles (SM)"},
    {"NM", 1.0f, "Nautical Miles (NM)"},
    {"KM", 1.852f, "Kilometers (KM)"},
};
const UnitEntry SpeedUnits[3] = {
    {"MPH", 1.151f, "Statute Miles Per Hour (MPH)"},
    {"KTS", 1.0f, "Nautical Miles Per Hour (KTS)"},
    {"KMH", 1.852f, "Kilometers Per Hour (KMH)"},
};
const UnitEntry AltitudeUnits[2] = {
    {"FT", 3.281f, "Feet (FT)"},
    {"MT", 1.0f, "Meters (MT)"},
};

namespace {

// A hand-edited configuration file can hold any index.
template <size_t N>
const UnitEntry& unit_at(const UnitEntry (&table)[N], int index)
{
    return index >= 0 && static_cast<size_t>(index) < std::size(table) ? table[index] : table[0];
}

// Truncation toward zero into an int; a garbage fix (infinite, not a number)
// must not make the conversion undefined, so it saturates.
long whole(double value, long lowest, long highest)
{
    // NaN compares false with both bounds, so without this test it would reach the cast below.
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(lowest)) return lowest;
    if (value >= static_cast<double>(highest)) return highest;
    return static_cast<long>(value);
}

char hemisphere(float minutes, int isLatitude)
{
    if (isLatitude) return minutes >= 0 ? 'N' : 'S';
    // Longitude is positive to the west, the reverse of GPX and of most charts. Zero counts as N
    // or W.
    return minutes >= 0 ? 'W' : 'E';
}

}  // namespace

const UnitEntry& distance_unit(int index) { return unit_at(DistanceUnits, index); }
const UnitEntry& speed_unit(int index) { return unit_at(SpeedUnits, index); }
const UnitEntry& altitude_unit(int index) { return unit_at(AltitudeUnits, index); }

// "N 33 30.5" gives 33 * 60 + 30.5 = 2010.5, and "e 10 15" gives -615. A failed scan returns 0.0,
// which a caller cannot tell from a real zero.
float parse_coordinate_text(const char* text)
{
    if (!text) return 0.0f;
    char letter = 0;
    int degrees = 0;
    float minutes = 0;
    // %c takes the very first character, blank or not.
    if (sscanf(text, "%c %d %f", &letter, &degrees, &minutes) != 3) return 0.0f;
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    // Widened so that an absurd degree count cannot overflow.
    float value = static_cast<float>(static_cast<long long>(degrees) * 60) + minutes;
    return value * (letter == 'S' || letter == 'E' ? -1 : 1);
}

const char* format_coordinate(float minutes, int isLatitude)
{
    // The text lives until the next call, as the callers (the readouts and
    // the dialogs, which copy it at once) expect of this function.
    static char text[64];
    float a = std::fabs(minutes);
    double degrees = std::trunc(a / 60.0);
    double rest = a - degrees * 60;
    // Degrees stay a double printed with %.0f, so a huge value needs no integer conversion.
    snprintf(text, sizeof text, "%c %.0f %.4f", hemisphere(minutes, isLatitude), degrees, rest);
    return text;
}

void format_coordinate_dms(float minutes, int isLatitude, char* out, size_t size)
{
    float a = std::fabs(minutes);
    double degrees = std::trunc(a / 60.0);
    long wholeMinutes = whole(a - degrees * 60, 0, 59);
    // Whole degrees are whole minutes, so the fraction of the total is also the fraction of the
    // last minute. The upper limit is 60, not 59, to let rounding up reach the carry below.
    long seconds = whole((a - std::trunc(a)) * 60.0 + 0.5, 0, 60);
    // Seconds carry first, because that carry can bring the minutes to 60. 2039.995 splits into 33
    // degrees, 59 minutes and 60 seconds, and ends as 34 degrees, 0 minutes, 0 seconds.
    if (seconds >= 60) {
        seconds -= 60;
        ++wholeMinutes;
    }
    if (wholeMinutes >= 60) {
        wholeMinutes -= 60;
        ++degrees;
    }
    const char* format = isLatitude ? "%c %02.0f\xF8 %02ld' %02ld\"" : "%c %03.0f\xF8 %02ld' %02ld\"";
    snprintf(out, size, format, hemisphere(minutes, isLatitude), degrees, wholeMinutes, seconds);
}

float nmea_to_minutes(float dddmm)
{
    // Truncation keeps the sign on both parts: -3330.5 splits into -33 and -30.5, giving -2010.5.
    double degrees = std::trunc(dddmm / 100.0);
    return static_cast<float>(degrees * 60 + (dddmm - degrees * 100));
}

float minutes_to_nmea(float minutes)
{
    double degrees = std::trunc(minutes / 60.0);
    return static_cast<float>(degrees * 100 + (minutes - degrees * 60));
}

float minutes_to_radians(float minutes)
{
    return static_cast<float>(minutes / 60.0 * 3.141592653589793 / 180.0);
}

void format_speed_text(float speed, int speedUnit, char* out, size_t size)
{
    // The limits are those of int, so the cast cannot overflow. 5.9 knots shows as 5.
    snprintf(out, size, "%3d %s", static_cast<int>(whole(speed, INT32_MIN, INT32_MAX)), speed_unit(speedUnit).label);
}

void format_altitude_text(float metres, int altitudeUnit, char* out, size_t size)
{
    float shown = metres * altitude_unit(altitudeUnit).factor;
    snprintf(out, size, "%5ld %s", whole(shown, INT32_MIN, INT32_MAX), altitude_unit(altitudeUnit).label);
}

int16_t course_wrap(int16_t degrees)
{
    if (degrees < 0) return static_cast<int16_t>(degrees + 360);
    // 360 itself is left alone, so both 0 and 360 can come out for north.
    if (degrees > 360) return static_cast<int16_t>(degrees - 360);
    return degrees;
}

double nmea_to_degrees(double dddmm)
{
    const double degrees = std::trunc(dddmm / 100.0);
    return degrees + (dddmm - degrees * 100.0) / 60.0;
}

double degrees_to_nmea(double degrees)
{
    // Works on the magnitude and puts the sign back at the end, so that floor and the carry act
    // alike on both sides of zero. The local whole hides the function of that name.
    const double a = std::fabs(degrees);
    double whole = std::floor(a);
    // Rounded before the test for 60; rounding later could print 60.0000 minutes after the degrees
    // were settled.
    double minutes = std::round((a - whole) * 60.0 * 10000.0) / 10000.0;
    if (minutes >= 60.0) {
        whole += 1;
        minutes -= 60.0;
    }
    const double nmea = whole * 100.0 + minutes;
    // What rounds to nothing is written 0.0000, not -0.0000.
    return degrees < 0 && nmea > 0 ? -nmea : nmea;
}
