// Distance and initial bearing on a sphere on which one minute of great-circle
// arc is one nautical mile, and from them the magnetic bearing and the time
// en route to a waypoint.
#pragma once

#include <cstdint>

#include "nav/waypoint.h"

// Where the way to a waypoint starts: a position (minutes, north and west
// positive), the magnetic variation there and the speed in the chosen unit.
struct NavStart {
    float latitude = 0;
    float longitude = 0;
    float magneticVariation = 0;
    float speed = 0;
};

struct NavSolution {
    float distance = 0;            // in the chosen distance unit
    float trueBearing = 0;         // degrees, 0..360 (due north is 360)
    int16_t magneticBearing = 0;   // whole degrees, 0..360
    uint16_t eteHours = 0;         // 0..99
    uint16_t eteMinutes = 0;       // 0..59, or 99 with 99 hours
};

// Central angle in radians between two points given in radians.
double central_angle(float lat1, float lon1, float lat2, float lon2);

// Bearing from north in degrees, 0..360 (due north is 360), from point 1
// toward point 2 (radians, west positive) whose central angle is d; the point
// of departure must not be on a pole.
float initial_bearing(double lat1, double lon1, double lat2, double lon2, double d);

// Everything about the way from start to target; unitFactor is the chosen
// distance unit's (distance_unit(...).factor), nautical miles to that unit.
void compute_navigation(const NavStart& start, const Waypoint* target, double unitFactor, NavSolution* out);

// Distance from a to b in the distance unit of unitFactor.
float waypoint_distance(const Waypoint* a, const Waypoint* b, double unitFactor);
