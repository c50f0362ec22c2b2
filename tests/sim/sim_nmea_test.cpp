// The voyage simulator's NMEA, read back by gpsd's decoder (gpsdecode), an
// independent reader: the route's positions, the speed and course of each
// leg, the time of each fix, valid checksums, and skies whose satellites in
// use agree between GSA and GSV.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <map>
#include <set>

#include "sim/sim_support.h"
#include "support/fake_receiver.h"

namespace {

// North, then east, then back south-west: a leg due north must give course
// 0, not 360, and the courses of a long leg change along its great circle.
const std::vector<RoutePlace> ROUTE = {
    {59.0, 10.0, "Harbour"},
    {59.0 + 5 / 60.0, 10.0, "North Cape"},
    {59.0 + 5 / 60.0, 10.0 + 10 / 60.0, "East Light"},
    {58.0 + 58 / 60.0, 10.0 + 3 / 60.0, "Anchorage"},
};
const char* START = "2026-03-14T22:30:00";
constexpr time_t START_UTC = 1773527400;   // the same moment

double utc_of(const std::string& iso)
{
    struct tm t {};
    double seconds = 0;
    sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%lfZ", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &seconds);
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    return static_cast<double>(timegm(&t)) + seconds;
}

struct Voyage {
    std::vector<std::string> lines;
    std::vector<std::string> reports;
};

Voyage sail(double knots, const std::vector<std::string>& extra)
{
    TempDir dir;
    write_route(dir.file("route.way"), ROUTE);
    std::vector<std::string> args = {"--start", START, "--speed", std::to_string(knots), dir.file("route.way")};
    args.insert(args.end(), extra.begin(), extra.end());
    ProgramResult result = run_sim(args);
    EXPECT_EQ(result.status, 0) << result.err;
    Voyage v;
    v.lines = text_lines(result.out);
    v.reports = gpsdecode(result.out);
    return v;
}

// Every TPV report lies on the route where the voyage is at its time, moves
// at the speed given along the leg's course, and the first and the last are
// the route's ends.
void expect_fixes_on_route(const std::vector<std::string>& reports, double knots, double step)
{
    const double metresPerSecond = knots * 1852.0 / 3600.0;
    const double total = route_seconds(ROUTE, knots);
    std::vector<double> times;
    for (const std::string& r : reports) {
        if (json_text(r, "class") != "TPV") continue;
        const double t = utc_of(json_text(r, "time")) - static_cast<double>(START_UTC);
        SCOPED_TRACE(r);
        times.push_back(t);
        RouteFix want = route_fix(ROUTE, knots, t);
        EXPECT_LT(metres_between(json_number(r, "lat"), json_number(r, "lon"), want.latitude, want.longitude), 3.0);
        EXPECT_NEAR(json_number(r, "speed"), want.arrived ? 0.0 : metresPerSecond, 0.03);
        // At a waypoint the course may be either leg's.
        const double before = route_fix(ROUTE, knots, t - 1e-3).course, after = route_fix(ROUTE, knots, t + 1e-3).course;
        const double track = json_number(r, "track");
        EXPECT_TRUE(std::fabs(angle_difference(track, before)) < 0.06 || std::fabs(angle_difference(track, after)) < 0.06)
            << before << " or " << after;
        EXPECT_LT(json_number(r, "track"), 360.0);
    }
    ASSERT_FALSE(times.empty());
    // gpsd holds back the first cycle while it learns which sentence ends one.
    EXPECT_LE(times.front(), step + 1e-6);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], step, 1e-6) << i;
    // It ends at rest on the last waypoint, at the first fix after the arrival.
    EXPECT_GE(times.back(), total);
    EXPECT_LT(times.back() - step, total);
}

}  // namespace

