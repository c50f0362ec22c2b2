// rovan-sim: a GPS receiver travelling a route, for trying and testing ROVAN
// without hardware. Parses the command line and hands the run to src/sim.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "rovan_version.h"
#include "sim/voyage_run.h"

namespace {

const char* USAGE =
    "usage: rovan-sim [options] ROUTE\n"
    "  ROUTE              a waypoint list in ROVAN's format, one \"LAT LON ALT [@TAG...] NAME\" a\n"
    "                     line, travelled from its first waypoint to its last\n"
    "  --speed SPEED      speed over ground in knots (default 10); a suffix kmh or mph\n"
    "                     gives another unit, e.g. 25kmh\n"
    "  --start TIME       UTC at the first waypoint, YYYY-MM-DDTHH:MM:SS (default: now)\n"
    "  --rate HZ          fixes a second, 1 to 10 (default 1); the sky is sent once a second\n"
    "  --gnss             a modern receiver: $GN talkers; GPS, GLONASS, Galileo and BeiDou,\n"
    "                     each with its own GSV (NMEA 4.10 signal IDs) and GSA (4.11 system IDs);\n"
    "                     every satellite above the horizon in view; no variation in RMC\n"
    "  --satellites N     GPS satellites in orbit, 24 to 31 (default 31)\n"
    "  --variation V      magnetic variation in RMC and VTG: wmm (default: the World Magnetic\n"
    "                     Model, none outside its years 2025-2030), none (default with --gnss),\n"
    "                     or fixed degrees such as 3.1W or 2.5E\n"
    "  --log FILE         write a ROVAN recording log (Tracking > Log Playback plays it)\n"
    "                     instead of NMEA on standard output\n"
    "  --pty              send on a new pseudo-terminal, named on standard error, that ROVAN\n"
    "                     can open as its receiver (Com1Device)\n"
    "  --time-scale F     write in time, F times faster than real time (default: real time on\n"
    "                     the pseudo-terminal, at once otherwise)\n"
    "  --repeat           start the route again after its last waypoint, until interrupted\n"
    "  --ais N            N other vessels (0 to 200, class A and B, a quarter of them on a\n"
    "                     collision course) sending AIS (!AIVDM) in the same stream\n"
    "  --help, --version\n";

// Used for the numeric options and, by way of the two parsers below, for speeds and variations.
// Both bounds are included, and *out is written only on success, so a default held there survives
// bad input.
bool parse_number(const std::string& text, double low, double high, double* out)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Empty text would otherwise read as 0, and *end refuses trailing characters, as in "12x". NaN
    // must be caught by isfinite, since it compares false with both bounds and would slip through
    // the range test.
    if (text.empty() || *end || !std::isfinite(v) || v < low || v > high) return false;
    *out = v;
    return true;
}

// "12", "12kn", "25kmh", "15mph" -> knots.
bool parse_speed(const std::string& text, double* knots)
{
    struct Unit { const char* suffix; double knots; };
    // The empty suffix matches any text, so it has to stay last; placed earlier it would claim
    // "25kmh" and fail on the letters. The factors turn one unit into knots: 25kmh gives 25 /
    // 1.852, about 13.5 knots.
    const Unit units[] = {{"kmh", 1 / 1.852}, {"mph", 1 / 1.151}, {"kn", 1}, {"", 1}};
    for (const Unit& unit : units) {
        const size_t n = std::strlen(unit.suffix);
        // Needs at least one character before the suffix, which also keeps text.size() - n from
        // wrapping below zero. Empty text is passed over for each unit and ends at the final
        // return false.
        if (text.size() <= n || text.compare(text.size() - n, n, unit.suffix) != 0) continue;
        double v = 0;
        if (!parse_number(text.substr(0, text.size() - n), 0.1, 100000, &v)) return false;
        *knots = v * unit.knots;
        return true;
    }
    return false;
}

bool parse_start(const std::string& text, double* utc)
{
    struct tm t {};
    int used = 0;
    // %n stores how many characters were read but does not add to sscanf's result, so a full match
    // counts 6, not 7.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour,
                    &t.tm_min, &t.tm_sec, &used) != 6)
        return false;
    // Only a final Z may follow the seconds. Other endings, such as a fraction or a zone offset
    // like +02:00, are refused and not silently dropped.
    if (text.c_str()[used] != '\0' && std::strcmp(text.c_str() + used, "Z") != 0) return false;
    // Runs while the fields still hold the year and month as typed; the two subtractions below
    // convert them to what struct tm expects, so 2026-03 becomes 126 and 2. The conversion must
    // stay after this test and before timegm, which reads the fields as UTC whatever the local
    // time zone is.
    if (t.tm_year < 1980 || t.tm_year > 2079 || t.tm_mon < 1 || t.tm_mon > 12 || t.tm_mday < 1 || t.tm_mday > 31 ||
        t.tm_hour > 23 || t.tm_min > 59 || t.tm_sec > 59)
        return false;
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    *utc = static_cast<double>(timegm(&t));
    return true;
}

// "wmm", "none", "3.1W", "2.5E" (west positive).
bool parse_variation(const std::string& text, SimOptions* options)
{
    if (text == "wmm") options->variation = VariationSource::Model;
    else if (text == "none") options->variation = VariationSource::None;
    else {
        // back() on an empty string is undefined, hence the guard; the 0 then fails the letter
        // test.
        const char letter = text.empty() ? 0 : text.back();
        double v = 0;
        // The letter is tested first, so substr sees text of at least one character. The number
        // may not be negative, since the letter alone gives the direction: "-3W" is refused.
        if ((letter != 'W' && letter != 'E') || !parse_number(text.substr(0, text.size() - 1), 0, 180, &v)) return false;
        options->variation = VariationSource::Fixed;
        // East is stored negative: "2.5E" becomes -2.5 and "3.1W" stays 3.1.
        options->fixedVariation = letter == 'E' ? -v : v;
    }
    return true;
}

