#include "receiver/computed_variation.h"

#include <cmath>
#include <ctime>

#include "nav/magnetic_model.h"
#include "platform/host/host.h"
#include "receiver/reception.h"

namespace {
// About a kilometre: the variation changes by far less than its tenth of a
// degree over it, and the model is not evaluated for every sentence.
constexpr float MOVE_MINUTES = 0.5f;
constexpr float RADIANS_PER_MINUTE = static_cast<float>(3.14159265358979323846 / (180 * 60));

// The fix's date, else the host's (UTC) for a receiver that has sent none yet.
double fix_year(const GpsFix* fix)
{
    if (fix->year) return decimal_year(fix->year, fix->month, fix->day);
    const time_t now = host_time();
    struct tm utc = {};
    gmtime_r(&now, &utc);
    return decimal_year(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
}

bool moved(const ComputedVariation* c, const GpsFix* fix)
{
    const float north = std::fabs(fix->latitude - c->latitude);
    const float east = std::fabs(fix->longitude - c->longitude) * std::cos(fix->latitude * RADIANS_PER_MINUTE);
    return !(north < MOVE_MINUTES && east < MOVE_MINUTES);
}

// Whole degrees toward zero, as the decoders make the courses; garbage saturates.
int16_t whole_degrees(float value)
{
    if (std::isnan(value)) return 0;
    if (value <= INT16_MIN) return INT16_MIN;
    if (value >= INT16_MAX) return INT16_MAX;
    return static_cast<int16_t>(value);
}
}  // namespace

void computed_variation_step(Reception* rx, bool position)
{
    ComputedVariation* c = rx->computed;
    GpsFix* fix = rx->fix;
    if (!c) return;
    if (position) c->positioned = true;
    if (rx->decoded->variationSent) {
        fix->variationOrigin = VariationOrigin::Receiver;
        return;
    }
    // No place yet: nothing to evaluate the model at.
    if (!c->positioned) return;
    const double year = fix_year(fix);
    if (!c->evaluated || year != c->year || moved(c, fix)) {
        double variation = 0;
        c->known = model_variation(fix->latitude, fix->longitude, year, &variation);
        c->variation = c->known ? static_cast<float>(variation) : 0.0f;
        c->evaluated = true;
        c->latitude = fix->latitude;
        c->longitude = fix->longitude;
        c->year = year;
    }
    const VariationOrigin origin = c->known ? VariationOrigin::Model : VariationOrigin::OutsideModel;
    if (fix->magneticVariation == c->variation && fix->variationOrigin == origin) return;
    fix->magneticVariation = c->variation;
    fix->variationOrigin = origin;
    // The decoders made the magnetic course from the variation the fix had;
    // made again from this one, as they make it (the sum of two floats).
    if (rx->decoded->courseSent) fix->magneticCourse = whole_degrees(c->variation + rx->decoded->course);
}
