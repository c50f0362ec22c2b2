// The World Magnetic Model: the earth's main field, and from it the
// magnetic variation, at a place and a date. Its coefficients are the
// shipped model's (data/wmm), compiled in at build time.
#pragma once

// The model's degree, and the number of its (n, m) terms.
constexpr int MAGNETIC_MODEL_DEGREE = 12;
constexpr int MAGNETIC_MODEL_TERMS = MAGNETIC_MODEL_DEGREE * (MAGNETIC_MODEL_DEGREE + 3) / 2;

// One term: degree n, order m, the main field g and h at the epoch (nT) and
// their yearly change (nT a year), Schmidt semi-normalised.
struct MagneticModelTerm {
    int n, m;
    double g, h, gRate, hRate;
};

// A model as its coefficient file has it; valid for the five years from its epoch.
struct MagneticModelTable {
    const char* name;
    double epoch;        // decimal year
    int terms;           // read from the file: MAGNETIC_MODEL_TERMS for a whole model
    MagneticModelTerm term[MAGNETIC_MODEL_TERMS];
};

// The shipped model.
extern const MagneticModelTable WORLD_MAGNETIC_MODEL;

// The years the model holds: from its epoch to five years on.
double magnetic_model_first_year();
double magnetic_model_last_year();

// The field in WGS 84 geodetic terms: north, east and down components (nT)
// and the declination (degrees, east positive).
struct MagneticField {
    double north = 0, east = 0, down = 0;
    double declination = 0;
};

// The field at a latitude and longitude (degrees, north and east positive),
// a height above the ellipsoid (km) and a decimal year. False outside the
// model's years, at a geographic pole (where no way is north) and for a
// place or date that is no number.
bool magnetic_field(double latitude, double longitude, double heightKm, double year, MagneticField* out);

// The decimal year of a calendar date (the day's start, UTC).
double decimal_year(int year, int month, int day);

// The magnetic variation in ROVAN's terms: a place in minutes of arc (north
// and west positive) at sea level, the variation in degrees, west positive
// (magnetic = true + variation). False where magnetic_field is.
bool model_variation(double latitudeMinutes, double longitudeMinutes, double year, double* variation);
