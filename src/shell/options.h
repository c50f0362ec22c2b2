// The command line: rovan [options] [RAWLOG].
#pragma once

#include <string>

#include "nav/alarm_watch.h"

struct Options {
    std::string configFile;    // --config
    bool headless = false;     // --headless
    std::string keysFile;      // --keys
    std::string screenshot;    // --screenshot, written at the end
    bool screenshotColours = false;   // --screenshot-colours: PNGs in the Display setting's colours
    std::string clock;         // --clock YYYY-MM-DDTHH:MM:SS
    bool printSummary = false; // --print-summary
    bool printAis = false;     // --print-ais
    std::string device;        // --device: the chosen port's device for this run
    int scale = 0;             // --scale; 0 = not given
    int alarmsOn = 0;          // --alarm: ALARM_ON_* bits for this run
    AlarmLimits alarmLimits;   // ... and their limits
    bool anchorAtFirstFix = false;   // --alarm anchor=...
    std::string track;         // --track FILE.gpx
    std::string rawLog;        // the positional argument
    bool help = false, version = false;
};

// Parses argv; false with a message for a bad command line.
bool options_parse(int argc, char** argv, Options* out, std::string* error);
const char* options_usage();
