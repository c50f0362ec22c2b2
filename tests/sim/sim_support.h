// What the voyage simulator's tests share: a route written in ROVAN's
// waypoint format, the test's own reckoning of where a voyage along it is
// (independent of the simulator's), running the simulator, and reading
// gpsd's decoder's JSON.
#pragma once

#include <string>
#include <vector>

#include "support/program_run.h"

struct RoutePlace {
    double latitude, longitude;   // degrees, north and east positive
    const char* name;
};

// Writes the places as ROVAN waypoint lines (DDMM.MMMM, west positive).
void write_route(const std::string& path, const std::vector<RoutePlace>& places);

// Where a voyage at `knots` along the places is `seconds` after departure,
// on the sphere where a minute of arc is a nautical mile; the course is the
// great circle's direction there (degrees 0..360).
struct RouteFix {
    double latitude = 0, longitude = 0;   // degrees, north and east positive
    double course = 0;
    bool arrived = false;
};
RouteFix route_fix(const std::vector<RoutePlace>& places, double knots, double seconds);
double route_seconds(const std::vector<RoutePlace>& places, double knots);
// Metres between two points (degrees) on that sphere.
double metres_between(double lat1, double lon1, double lat2, double lon2);
// The difference of two angles in degrees, -180..180.
double angle_difference(double a, double b);

ProgramResult run_sim(const std::vector<std::string>& args);


// gpsd's gpsdecode run on NMEA text: one JSON report a line.
std::vector<std::string> gpsdecode(const std::string& nmea);
// A number or a text field of a flat JSON report; NaN or "" when absent.
double json_number(const std::string& json, const std::string& key);
std::string json_text(const std::string& json, const std::string& key);
// The satellite objects of a SKY report.
std::vector<std::string> json_satellites(const std::string& sky);
