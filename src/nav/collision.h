// Another vessel against our own: range and bearing to it, and the closest
// point of approach (CPA) and the time to it (TCPA) if both hold their
// course and speed. Positions in degrees, speeds in knots, courses in
// degrees true; distances in nautical miles, times in minutes.
#pragma once

struct Motion {
    double latitude = 0, longitude = 0;
    double speed = 0, course = 0;   // over ground; speed 0 = still
};

struct Encounter {
    double range = 0, bearing = 0;   // great circle, from our position
    double cpa = 0;                  // the least distance from now on
    double tcpa = 0;                 // minutes to it; negative: it is past (the vessels open)
};

// On the plane of our position, which holds within the few tens of miles
// where a CPA matters; the 180th meridian is crossed like any other.
Encounter encounter(const Motion& own, const Motion& other);

// Where a vessel is `seconds` later on its course and speed (a rhumb line).
void dead_reckon(const Motion& from, double seconds, double* latitude, double* longitude);

// Great-circle distance (NM) and initial bearing (degrees true) between two positions.
double range_nm(double lat1, double lon1, double lat2, double lon2);
double bearing_deg(double lat1, double lon1, double lat2, double lon2);
