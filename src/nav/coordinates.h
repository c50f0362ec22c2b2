// How positions are held and written: float minutes of arc (north and west
// positive), the entry, display and numeric text forms, and the unit tables.
#pragma once

#include <cstddef>
#include <cstdint>

struct UnitEntry {
    const char* label;
    float factor;
    const char* longName;   // as the Units dialog offers it
};

extern const UnitEntry DistanceUnits[3];   // SM, NM, KM (base: nautical miles)
extern const UnitEntry SpeedUnits[3];      // MPH, KTS, KMH (base: knots)
extern const UnitEntry AltitudeUnits[2];   // FT, MT (base: metres)

// Entry of a table by a stored index; an index outside the table gives entry 0.
const UnitEntry& distance_unit(int index);
const UnitEntry& speed_unit(int index);
const UnitEntry& altitude_unit(int index);

// Entry form "%c %d %f" -> minutes; 0.0 when it does not scan.
float parse_coordinate_text(const char* text);
// Entry form "%c %d %.4f"; one static buffer, overwritten by the next call.
const char* format_coordinate(float minutes, int isLatitude);
// Display form "N 33\xF8 30' 30\"" (latitude, two-digit degrees) or with
// three-digit degrees (longitude). Seconds that round to 60 carry into the
// minutes, and minutes that reach 60 into the degrees. out holds >= 15 chars.
void format_coordinate_dms(float minutes, int isLatitude, char* out, size_t size);

float nmea_to_minutes(float dddmm);
float minutes_to_nmea(float minutes);
float minutes_to_radians(float minutes);
// The numeric form DDDMM.MMMM and signed decimal degrees, in double for the
// exchange with other programs' files. Going to the numeric form, minutes
// are rounded to the ten-thousandth the waypoint files hold, carrying into
// the degrees (33.9999999 degrees gives 3400.0000, not 3360.0000).
double nmea_to_degrees(double dddmm);
double degrees_to_nmea(double degrees);

// Unit texts: "%3d %s" with trunc(speed) and the label; "%5ld %s" with
// trunc(metres x factor).
void format_speed_text(float speed, int speedUnit, char* out, size_t size);
void format_altitude_text(float metres, int altitudeUnit, char* out, size_t size);

// One step into range: below 0 add 360, above 360 subtract 360.
int16_t course_wrap(int16_t degrees);
