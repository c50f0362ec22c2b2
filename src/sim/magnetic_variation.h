// Magnetic variation from a centred dipole: the compass points at the
// geomagnetic north pole, so the variation is the bearing to that pole.
#pragma once

// Degrees, west positive (magnetic = true + variation), at a place in
// ROVAN's angles (minutes of arc, north and west positive).
double dipole_variation(double latitudeMinutes, double longitudeMinutes);