int usage_error(const std::string& message)
{
    fprintf(stderr, "rovan-sim: %s\n%s", message.c_str(), USAGE);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    SimOptions options;
    options.speedKnots = 10;
    // These record what the user asked for, since several defaults depend on other options and can
    // be settled only once the whole line has been read.
    bool variationGiven = false, timeScaleGiven = false, ptyGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        // Advances the loop's own index, so a value is not parsed again as an option or a route.
        // It may begin with a dash.
        auto take = [&]() {
            if (i + 1 >= argc) return false;
            value = argv[++i];
            return true;
        };
        double number = 0;
        if (arg == "--help" || arg == "-h") {
            fputs(USAGE, stdout);
            return 0;
        } else if (arg == "--version") {
            printf("rovan-sim %s\n", ROVAN_VERSION);
            return 0;
        } else if (arg == "--gnss") {
            options.kind = ReceiverKind::Gnss;
        } else if (arg == "--pty") {
            ptyGiven = true;
        } else if (arg == "--repeat") {
            options.repeat = true;
        } else if (arg == "--speed" || arg == "--start" || arg == "--rate" || arg == "--satellites" ||
                   arg == "--variation" || arg == "--log" || arg == "--time-scale" || arg == "--ais") {
            if (!take()) return usage_error("option " + arg + " needs a value");
            if (arg == "--speed") {
                if (!parse_speed(value, &options.speedKnots))
                    return usage_error("--speed needs a speed from 0.1 knots, e.g. 12, 25kmh or 15mph, not " + value);
            } else if (arg == "--start") {
                if (!parse_start(value, &options.startUtc))
                    return usage_error("--start needs a UTC time YYYY-MM-DDTHH:MM:SS, not " + value);
                // Marks the time as chosen, so that the run can tell it from the default of
                // starting now.
                options.startGiven = true;
            } else if (arg == "--rate") {
                // The number is parsed as a double, so comparing it with its floor is what refuses
                // "2.5"; "5.0" is still accepted. The cast that follows is then exact. The
                // satellite and vessel counts are checked the same way.
                if (!parse_number(value, 1, 10, &number) || number != std::floor(number))
                    return usage_error("--rate needs a whole number of fixes a second from 1 to 10, not " + value);
                options.rate = static_cast<int>(number);
            } else if (arg == "--satellites") {
                if (!parse_number(value, 24, 31, &number) || number != std::floor(number))
                    return usage_error("--satellites needs a whole number from 24 to 31, not " + value);
                options.gpsSatellites = static_cast<int>(number);
            } else if (arg == "--variation") {
                if (!parse_variation(value, &options))
                    return usage_error("--variation needs wmm, none or degrees such as 3.1W or 2.5E, not " + value);
                variationGiven = true;
            } else if (arg == "--ais") {
                // The limit and the message both use the constant, so they stay in step if it
                // changes; the help text spells out 200 and would have to be edited by hand.
                if (!parse_number(value, 0, AIS_TRAFFIC_MAX, &number) || number != std::floor(number))
                    return usage_error("--ais needs a whole number of vessels from 0 to " +
                                       std::to_string(AIS_TRAFFIC_MAX) + ", not " + value);
                options.aisVessels = static_cast<int>(number);
            } else if (arg == "--log") {
                options.output = SimOutput::Log;
                options.logFile = value;
            } else {
                // What is left of the list in the outer condition is --time-scale. A new option
                // added to that list needs its own branch above this one, or its value would be
                // taken as a time scale.
                if (!parse_number(value, 0.001, 100000, &options.timeScale))
                    return usage_error("--time-scale needs a factor above 0, not " + value);
                timeScaleGiven = true;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage_error("unknown option " + arg);
        } else if (!options.route.empty()) {
            return usage_error("only one route may be named");
        } else {
            options.route = arg;
        }
    }
    if (options.route.empty()) return usage_error("no route given");
    // Both choose where the output goes. The clash is looked for here so that it is found in
    // either order, and the pseudo-terminal is put in place only afterwards.
    if (ptyGiven && !options.logFile.empty()) return usage_error("--log and --pty cannot be used together");
    if (ptyGiven) options.output = SimOutput::PseudoTerminal;
    // Without a pseudo-terminal or a given time scale the run writes at once, with no waiting, so
    // an endless route would flood the log or standard output.
    if (options.repeat && options.output != SimOutput::PseudoTerminal && !timeScaleGiven)
        return usage_error("--repeat runs for ever: use it with --pty or --time-scale");
    // Settled after the loop so that "--variation wmm --gnss" and "--gnss --variation wmm" both
    // keep the model.
    if (options.kind == ReceiverKind::Gnss && !variationGiven) options.variation = VariationSource::None;
    // A program reading the pseudo-terminal expects fixes at the pace of a real receiver, so real
    // time is the default there; a factor given by the user stands.
    if (options.output == SimOutput::PseudoTerminal && !timeScaleGiven) options.timeScale = 1;
    // The run's result becomes the exit status of the program.
    return voyage_run(options);
}
