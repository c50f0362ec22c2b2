// The real binary, headless, fed by the voyage simulator: a log it wrote
// plays back through Tracking > Log Playback, and its pseudo-terminal is
// tracked live as a receiver. Every fix summary line shows where the voyage
// is at the time that line shows.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/screen/screen.h"
#include "sim/sim_support.h"
#include "support/scripted_run.h"
#include "support/screen_check.h"

namespace {

// Half a mile north, then half a mile east.
const std::vector<RoutePlace> ROUTE = {
    {59.0, 10.0, "Quay"},
    {59.0 + 0.5 / 60, 10.0, "Buoy"},
    {59.0 + 0.5 / 60, 10.0 + 1.0 / 60, "Pier"},
};
constexpr double KNOTS = 60;
const char* START = "2026-03-14T22:30:00";
constexpr int START_SECOND_OF_DAY = 22 * 3600 + 30 * 60;

struct Summary {
    double latitude = 0, longitude = 0;   // degrees, north and east positive
    int mph = -1;
    int secondOfDay = 0;
};

// "N 59° 00' 30\" | E 010° 01' 00\" |  69 MPH | ... | 22:30:31", as ROVAN
// writes it (UTF-8).
bool parse_summary(const std::string& line, Summary* out)
{
    char ns = 0, ew = 0;
    int latD = 0, latM = 0, latS = 0, lonD = 0, lonM = 0, lonS = 0, h = 0, m = 0, s = 0;
    if (sscanf(line.c_str(), "%c %d\u00B0 %d' %d\" | %c %d\u00B0 %d' %d\" | %d MPH", &ns, &latD, &latM, &latS, &ew, &lonD,
               &lonM, &lonS, &out->mph) != 9)
        return false;
    if (line.size() < 8 || sscanf(line.c_str() + line.size() - 8, "%d:%d:%d", &h, &m, &s) != 3) return false;
    out->latitude = (latD + latM / 60.0 + latS / 3600.0) * (ns == 'S' ? -1 : 1);
    out->longitude = (lonD + lonM / 60.0 + lonS / 3600.0) * (ew == 'W' ? -1 : 1);
    out->secondOfDay = h * 3600 + m * 60 + s;
    return true;
}

// Each line is where the voyage was at its time (the display shows whole
// seconds of arc), at its speed (60 knots are 69 miles an hour); returns how
// many lines there were.
size_t expect_summaries_on_route(const std::string& out, bool repeats)
{
    size_t n = 0;
    const double total = route_seconds(ROUTE, KNOTS);
    for (const std::string& line : text_lines(out)) {
        if (line.empty()) continue;
        SCOPED_TRACE(line);
        Summary s;
        EXPECT_TRUE(parse_summary(line, &s));
        double t = s.secondOfDay - START_SECOND_OF_DAY;
        if (repeats) t = std::fmod(t, total);
        RouteFix want = route_fix(ROUTE, KNOTS, t);
        EXPECT_NEAR(s.latitude, want.latitude, 1.0 / 3600);
        EXPECT_NEAR(s.longitude, want.longitude, 1.0 / 3600);
        EXPECT_EQ(s.mph, want.arrived ? 0 : 69);
        ++n;
    }
    return n;
}

}  // namespace

TEST(SimRovanE2E, ALogOfTheVoyagePlaysBack)
{
    TempDir dir;
    write_route(dir.file("route.way"), ROUTE);
    const std::string log = dir.file("voyage.log");
    ProgramResult sim = run_sim({"--start", START, "--speed", "60", "--log", log, dir.file("route.way")});
    ASSERT_EQ(sim.status, 0) << sim.err;
    EXPECT_EQ(sim.out, "");

    // The form of ROVAN's own recording: position sentences, no checksums.
    std::vector<std::string> lines = read_lines(log);
    const size_t moments = static_cast<size_t>(std::floor(route_seconds(ROUTE, KNOTS))) + 2;
    ASSERT_EQ(lines.size(), 3 * moments);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find('*'), std::string::npos) << line;
        const std::string tag = line.substr(0, 6);
        EXPECT_TRUE(tag == "$GPRMC" || tag == "$GPVTG" || tag == "$GPGGA") << line;
    }

    // Tracking > Enable Log Playback, Start; the end of the log stops it.
    ProgramRun run = headless_run(dir, "[misc]\nTimeScale=1000\n[files]\nLog=" + log + "\n",
                                  "Alt+F10\nt\np\nF9\nwait-until:stopped\nAlt+F10\nq\n",
                                  {"--print-summary"});
    ProgramResult played = run_rovan(run);
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(expect_summaries_on_route(played.out, false), lines.size());
    // At rest on the last waypoint, heading east.
    const std::vector<std::string> shown = text_lines(played.out);
    ASSERT_GE(shown.size(), 2u);
    const std::string last = shown[shown.size() - 2];
    EXPECT_EQ(last.rfind("N 59\u00B0 00' 30\" | E 010\u00B0 01' 00\" |   0 MPH |", 0), 0u) << last;
}

