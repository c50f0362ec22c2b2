// Positions and the great circle: the entry and display forms and the
// numeric form of the files give back the position they were made from;
// bearings lie in 0..360 and are never NaN; distances are finite, never
// negative and the same both ways.
//
// Seeds: coordinates
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "nav/coordinates.h"
#include "nav/great_circle.h"

namespace {

constexpr float LAT_LIMIT = 90 * 60, LON_LIMIT = 180 * 60;

// Four bytes to a value in -limit..limit; a few codes give the edges exactly.
float position(FuzzBytes& in, float limit)
{
    uint32_t u = in.take() | (in.take() << 8) | (in.take() << 16) | (static_cast<uint32_t>(in.take()) << 24);
    switch (u >> 28) {
    case 0xF: return limit;
    case 0xE: return -limit;
    case 0xD: return 0.0f;
    default: return static_cast<float>((static_cast<double>(u) / 4294967295.0 * 2 - 1) * limit);
    }
}

bool near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

void check_forms(float minutes, int isLatitude)
{
    // Entry form: minutes to four decimals.
    const float entered = parse_coordinate_text(format_coordinate(minutes, isLatitude));
    FUZZ_CHECK(near(entered, minutes, 0.0001 + std::fabs(minutes) * 1e-6));

    // Display form: whole seconds.
    char text[32];
    format_coordinate_dms(minutes, isLatitude, text, sizeof text);
    FUZZ_CHECK(strlen(text) < sizeof text);
    char letter = 0;
    int degrees = -1, mins = -1, seconds = -1;
    FUZZ_CHECK(sscanf(text, "%c %d\xF8 %d' %d\"", &letter, &degrees, &mins, &seconds) == 4);
    FUZZ_CHECK(mins >= 0 && mins < 60 && seconds >= 0 && seconds < 60);
    const double shown = (degrees * 60.0 + mins + seconds / 60.0) * (letter == 'S' || letter == 'E' ? -1 : 1);
    FUZZ_CHECK(near(shown, minutes, 1.0 / 120 + std::fabs(minutes) * 1e-6));
    FUZZ_CHECK(letter == (isLatitude ? (minutes < 0 ? 'S' : 'N') : (minutes < 0 ? 'E' : 'W')) || minutes == 0);

    // The files' numeric form, in float and in double degrees.
    FUZZ_CHECK(near(nmea_to_minutes(minutes_to_nmea(minutes)), minutes, 0.001 + std::fabs(minutes) * 1e-6));
    const double degreesValue = minutes / 60.0;
    FUZZ_CHECK(near(nmea_to_degrees(degrees_to_nmea(degreesValue)), degreesValue, 0.00005 / 60 + 1e-9));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzBytes in{data, size};
    Waypoint a, b;
    a.latitude = position(in, LAT_LIMIT);
    a.longitude = position(in, LON_LIMIT);
    b.latitude = position(in, LAT_LIMIT);
    b.longitude = position(in, LON_LIMIT);
    const uint8_t units = in.take();
    const std::string typed = in.rest();

    check_forms(a.latitude, 1);
    check_forms(a.longitude, 0);

    // Whatever is typed: a value in range shows again as typed.
    const float value = parse_coordinate_text(typed.c_str());
    if (std::isfinite(value) && std::fabs(value) <= LAT_LIMIT) check_forms(value, 1);

    const double factor = distance_unit(units % 3).factor;
    const float ab = waypoint_distance(&a, &b, factor), ba = waypoint_distance(&b, &a, factor);
    FUZZ_CHECK(std::isfinite(ab) && ab >= 0);
    FUZZ_CHECK(near(ab, ba, 1e-3 + ab * 1e-5));
    const double angle = central_angle(minutes_to_radians(a.latitude), minutes_to_radians(a.longitude),
                                       minutes_to_radians(b.latitude), minutes_to_radians(b.longitude));
    FUZZ_CHECK(std::isfinite(angle) && angle >= 0 && angle <= M_PI + 1e-6);

    NavStart fix;
    fix.latitude = a.latitude;
    fix.longitude = a.longitude;
    fix.speed = static_cast<float>(units);
    fix.magneticVariation = static_cast<float>(static_cast<int8_t>(units)) / 2;
    NavSolution nav;
    compute_navigation(fix, &b, factor, &nav);
    FUZZ_CHECK(!std::isnan(nav.trueBearing) && nav.trueBearing >= 0 && nav.trueBearing <= 360);
    FUZZ_CHECK(nav.magneticBearing >= 0 && nav.magneticBearing <= 360);
    FUZZ_CHECK(std::isfinite(nav.distance) && nav.distance >= 0);
    FUZZ_CHECK(nav.eteHours <= 99 && (nav.eteMinutes <= 59 || (nav.eteHours == 99 && nav.eteMinutes == 99)));
    return 0;
}