TEST(SimNmea, AnOldReceiversSentencesFollowTheRoute)
{
    Voyage v = sail(60, {});
    ASSERT_FALSE(v.reports.empty());
    // It sets out from the first waypoint at the start time.
    ASSERT_FALSE(v.lines.empty());
    EXPECT_EQ(v.lines[0].substr(0, 48), "$GPRMC,223000.00,A,5900.0000,N,01000.0000,E,60.0");
    std::set<std::string> kinds;
    for (const std::string& line : v.lines) {
        if (line.empty()) continue;
        EXPECT_TRUE(nmea_checksum_ok(line)) << line;
        kinds.insert(line.substr(0, 6));
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"$GPRMC", "$GPVTG", "$GPGGA", "$GPGSA", "$GPGSV"}));
    expect_fixes_on_route(v.reports, 60, 1.0);

    // The variation in RMC is the difference of VTG's two courses.
    int skies = 0;
    for (const std::string& r : v.reports) {
        if (json_text(r, "class") == "TPV") {
            SCOPED_TRACE(r);
            ASSERT_FALSE(std::isnan(json_number(r, "magvar")));
            EXPECT_NEAR(angle_difference(json_number(r, "magtrack"), json_number(r, "track")), -json_number(r, "magvar"),
                        0.051);
            continue;
        }
        if (json_text(r, "class") != "SKY") continue;
        // Twelve channels; the satellites at 10 degrees or more are used.
        SCOPED_TRACE(r);
        ++skies;
        std::vector<std::string> sats = json_satellites(r);
        EXPECT_EQ(json_number(r, "nSat"), sats.size());
        EXPECT_LE(sats.size(), 12u);
        int aboveMask = 0, used = 0;
        for (const std::string& s : sats) {
            EXPECT_GE(json_number(s, "el"), 0);
            EXPECT_LE(json_number(s, "el"), 90);
            aboveMask += json_number(s, "el") >= 10;
            used += json_number(s, "used") == 1;
            if (json_number(s, "used") == 1) {
                EXPECT_GE(json_number(s, "el"), 10) << s;
            }
        }
        EXPECT_EQ(used, aboveMask);
        EXPECT_EQ(json_number(r, "uSat"), used);
        EXPECT_GE(used, 4);
        EXPECT_GT(json_number(r, "hdop"), 0.3);
        EXPECT_LT(json_number(r, "pdop"), 10.0);
    }
    EXPECT_GT(skies, 0);
}

// A modern receiver at 10 Hz: every constellation has its own GSV (with a
// signal ID) and GSA (with a system ID); far more than 12 satellites are in
// view; RMC has no variation; the sky is told once a second.
TEST(SimNmea, AModernReceiverSendsEveryConstellation)
{
    // As fast as a small aircraft, so that the voyage is short.
    Voyage v = sail(240, {"--gnss", "--rate", "10"});
    ASSERT_FALSE(v.reports.empty());
    expect_fixes_on_route(v.reports, 240, 0.1);

    struct Sky {
        std::set<int> inView, aboveMask, used;
    };
    std::map<std::string, Sky> skies;     // by GSV talker
    const std::map<int, std::string> systemTalker = {{1, "GP"}, {2, "GL"}, {3, "GA"}, {4, "GB"}};
    const std::map<std::string, std::string> signal = {{"GP", "1"}, {"GL", "1"}, {"GA", "7"}, {"GB", "1"}};
    int seconds = 0, rmcs = 0;
    auto check_second = [&]() {
        for (const auto& [talker, sky] : skies) {
            SCOPED_TRACE(talker);
            EXPECT_EQ(sky.used.size(), std::min<size_t>(12, sky.aboveMask.size()));
            for (int n : sky.used) EXPECT_TRUE(sky.aboveMask.count(n)) << n;
        }
        size_t inView = 0;
        for (const auto& entry : skies) inView += entry.second.inView.size();
        EXPECT_GT(inView, 12u);
        EXPECT_EQ(skies.size(), 4u);
        skies.clear();
        ++seconds;
    };
    for (const std::string& line : v.lines) {
        if (line.empty()) continue;
        SCOPED_TRACE(line);
        ASSERT_TRUE(nmea_checksum_ok(line));
        std::vector<std::string> f = nmea_fields(line);
        std::string talker = line.substr(1, 2), kind = line.substr(3, 3);
        if (kind == "RMC") {
            ++rmcs;
            EXPECT_EQ(talker, "GN");
            EXPECT_EQ(f[10] + f[11], "");
        } else if (kind == "GSA") {
            // A new second's sky begins with its first GSA.
            if (f[18] == "1" && !skies.empty()) check_second();
            ASSERT_EQ(f.size(), 19u);
            Sky& sky = skies[systemTalker.at(std::stoi(f[18]))];
            for (int i = 3; i < 15; ++i)
                if (!f[i].empty()) sky.used.insert(std::stoi(f[i]));
        } else if (kind == "GSV") {
            ASSERT_TRUE(signal.count(talker));
            EXPECT_EQ(f.back(), signal.at(talker));
            Sky& sky = skies[talker];
            for (size_t i = 4; i + 3 < f.size(); i += 4) {
                sky.inView.insert(std::stoi(f[i]));
                if (std::stoi(f[i + 1]) >= 10) sky.aboveMask.insert(std::stoi(f[i]));
                if (talker == "GL") {
                    EXPECT_GE(std::stoi(f[i]), 65);
                }
            }
            // The last message of a set: every satellite it announced came.
            if (f[1] == f[2]) {
                EXPECT_EQ(std::stoul(f[3]), sky.inView.size());
            }
        }
    }
    if (!skies.empty()) check_second();
    EXPECT_EQ(seconds, (rmcs + 9) / 10);

    // gpsd sees the whole sky once every constellation's set has come.
    double most = 0;
    for (const std::string& r : v.reports)
        if (json_text(r, "class") == "SKY") most = std::fmax(most, json_number(r, "nSat"));
    EXPECT_GT(most, 12);
}
