// TAIP decoders. Messages start with '>' and end with '<' (which the scans
// ignore); no checksum is tested. A blank in the scan formats matches any
// run of blanks or none, so the compact form and a spaced form read alike,
// and the field widths do the splitting. Angles are whole degrees plus a
// fraction; longitude is east positive and changes sign on the way in.
#include "receiver/taip_decoders.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "nav/coordinates.h"
#include "receiver/field_scan.h"
#include "receiver/reception.h"

namespace {

// Miles per hour into knots: the factor of the "MPH" speed unit.
constexpr double MPH_PER_KNOT = 1.151;

// Degrees and fraction in 10^-7 degree; the field's own sign decides the
// side, so -00 degrees lies south (or east) and +00 north (or west).
double angle_degrees(TaipAngle angle)
{
    const double fraction = angle.fraction / 1e7;
    return angle.negative ? angle.degrees - fraction : angle.degrees + fraction;
}

int16_t whole_degrees(double value)
{
    if (std::isnan(value)) return 0;
    if (value <= INT16_MIN) return INT16_MIN;
    if (value >= INT16_MAX) return INT16_MAX;
    return static_cast<int16_t>(value);
}

bool field_negative(const char* sentence, int at) { return sentence[at] == '-'; }

bool age_acceptable(unsigned age) { return age == 1 || age == 2; }

}  // namespace

void taip_store(Reception* rx, GpsFix* fix, int32_t secondsOfDay, TaipAngle latitude, TaipAngle longitude,
                uint16_t speed, uint16_t speedTenths, uint16_t heading, uint16_t headingTenths)
{
    const int32_t t = secondsOfDay < 0 ? 0 : secondsOfDay;
    const int32_t hour = t / 3600;
    const int32_t minute = (t - hour * 3600) / 60;
    fix->hour = static_cast<uint8_t>(hour);
    fix->minute = static_cast<uint8_t>(minute);
    fix->second = static_cast<uint8_t>(t - hour * 3600 - minute * 60);

    fix->latitude = static_cast<float>(angle_degrees(latitude) * 60.0);
    fix->longitude = static_cast<float>(-(angle_degrees(longitude) * 60.0));

    const double mph = speed + speedTenths / 10.0;
    fix->speed = static_cast<float>(mph / MPH_PER_KNOT * rx->options.speedFactor);
    fix->trueCourse = fix->magneticCourse = whole_degrees(heading + headingTenths / 10.0);
    // TAIP has no variation: the heading stands for both courses, as ever.
    fix->magneticVariation = 0.0f;
    rx->decoded->variationSent = 1;
    fix->newData = 1;
}

// >RPV15714+3739438-1220384601512012<
//   seconds of day, latitude (sign, 2 digits, 5-digit fraction), longitude
//   (sign, 3 digits, 5-digit fraction), speed mph, heading, source, age
int16_t decode_taip_rpv(Reception* rx, char* sentence, GpsFix* fix)
{
    long seconds = 0;
    int latDegrees = 0, lonDegrees = 0, latAt = 0, lonAt = 0;
    unsigned long latFraction = 0, lonFraction = 0;
    unsigned speed = 0, heading = 0, source = 0, age = 0;
    if (field_scan(sentence, ">RPV %5ld %n%3d%5lu %n%4d%5lu %3u %3u %1u %1u", &seconds, &latAt, &latDegrees,
               &latFraction, &lonAt, &lonDegrees, &lonFraction, &speed, &heading, &source, &age) != 9)
        return 0;
    if (!age_acceptable(age)) return 0;
    const TaipAngle latitude{static_cast<int16_t>(latDegrees), static_cast<uint32_t>(latFraction * 100),
                             field_negative(sentence, latAt)};
    const TaipAngle longitude{static_cast<int16_t>(lonDegrees), static_cast<uint32_t>(lonFraction * 100),
                              field_negative(sentence, lonAt)};
    taip_store(rx, fix, static_cast<int32_t>(seconds), latitude, longitude, static_cast<uint16_t>(speed), 0,
               static_cast<uint16_t>(heading), 0);
    return 1;
}

// >RLN15714000+373943800-12203846000001250012300001200105...<
//   seconds of day, milliseconds, latitude (sign, 2 digits, 7-digit
//   fraction), longitude (sign, 3 digits, 7-digit fraction), altitude and
//   its hundredths, horizontal speed mph and tenths, vertical speed and
//   tenths, heading and tenths, number of satellites; then 4 characters per
//   satellite, 10 reserved, the source and the age of data
int16_t decode_taip_rln(Reception* rx, char* sentence, GpsFix* fix)
{
    long seconds = 0, altitude = 0;
    unsigned milliseconds = 0, altitudeHundredths = 0, speed = 0, speedTenths = 0, climbTenths = 0;
    unsigned heading = 0, headingTenths = 0, satellites = 0;
    int latDegrees = 0, lonDegrees = 0, climb = 0, latAt = 0, lonAt = 0, altitudeAt = 0;
    unsigned long latFraction = 0, lonFraction = 0;
    if (field_scan(sentence, ">RLN %5ld%3u %n%3d%7lu %n%4d%7lu %n%7ld%2u %3u%1u %4d%1u %3u%1u %2u", &seconds,
               &milliseconds, &latAt, &latDegrees, &latFraction, &lonAt, &lonDegrees, &lonFraction, &altitudeAt,
               &altitude, &altitudeHundredths, &speed, &speedTenths, &climb, &climbTenths, &heading,
               &headingTenths, &satellites) != 15)
        return 0;
    // The age follows the satellite groups, ten reserved characters and the
    // source; a message too short to hold it is refused.
    const size_t ageAt = 68 + 4 * static_cast<size_t>(satellites);
    if (strlen(sentence) <= ageAt || !age_acceptable(static_cast<unsigned>(sentence[ageAt] - '0'))) return 0;

    const TaipAngle latitude{static_cast<int16_t>(latDegrees), static_cast<uint32_t>(latFraction),
                             field_negative(sentence, latAt)};
    const TaipAngle longitude{static_cast<int16_t>(lonDegrees), static_cast<uint32_t>(lonFraction),
                              field_negative(sentence, lonAt)};
    taip_store(rx, fix, static_cast<int32_t>(seconds), latitude, longitude, static_cast<uint16_t>(speed),
               static_cast<uint16_t>(speedTenths), static_cast<uint16_t>(heading),
               static_cast<uint16_t>(headingTenths));
    // The altitude's own sign decides, as for the angles: -0000000 and 50
    // hundredths is half a metre below, +0000000 half a metre above.
    const double hundredths = altitudeHundredths / 100.0;
    const bool below = field_negative(sentence, altitudeAt) || altitude < 0;
    fix->altitude = static_cast<float>(below ? altitude - hundredths : altitude + hundredths);
    fix->satellitesUsed = static_cast<int16_t>(satellites);
    return 1;
}
