/*
 * Works out which satellites the receiver tracks and uses, and how good their geometry is. The
 * satellites of all constellations go into one list, sorted by height and cut to the channel
 * limit, which is then split by system again. Pointers to the used ones go to dilutions, which
 * alone sets the fix flag.
 */
#include "sim/receiver_sky.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double DEG = 3.141592653589793 / 180.0;

bool higher(const SeenSatellite& a, const SeenSatellite& b) { return a.elevation > b.elevation; }

// Inverts the symmetric 4 x 4 matrix m in place (Gauss-Jordan); false when
// the geometry gives no solution.
bool invert4(double m[4][4])
{
    // Starts as the identity and undergoes each row operation done on m, so it holds the inverse
    // once m is reduced to the identity.
    double inv[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
        // A vanishing pivot means the directions don't separate the four unknowns. Satellites all
        // at one elevation do this, as their up column is a multiple of the clock column.
        if (std::fabs(m[pivot][c]) < 1e-12) return false;
        std::swap(m[c], m[pivot]);
        std::swap(inv[c], inv[pivot]);
        const double p = m[c][c];
        for (int k = 0; k < 4; ++k) m[c][k] /= p, inv[c][k] /= p;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double f = m[r][c];
            for (int k = 0; k < 4; ++k) m[r][k] -= f * m[c][k], inv[r][k] -= f * inv[c][k];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) m[r][k] = inv[r][k];
    return true;
}

// Dilutions of precision of the used satellites: east, north, up and the
// receiver's clock, solved together.
void dilutions(const std::vector<const SeenSatellite*>& used, ReceiverSky* out)
{
    double m[4][4] = {};
    for (const SeenSatellite* s : used) {
        const double el = s->elevation * DEG, az = s->azimuth * DEG;
        const double row[4] = {std::cos(el) * std::sin(az), std::cos(el) * std::cos(az), std::sin(el), 1.0};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m[r][c] += row[r] * row[c];
    }
    // Leaving here keeps fix false and the dilutions at 0, as receiver_sky has reset them.
    if (!invert4(m)) return;
    out->hdop = std::sqrt(m[0][0] + m[1][1]);
    out->vdop = std::sqrt(m[2][2]);
    out->pdop = std::sqrt(m[0][0] + m[1][1] + m[2][2]);
    out->fix = true;
}

}  // namespace

int reported_elevation(const SeenSatellite& s) { return static_cast<int>(std::lround(s.elevation)); }

int reported_azimuth(const SeenSatellite& s)
{
    // 359.6 rounds to 360, which is reported as 0.
    const int a = static_cast<int>(std::lround(s.azimuth));
    return a >= 360 ? a - 360 : a;
}

void receiver_sky(const std::vector<ConstellationOrbits>& constellations, int channels, double utcSeconds,
                  double latitudeMinutes, double longitudeMinutes, double altitudeM, ReceiverSky* out)
{
    *out = ReceiverSky{};
    std::vector<SeenSatellite> all;
    for (const ConstellationOrbits& orbits : constellations)
        satellites_above(orbits, utcSeconds, latitudeMinutes, longitudeMinutes, altitudeM, &all);
    // The stable sort keeps satellites of equal elevation in the order of the constellations, so
    // the channel cut gives the same result each time.
    std::stable_sort(all.begin(), all.end(), higher);
    if (channels > 0 && all.size() > static_cast<size_t>(channels)) all.resize(static_cast<size_t>(channels));

    std::vector<const SeenSatellite*> usedAll;
    for (const ConstellationOrbits& orbits : constellations) {
        SystemSky sky;
        sky.system = orbits.system;
        // `all` runs highest first: the first twelve above the mask are used.
        for (const SeenSatellite& s : all) {
            if (s.system != orbits.system) continue;
            sky.inView.push_back(s);
            // The mask is held against the rounded elevation: 9.5 reads as 10 and is used, 9.4 is
            // not.
            if (reported_elevation(s) >= USED_ELEVATION_MASK && sky.used.size() < USED_PER_SYSTEM) {
                sky.used.push_back(s.number);
                // Points into `all`, which no longer changes size or order; the copies in inView
                // are sorted below.
                usedAll.push_back(&s);
            }
        }
        std::sort(sky.inView.begin(), sky.inView.end(),
                  [](const SeenSatellite& a, const SeenSatellite& b) { return a.number < b.number; });
        out->usedCount += static_cast<int>(sky.used.size());
        out->systems.push_back(sky);
    }
    // East, north, up and clock are four unknowns, so fewer satellites can't give a fix.
    if (usedAll.size() >= 4) dilutions(usedAll, out);
}
