// Other vessels for the simulator: AIS class A and B ships sailing their own
// courses around the simulated ship (each turning back now and then so the
// traffic stays near), a few on a collision course with it, each sending its
// position and its static data at its class's rate, in the same stream as
// the receiver's sentences.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SimVessel {
    uint32_t mmsi = 0;
    bool classB = false;
    bool collision = false;     // set to meet the simulated ship
    std::string name, callsign, destination;
    uint8_t shiptype = 0;
    double latitude = 0, longitude = 0;   // degrees, east positive, at the start
    double speed = 0, course = 0;         // knots, degrees true
    double turnEvery = 0;                 // seconds between its turns back
};

struct AisTraffic {
    std::vector<SimVessel> vessels;
};

constexpr int AIS_TRAFFIC_MAX = 200;

// `count` vessels around a ship at (latitude, longitude) (degrees, east
// positive) sailing `course` at `speed`; every fourth is set to meet it
// within 8 to 20 minutes if it holds its course and speed.
AisTraffic ais_traffic_make(int count, double latitude, double longitude, double course, double speed);

// Where a vessel is `elapsed` seconds after the start, and its course then.
void ais_vessel_at(const SimVessel& v, double elapsed, double* latitude, double* longitude, double* course);

// The AIS sentences of the whole second `second` of the run.
std::vector<std::string> ais_traffic_second(const AisTraffic& traffic, long second);
