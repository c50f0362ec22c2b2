// A waypoint: name and position (float minutes, north and west positive),
// altitude in metres. An empty name means no waypoint.
#pragma once

#include <string>

struct Waypoint {
    std::string name;
    float latitude = 0, longitude = 0;
    float altitude = 0;
};
