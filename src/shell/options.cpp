/*
 * Turns the command line into an Options record and supplies the help text as one string literal.
 * The parser walks the arguments once from left to right, and each option either sets a flag or
 * takes the following argument as its value. It only records choices: nothing is opened, printed
 * or started here, so --help and --version are flags for the caller to act on. The first bad
 * argument ends the walk with a message in error.
 */
#include "shell/options.h"

#include <cstdlib>
#include <cstring>

#include "shell/alarms.h"

const char* options_usage()
{
    return "usage: rovan [options] [RAWLOG]\n"
           "  RAWLOG               write every received line to this file\n"
           "  --config FILE        settings file (default: $XDG_CONFIG_HOME/rovan/rovan.cfg,\n"
           "                       ~/.config/rovan/rovan.cfg without it, or a rovan.cfg\n"
           "                       that is already beside the program)\n"
           "  --headless           no window: keys from --keys, screenshots on request\n"
           "  --keys FILE          key script (UTF-8), one entry a line: a key, text:, wait:,\n"
           "                       click:X,Y, dblclick:X,Y, wheel:up|down, screenshot: or stay\n"
           "                       (the script ends, the program runs on)\n"
           "  --screenshot FILE    write a PNG of the screen at the end\n"
           "  --screenshot-colours screenshots in the colours of Settings > Display\n"
           "                       (without it: black on white, as the program draws)\n"
           "  --clock TIME         start the local clock at YYYY-MM-DDTHH:MM:SS\n"
           "  --print-summary      also print every fix summary line on standard output\n"
           "  --print-ais          print every decoded AIS message on standard output, one\n"
           "                       JSON object a line with gpsd's field names\n"
           "  --device DEV         receiver device of the chosen port for this run (not saved):\n"
           "                       a serial device, gpsd, gpsd://HOST[:PORT], tcp://HOST:PORT\n"
           "                       or udp://[HOST]:PORT\n"
           "  --alarm NAME[=VALUE] an alarm on for this run (may be repeated):\n"
           "                       fix-lost=SECONDS, anchor=RADIUS_M[,GRACE_S] (the anchor\n"
           "                       at the first fix), off-course=DISTANCE (metres, or with\n"
           "                       nm, km or sm), collision=DISTANCE[,MINUTES] (an AIS\n"
           "                       vessel's CPA within DISTANCE in MINUTES, default 10), arrival\n"
           "  --track FILE.gpx     record the run's GPX track from its first fix\n"
           "  --scale N            window scale (default: as last time, or to suit the display)\n"
           "  --help, --version\n";
}

// Fields are written as the walk goes, so after a false return out holds whatever came before the
// bad argument. A repeated plain option overwrites its earlier value. --help does not end the
// walk: a bad argument after it still fails.
bool options_parse(int argc, char** argv, Options* out, std::string* error)
{
    bool positionalOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A lone "-" is one character long and so counts as the positional argument, not as an
        // option.
        if (!positionalOnly && arg.size() > 1 && arg[0] == '-') {
            // Captures i by reference, so taking a value also moves the loop past it. The next
            // argument is taken whatever it looks like: "--keys --headless" makes "--headless" the
            // key file and leaves headless off.
            auto value = [&](std::string* into) {
                if (i + 1 >= argc) {
                    *error = "option " + arg + " needs a value";
                    return false;
                }
                *into = argv[++i];
                return true;
            };
            // From here on a leading dash means nothing, which lets a log file's name begin with
            // one.
            if (arg == "--") positionalOnly = true;
            else if (arg == "--config") { if (!value(&out->configFile)) return false; }
            else if (arg == "--keys") { if (!value(&out->keysFile)) return false; }
            else if (arg == "--screenshot") { if (!value(&out->screenshot)) return false; }
            else if (arg == "--clock") { if (!value(&out->clock)) return false; }
            else if (arg == "--device") {
                if (!value(&out->device)) return false;
                if (out->device.empty()) {
                    *error = "--device needs a device";
                    return false;
                }
            }
            else if (arg == "--alarm") {
                std::string alarm;
                if (!value(&alarm)) return false;
                // Each --alarm passes the same fields of out, and the message for a bad alarm
                // comes from the callee.
                if (!alarm_option_parse(alarm, &out->alarmsOn, &out->alarmLimits, &out->anchorAtFirstFix, error))
                    return false;
            }
            else if (arg == "--track") {
                if (!value(&out->track)) return false;
                if (out->track.empty()) {
                    *error = "--track needs a file";
                    return false;
                }
            }
            else if (arg == "--headless") out->headless = true;
            else if (arg == "--screenshot-colours") out->screenshotColours = true;
            else if (arg == "--print-summary") out->printSummary = true;
            else if (arg == "--print-ais") out->printAis = true;
            else if (arg == "--help" || arg == "-h") out->help = true;
            else if (arg == "--version") out->version = true;
            else if (arg == "--scale") {
                std::string n;
                if (!value(&n)) return false;
                char* end = nullptr;
                long scale = std::strtol(n.c_str(), &end, 10);
                // "4x" stops at the x, so *end is not zero. An empty value parses as 0 and fails
                // the lower bound, which also keeps 0 free to mean "not given". strtol clamps a
                // huge number to the limits of long, still out of range.
                if (*end || scale < 1 || scale > 16) {
                    *error = "--scale needs a whole number from 1 to 16";
                    return false;
                }
                out->scale = static_cast<int>(scale);
            } else {
                *error = "unknown option " + arg;
                return false;
            }
            continue;
        }
        // An empty rawLog stands for "none named yet".
        if (!out->rawLog.empty()) {
            *error = "only one raw output log may be named";
            return false;
        }
        out->rawLog = arg;
    }
    return true;
}
