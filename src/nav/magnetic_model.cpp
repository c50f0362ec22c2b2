/*
 * Sums a spherical-harmonic series to get the magnetic field at a place and decimal year.
 * model_variation turns minutes, west positive, into degrees, east positive, and calls
 * magnetic_field. That rejects unusable input, moves the place to geocentric coordinates, has
 * legendre fill a table for that latitude, adds up the terms and turns the result back to the
 * ellipsoid's frame. Nothing is kept between calls; the coefficient table is only read.
 */
#include "nav/magnetic_model.h"

#include <cmath>

namespace {
// WGS 84, and the model's reference radius (km).
constexpr double SEMI_MAJOR_AXIS = 6378.137;
constexpr double FLATTENING = 1 / 298.257223563;
constexpr double REFERENCE_RADIUS = 6371.2;
constexpr double MODEL_YEARS = 5;
constexpr double PI = 3.14159265358979323846;
constexpr double RADIANS = PI / 180;
constexpr int N = MAGNETIC_MODEL_DEGREE;

// Schmidt semi-normalised associated Legendre functions P[n][m] of
// sin(latitude) and their derivatives by latitude, by the recursion in
// degree from P[0][0] = 1, with the normalisation carried in the recursion.
struct Legendre {
    double p[N + 1][N + 1] = {};
    double dp[N + 1][N + 1] = {};
};

void legendre(double sinLat, double cosLat, Legendre* out)
{
    double (&p)[N + 1][N + 1] = out->p;
    double (&dp)[N + 1][N + 1] = out->dp;
    p[0][0] = 1;
    dp[0][0] = 0;
    // Degrees must run upward, since each row is built from the one or two rows before it.
    for (int n = 1; n <= N; n++) {
        // The sectoral term from the one before it.
        const double sectoral = std::sqrt((n == 1 ? 1.0 : (2.0 * n - 1) / (2.0 * n)));
        p[n][n] = sectoral * cosLat * p[n - 1][n - 1];
        dp[n][n] = sectoral * (cosLat * dp[n - 1][n - 1] - sinLat * p[n - 1][n - 1]);
        for (int m = 0; m < n; m++) {
            const double a = (2.0 * n - 1) / std::sqrt(static_cast<double>(n * n - m * m));
            const double b = std::sqrt(static_cast<double>((n - 1) * (n - 1) - m * m) / (n * n - m * m));
            // Only m = n - 1 lacks a value two degrees back, and there b is 0. The test also keeps
            // n = 1 from indexing row -1. For n = 2, m = 0: a = 1.5, b = 0.5, giving 1.5 *
            // sinLat^2 - 0.5.
            const double older = n - 2 >= m ? p[n - 2][m] : 0;
            const double olderD = n - 2 >= m ? dp[n - 2][m] : 0;
            p[n][m] = a * sinLat * p[n - 1][m] - b * older;
            dp[n][m] = a * (sinLat * dp[n - 1][m] + cosLat * p[n - 1][m]) - b * olderD;
        }
    }
}
}  // namespace

double magnetic_model_first_year() { return WORLD_MAGNETIC_MODEL.epoch; }
double magnetic_model_last_year() { return WORLD_MAGNETIC_MODEL.epoch + MODEL_YEARS; }

bool magnetic_field(double latitude, double longitude, double heightKm, double year, MagneticField* out)
{
    // A NaN would slip through the range tests below, as every comparison with it is false.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || !std::isfinite(heightKm) || !std::isfinite(year))
        return false;
    if (year < magnetic_model_first_year() || year > magnetic_model_last_year()) return false;
    // At a pole cosS goes to zero, and the east component is divided by it.
    if (latitude >= 90 || latitude <= -90) return false;

    // Geodetic to geocentric spherical coordinates.
    const double lat = latitude * RADIANS, lon = longitude * RADIANS;
    const double e2 = FLATTENING * (2 - FLATTENING);
    const double sinLat = std::sin(lat), cosLat = std::cos(lat);
    const double rc = SEMI_MAJOR_AXIS / std::sqrt(1 - e2 * sinLat * sinLat);
    const double px = (rc + heightKm) * cosLat;
    const double pz = (rc * (1 - e2) + heightKm) * sinLat;
    const double r = std::hypot(px, pz);
    // Smaller in size than the geodetic latitude at sea level, by about 0.19 degrees at 45.
    const double latS = std::asin(pz / r);
    const double sinS = std::sin(latS), cosS = std::cos(latS);

    Legendre leg;
    legendre(sinS, cosS, &leg);
    const double t = year - WORLD_MAGNETIC_MODEL.epoch;
    double north = 0, east = 0, down = 0;
    for (int i = 0; i < WORLD_MAGNETIC_MODEL.terms; i++) {
        const MagneticModelTerm& c = WORLD_MAGNETIC_MODEL.term[i];
        // Keeps the indices inside the Legendre table; a term of degree 0 is skipped too.
        if (c.n < 1 || c.n > N || c.m < 0 || c.m > c.n) continue;
        const double g = c.g + t * c.gRate, h = c.h + t * c.hRate;
        const double ratio = std::pow(REFERENCE_RADIUS / r, c.n + 2);
        const double cosM = std::cos(c.m * lon), sinM = std::sin(c.m * lon);
        const double along = g * cosM + h * sinM;
        north -= ratio * along * leg.dp[c.n][c.m];
        east += ratio * c.m * (g * sinM - h * cosM) * leg.p[c.n][c.m];
        down -= (c.n + 1) * ratio * along * leg.p[c.n][c.m];
    }
    // The sum left out the 1 / cos(latitude) that every east term shares.
    east /= cosS;

    // From the spherical frame to the ellipsoid's: turned by the difference
    // of the two latitudes.
    const double turn = latS - lat;
    out->north = north * std::cos(turn) - down * std::sin(turn);
    out->east = east;
    out->down = north * std::sin(turn) + down * std::cos(turn);
    out->declination = std::atan2(out->east, out->north) / RADIANS;
    return true;
}

double decimal_year(int year, int month, int day)
{
    static const int BEFORE_MONTH[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month < 1 || month > 12) month = 1;
    // Counts from 0, so 1 January is the bare year. 1 March 2024 gives 59 + 1 + 1 - 1 = 60, hence
    // 2024 + 60 / 366, about 2024.164.
    const int dayOfYear = BEFORE_MONTH[month - 1] + (leap && month > 2 ? 1 : 0) + day - 1;
    return year + dayOfYear / (leap ? 366.0 : 365.0);
}

bool model_variation(double latitudeMinutes, double longitudeMinutes, double year, double* variation)
{
    MagneticField field;
    // Longitude changes sign because west is positive here: -9072 minutes becomes 151.2 degrees
    // east. On failure *variation is left untouched.
    if (!magnetic_field(latitudeMinutes / 60, -longitudeMinutes / 60, 0, year, &field)) return false;
    // East declination is a negative variation here.
    *variation = -field.declination;
    return true;
}