namespace {

struct Simulator {
    pid_t pid = -1;
    int err = -1;
    std::string device;
};

// Starts the simulator on a pseudo-terminal and reads the name it gives.
Simulator start_on_pty(const std::vector<std::string>& args)
{
    Simulator sim;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return sim;
    sim.pid = fork();
    if (sim.pid == 0) {
        dup2(pipeFds[1], 2);
        std::vector<char*> argv = {const_cast<char*>(ROVAN_SIM_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(ROVAN_SIM_BINARY, argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    sim.err = pipeFds[0];
    std::string text;
    const std::string lead = "rovan-sim: receiver on ";
    while (text.find('\n') == std::string::npos) {
        pollfd p{sim.err, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) break;
        char c[256];
        ssize_t n = read(sim.err, c, sizeof c);
        if (n <= 0) break;
        text.append(c, static_cast<size_t>(n));
    }
    if (text.rfind(lead, 0) == 0) sim.device = text.substr(lead.size(), text.find('\n') - lead.size());
    return sim;
}

void stop(Simulator* sim)
{
    if (sim->pid > 0) {
        kill(sim->pid, SIGTERM);
        waitpid(sim->pid, nullptr, 0);
    }
    if (sim->err >= 0) close(sim->err);
}

}  // namespace

// The receiver on the pseudo-terminal, ten times faster than real time,
// sailing the route again and again: ROVAN tracks it as it would a GPS on USB.
TEST(SimRovanE2E, ThePseudoTerminalIsTrackedLive)
{
    TempDir dir;
    write_route(dir.file("route.way"), ROUTE);
    Simulator sim = start_on_pty({"--pty", "--repeat", "--time-scale", "10", "--start", START, "--speed", "60",
                                  dir.file("route.way")});
    ASSERT_EQ(sim.device.rfind("/dev/pts/", 0), 0u) << sim.device;

    // A second of real time: the simulator's pace is what is counted.
    ProgramRun run = headless_run(dir, "[comm]\nCom1Device=" + sim.device + "\n",
                                  "F9\nwait:1\nF9\nAlt+F10\nq\n",
                                  {"--print-summary"});
    ProgramResult live = run_rovan(run);
    stop(&sim);
    ASSERT_EQ(live.status, 0) << live.err;
    // Ten moments a second of real time, three sentences with a position each.
    EXPECT_GE(expect_summaries_on_route(live.out, true), 10u);
}

namespace {
// The two-digit number a crowded channel shows over its bar, in either colour.
bool shows_two_digits(const Picture& shot, int x, int y)
{
    for (int n = 0; n < 100; ++n) {
        char text[4];
        snprintf(text, sizeof text, "%02d", n);
        for (int color : {COLOR_BLACK, COLOR_WHITE})
            if (text_difference(shot, x, y, FONT_SMALL, color, text) == 0) return true;
    }
    return false;
}
}  // namespace

// A modern receiver's sky of four constellations, live from the
// pseudo-terminal: every one of the twelve channels shows one satellite in
// two cells (its number, then its constellation or GPS's status letters),
// with blank columns between one channel and the next.
TEST(SimRovanE2E, AModernReceiversSkyFillsTheChannelsApart)
{
    TempDir dir;
    write_route(dir.file("route.way"), ROUTE);
    Simulator sim = start_on_pty({"--pty", "--gnss", "--repeat", "--time-scale", "10", "--start", START, "--speed", "60",
                                  dir.file("route.way")});
    ASSERT_EQ(sim.device.rfind("/dev/pts/", 0), 0u) << sim.device;
    const std::string shotPath = dir.file("sky.png");
    // Two hundred lines are several whole skies.
    ProgramRun run = headless_run(dir, "[comm]\nCom1Device=" + sim.device + "\n",
                                  "F4\nF9\nwait-until:lines=200\nscreenshot:" + shotPath + "\nF9\nAlt+F10\nq\n");
    ProgramResult live = run_rovan(run);
    stop(&sim);
    ASSERT_EQ(live.status, 0) << live.err;
    const Picture shot = read_png(shotPath);
    ASSERT_EQ(shot.width, SCREEN_WIDTH);

    int constellations = 0;
    for (int c = 0; c < 12; ++c) {
        SCOPED_TRACE("channel " + std::to_string(c + 1));
        const int x = 330 + 24 * c;
        EXPECT_TRUE(shows_two_digits(shot, x, 119));
        bool letter = false;
        for (const char* lower : {"R ", "E ", "C "})
            for (int color : {COLOR_BLACK, COLOR_WHITE}) letter = letter || text_difference(shot, x, 129, FONT_SMALL, color, lower) == 0;
        const bool gps = text_difference(shot, x, 129, FONT_SMALL, COLOR_BLACK, "  ") == 0;
        EXPECT_TRUE(letter || gps);
        constellations += letter;
        for (int y : {119, 129})
            for (int dy = 0; dy < 8; ++dy)
                for (int dx = 16; dx < 24; ++dx) ASSERT_EQ(shot.at(x + dx, y + dy), 0) << "between cells at " << x + dx << "," << y + dy;
    }
    EXPECT_GT(constellations, 0);   // not GPS alone
}
