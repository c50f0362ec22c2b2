// Everything the configuration file holds.
#pragma once

#include <cstdint>
#include <string>

#include "nav/waypoint.h"

// Bits of Settings::flags.
constexpr int FLAG_USE_LAST_LOCATION = 0x01;
constexpr int FLAG_INVERT_MAP = 0x02;
constexpr int FLAG_DAYLIGHT_SAVING = 0x04;
constexpr int FLAG_SHOW_WAYPOINTS = 0x08;
constexpr int FLAG_SHOW_COURSE_LINE = 0x10;
constexpr int FLAG_REQUIRE_CHECKSUMS = 0x20;
constexpr int FLAG_MAP_STATE = 0x40;

struct Settings {
    int16_t flags = 1;
    int16_t speedUnit = 0;
    int16_t distanceUnit = 0;
    int16_t altitudeUnit = 0;
    int16_t logInterval = 10;
    int16_t timeScale = 1;
    int16_t numTrails = 0;
    int16_t timezoneMinutes = -480;
    int16_t scrollDist = 0;
    std::string masterWaypointsFile;
    std::string userWaypointsFile;
    std::string mapFile;
    std::string logFile;
    std::string initFile;
    std::string cursorFile;
    std::string waypointFilter;
    std::string waypointListFile;
    float lastLatitude = 0, lastLongitude = 0;
    float proximity = 1609.34f;   // metres
    uint8_t serialControl = 10;
    uint8_t serialInterface = 0;
    Waypoint gotoWaypoint;
    // Receiver devices of Com1 and Com2.
    std::string com1Device = "/dev/ttyUSB0";
    std::string com2Device = "/dev/ttyACM0";
    // The window, as it was when a window last ran: the scale (0 = none
    // stored: the largest that suits the display) and its top-left corner.
    int16_t windowScale = 0;
    int16_t windowX = 0, windowY = 0;
    bool windowPlaced = false;   // X and Y were stored
    // How the screen's two levels are shown (ScreenColours), and the user's
    // own two colours, 0xRRGGBB.
    int16_t colours = 0;
    uint32_t ownInk = 0x000000;
    uint32_t ownPaper = 0xFFFFFF;
    // AIS targets on the Map view: each with a line of the travel of that
    // many minutes on its course (0: none).
    int16_t aisVectorMinutes = 6;
    // The alarms switched on (ALARM_ON_* of nav/alarm_watch.h) and their limits.
    int16_t alarmsOn = 0;
    int16_t anchorRadius = 50;       // metres
    int16_t anchorGrace = 20;        // seconds outside the radius
    int16_t fixLostSeconds = 30;
    int16_t offCourseMetres = 185;
    int16_t cpaMetres = 926;         // an AIS vessel's closest approach within this ...
    int16_t tcpaMinutes = 10;        // ... in no more minutes than these
    // The live GPX track: its file and how often a point is kept (0 = every position).
    std::string trackFile;
    int16_t trackEverySeconds = 0;
    int16_t trackEveryMetres = 0;
};
