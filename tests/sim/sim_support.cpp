/*
 * Turns routes into waypoint text and works out, with unit vectors on a sphere, where a voyage is
 * after so many seconds, so that tests can hold a program's output against it. The angle between
 * two places gives a leg's length; route_seconds and route_fix time the legs by the same formula,
 * so their results agree. The rest starts the simulator through run_rovan and picks fields out of
 * gpsdecode's JSON by plain text search, which relies on compact, flat reports.
 */
#include "sim/sim_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr double PI = 3.141592653589793;
constexpr double NM_METRES = 1852.0;
// One radian in nautical miles, about 3437.75, so an angle times this is a distance.
constexpr double RADIAN_NM = 60.0 * 180.0 / PI;

struct Vec {
    double x, y, z;
};
Vec unit(double lat, double lon)
{
    lat *= PI / 180, lon *= PI / 180;
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec mix(double p, Vec a, double q, Vec b) { return {p * a.x + q * b.x, p * a.y + q * b.y, p * a.z + q * b.z}; }
// Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN, hence
// the clamp.
double angle(Vec a, Vec b) { return std::acos(std::fmax(-1.0, std::fmin(1.0, dot(a, b)))); }

std::string minutes_form(double degrees, bool latitude)
{
    // ROVAN's numeric form: degrees x 100 + minutes, west positive.
    double v = latitude ? degrees : -degrees;
    // Truncating toward zero keeps the degrees and the minutes on the same sign: 10.5 east gives v
    // = -10.5, whole = -10, and -1000 - 30 prints as -1030.0000.
    double whole = std::trunc(v);
    char buf[32];
    snprintf(buf, sizeof buf, "%.4f", whole * 100 + (v - whole) * 60);
    return buf;
}

}  // namespace

void write_route(const std::string& path, const std::vector<RoutePlace>& places)
{
    std::string text = "# a voyage for the simulator's tests\n";
    for (const RoutePlace& p : places)
        text += minutes_form(p.latitude, true) + " " + minutes_form(p.longitude, false) + " 0.0 " + p.name + "\n";
    write_file(path, text);
}

double route_seconds(const std::vector<RoutePlace>& places, double knots)
{
    double total = 0;
    // Writing i + 1 < size() rather than i < size() - 1 keeps an empty list from wrapping the
    // unsigned count; fewer than two places take 0 seconds.
    for (size_t i = 0; i + 1 < places.size(); ++i)
        total += angle(unit(places[i].latitude, places[i].longitude), unit(places[i + 1].latitude, places[i + 1].longitude)) *
                 RADIAN_NM / knots * 3600;
    return total;
}

RouteFix route_fix(const std::vector<RoutePlace>& places, double knots, double seconds)
{
    RouteFix fix;
    for (size_t i = 0; i + 1 < places.size(); ++i) {
        Vec a = unit(places[i].latitude, places[i].longitude), b = unit(places[i + 1].latitude, places[i + 1].longitude);
        double d = angle(a, b);
        double legSeconds = d * RADIAN_NM / knots * 3600;
        bool last = i + 2 == places.size();
        // Finished legs are taken off the time: with a first leg of 30 s, 45 s leaves 15 s for the
        // second. The last leg is not skipped, so a time past the end is settled there.
        if (seconds > legSeconds && !last) {
            seconds -= legSeconds;
            continue;
        }
        fix.arrived = seconds >= legSeconds;
        // Capping the time at the leg's length holds the position on the last place after arrival.
        double s = std::fmin(seconds, legSeconds) / legSeconds * d;
        // Interpolates along the great circle: s = 0 gives a, s = d gives b, and p stays a unit
        // vector between them. The leg's ends must differ, since sin(d) is a divisor.
        Vec p = mix(std::sin(d - s) / std::sin(d), a, std::sin(s) / std::sin(d), b);
        // The derivative of p by s without its factor 1 / sin(d), which is positive and so does
        // not turn the direction.
        Vec dir = mix(-std::cos(d - s), a, std::cos(s), b);
        double lat = std::atan2(p.z, std::hypot(p.x, p.y)), lon = std::atan2(p.y, p.x);
        // East and north at p span the tangent plane there; the parts of dir along them give the
        // course clockwise from north.
        Vec east{-std::sin(lon), std::cos(lon), 0};
        Vec north{-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon), std::cos(lat)};
        fix.latitude = lat * 180 / PI;
        fix.longitude = lon * 180 / PI;
        fix.course = std::atan2(dot(dir, east), dot(dir, north)) * 180 / PI;
        // atan2 gives -180..180, so a course due west comes as -90 and becomes 270.
        if (fix.course < 0) fix.course += 360;
        return fix;
    }
    return fix;
}

double metres_between(double lat1, double lon1, double lat2, double lon2)
{
    return angle(unit(lat1, lon1), unit(lat2, lon2)) * RADIAN_NM * NM_METRES;
}

double angle_difference(double a, double b)
{
    // fmod keeps the sign of a - b and stays within 360 of zero, so one correction is enough: 350
    // against 10 gives 340, then -20.
    double d = std::fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

ProgramResult run_sim(const std::vector<std::string>& args)
{
    ProgramRun run;
    run.program = ROVAN_SIM_BINARY;
    run.args = args;
    return run_rovan(run);
}

std::vector<std::string> gpsdecode(const std::string& nmea)
{
    TempDir dir;
    write_file(dir.file("in.nmea"), nmea);
    std::string command = "/usr/bin/gpsdecode < " + dir.file("in.nmea") + " > " + dir.file("out.json");
    if (std::system(command.c_str()) != 0) return {};
    return read_lines(dir.file("out.json"));
}

double json_number(const std::string& json, const std::string& key)
{
    size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return NAN;
    // Skips the key, its two quotes and the colon; the value must follow with no blank between.
    const char* start = json.c_str() + at + key.size() + 3;
    if (*start == 't') return 1;   // true
    if (*start == 'f') return 0;   // false
    return std::strtod(start, nullptr);
}

std::string json_text(const std::string& json, const std::string& key)
{
    size_t at = json.find("\"" + key + "\":\"");
    if (at == std::string::npos) return "";
    // One more than for a number, for the opening quote. The text ends at the next quote, escaped
    // or not.
    at += key.size() + 4;
    return json.substr(at, json.find('"', at) - at);
}

std::vector<std::string> json_satellites(const std::string& sky)
{
    std::vector<std::string> out;
    size_t at = sky.find("\"satellites\":[");
    while (at != std::string::npos) {
        size_t open = sky.find('{', at);
        if (open == std::string::npos) break;
        // An object ends at the first closing brace, so a satellite may hold no nested object.
        size_t close = sky.find('}', open);
        out.push_back(sky.substr(open, close - open + 1));
        at = close;
    }
    return out;
}
