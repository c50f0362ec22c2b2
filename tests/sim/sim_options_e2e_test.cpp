// The simulator's command line: help and version, and a clear message (on
// standard error, nothing on standard output) for a route it cannot use or
// an option it cannot take.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include "sim/sim_support.h"

TEST(SimOptions, HelpAndVersion)
{
    ProgramResult help = run_sim({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the start, so this tests for a prefix without
    // searching the rest of the text.
    EXPECT_EQ(help.out.rfind("usage: rovan-sim [options] ROUTE\n", 0), 0u) << help.out;
    for (const char* option : {"--speed", "--start", "--rate", "--gnss", "--variation", "--log", "--pty", "--time-scale"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    ProgramResult version = run_sim({"--version"});
    EXPECT_EQ(version.status, 0);
    // The whole output is compared, so a change of version number has to be made here too.
    EXPECT_EQ(version.out, "rovan-sim 1.7\n");
}

// Status 2 stands for a command line that is wrong in itself, status 1 for a route or log file
// that can't be used.
TEST(SimOptions, WhatCannotBeUsedIsNamed)
{
    TempDir dir;
    write_route(dir.file("route.way"), {{59, 10, "A"}, {59.1, 10, "B"}});
    // Neither the comment nor the blank line counts as a place, so this file holds one.
    write_file(dir.file("one.way"), "# only one place\n5900.0000 -01000.0000 0.0 A\n\n");
    // Two lines at the same position count as one place, even though their names differ.
    write_file(dir.file("same.way"), "5900.0000 -01000.0000 0.0 A\n5900.0000 -01000.0000 0.0 A again\n");
    // The option cases name this valid route, so that the option is the only thing wrong. In the
    // "no value" case it comes before --speed, because an argument after the option could be taken
    // as its value.
    const std::string route = dir.file("route.way");
    struct Case {
        const char* legend;
        std::vector<std::string> args;
        int status;
        std::string message;   // the first line on standard error
    };
    const Case cases[] = {
        {"no route", {}, 2, "rovan-sim: no route given"},
        {"missing route", {dir.file("none.way")}, 1,
         "rovan-sim: can't read route " + dir.file("none.way") + ": No such file or directory"},
        {"a folder", {dir.path}, 1, "rovan-sim: route " + dir.path + " holds fewer than two places"},
        {"one place", {dir.file("one.way")}, 1, "rovan-sim: route " + dir.file("one.way") + " holds fewer than two places"},
        {"one place twice", {dir.file("same.way")}, 1,
         "rovan-sim: route " + dir.file("same.way") + " holds fewer than two places"},
        {"two routes", {route, route}, 2, "rovan-sim: only one route may be named"},
        {"unknown option", {"--fast", route}, 2, "rovan-sim: unknown option --fast"},
        {"no value", {route, "--speed"}, 2, "rovan-sim: option --speed needs a value"},
        {"speed zero", {"--speed", "0", route}, 2,
         "rovan-sim: --speed needs a speed from 0.1 knots, e.g. 12, 25kmh or 15mph, not 0"},
        {"speed unit", {"--speed", "12furlongs", route}, 2,
         "rovan-sim: --speed needs a speed from 0.1 knots, e.g. 12, 25kmh or 15mph, not 12furlongs"},
        {"start", {"--start", "2026-13-01T00:00:00", route}, 2,
         "rovan-sim: --start needs a UTC time YYYY-MM-DDTHH:MM:SS, not 2026-13-01T00:00:00"},
        {"rate", {"--rate", "20", route}, 2,
         "rovan-sim: --rate needs a whole number of fixes a second from 1 to 10, not 20"},
        {"satellites", {"--satellites", "32", route}, 2, "rovan-sim: --satellites needs a whole number from 24 to 31, not 32"},
        {"variation", {"--variation", "3.1N", route}, 2,
         "rovan-sim: --variation needs wmm, none or degrees such as 3.1W or 2.5E, not 3.1N"},
        {"time scale", {"--time-scale", "0", route}, 2, "rovan-sim: --time-scale needs a factor above 0, not 0"},
        {"two outputs", {"--pty", "--log", dir.file("x.log"), route}, 2, "rovan-sim: --log and --pty cannot be used together"},
        {"endless", {"--repeat", route}, 2, "rovan-sim: --repeat runs for ever: use it with --pty or --time-scale"},
        {"log folder", {"--log", dir.file("no/such/x.log"), route}, 1,
         "rovan-sim: can't create log " + dir.file("no/such/x.log") + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ProgramResult r = run_sim(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        // Only the first line is compared, so a message may be followed by further lines. Without
        // a newline, find gives npos and substr keeps the whole text.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.message);
    }
}

// The speed's unit and a fixed variation reach the sentences.
TEST(SimOptions, SpeedUnitsAndAFixedVariation)
{
    TempDir dir;
    // Both places share a longitude, so the voyage runs due north and the course is 0.0 in every
    // case.
    write_route(dir.file("route.way"), {{59, 10, "A"}, {59.1, 10, "B"}});
    struct Case {
        const char* legend;
        std::vector<std::string> args;
        std::string rmcTail;   // speed, course, date, variation and its letter
    };
    // A knot is 1.852 km/h, so 37.04 km/h is 20.0 knots, and 11.51 mph is about 18.52 km/h, or
    // 10.0 knots. 140326 is the start date as DDMMYY.
    const Case cases[] = {
        {"knots", {"--speed", "12"}, "12.0,0.0,140326,3.1,W,A"},
        {"kmh", {"--speed", "37.04kmh"}, "20.0,0.0,140326,3.1,W,A"},
        {"mph", {"--speed", "11.51mph"}, "10.0,0.0,140326,3.1,W,A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::vector<std::string> args = c.args;
        // The time ends in Z here and has none in the run for east variation below; both forms are
        // accepted.
        args.insert(args.end(), {"--variation", "3.1W", "--start", "2026-03-14T22:30:00Z", dir.file("route.way")});
        ProgramResult r = run_sim(args);
        // This has to stop the test on failure, since the next line takes the first element of the
        // output's lines.
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string first = text_lines(r.out)[0];
        // The speed starts at character 44, because the time, status and position before it have
        // fixed widths: "$GPRMC,223000.00,A,5900.0000,N,01000.0000,E," is 44 long. Cutting at the
        // asterisk drops the checksum.
        EXPECT_EQ(first.substr(44, first.find('*') - 44), c.rmcTail) << first;
    }
    ProgramResult east = run_sim({"--variation", "2.5E", "--start", "2026-03-14T22:30:00", dir.file("route.way")});
    // East variation is subtracted from the true course to give the magnetic one: 0.0 - 2.5 wraps
    // to 357.5. VTG is the second sentence, after RMC.
    EXPECT_NE(text_lines(east.out)[1].find("$GPVTG,0.0,T,357.5,M,"), std::string::npos) << east.out.substr(0, 200);
}

// A route line whose numbers are no place on the earth is refused with its
// file and line before any log is made: a voyage to nan or inf never ends,
// and one to a mistyped latitude writes days of fixes. The places at the
// ends of the range are places.
TEST(SimOptions, ARouteLineThatIsNoPlaceIsRefused)
{
    TempDir dir;
    const std::string start = "# from the harbour\n5900.0000 -01000.0000 0.0 A\n";
    struct Case {
        const char* legend;
        std::string lines;    // after the start's two lines
        std::string reason;   // "" = a voyage
    };
    // Angles are degrees times 100 plus minutes, so 8999 is 89 degrees 99 minutes, or 90.65
    // degrees, and 59100.0 is 591 degrees. 1e39 is above a float's largest value, about 3.4e38,
    // while 1e30 is below it and gets the range message. West is positive, so -5900 17000 is 59 S
    // 170 W, exactly opposite the start at 59 N 10 E. The last case stops at -8959.99 because
    // -9000 would be the antipode of the pole before it.
    const Case cases[] = {
        {"nan", "nan -01000 0 B\n", "line 3: latitude nan is not a number"},
        {"inf", "5900 inf 0 B\n", "line 3: longitude inf is not a number"},
        {"beyond a float", "1e30 -01000 0 B\n", "line 3: latitude 1e30 is beyond 90 degrees (DDMM.MMMM, south negative)"},
        {"no float", "5910 -01000 1e39 B\n", "line 3: altitude 1e39 is not a number"},
        {"altitude nan", "5910 -01000 -nan B\n", "line 3: altitude -nan is not a number"},
        {"typo", "59100.0 -01000 0 B\n", "line 3: latitude 59100.0 is beyond 90 degrees (DDMM.MMMM, south negative)"},
        {"89 degrees 99 minutes", "8999 -01000 0 B\n", "line 3: latitude 8999 is beyond 90 degrees (DDMM.MMMM, south negative)"},
        {"south", "-9000.01 -01000 0 B\n", "line 3: latitude -9000.01 is beyond 90 degrees (DDMM.MMMM, south negative)"},
        {"east", "5900 -18000.5 0 B\n", "line 3: longitude -18000.5 is beyond 180 degrees (DDDMM.MMMM, east negative)"},
        // A line longer than the format's 199 characters is two lines of the
        // format but one of the file.
        {"after a long line", std::string(230, ' ') + "\n\n5900 -01000 0 C\n# x\n5910 nan 0 D\n",
         "line 7: longitude nan is not a number"},
        {"antipode", "-5900 17000 0 B\n",
         "line 3: the place is the antipode of the one before it, where no one great circle leads; put a place between them"},
        {"the pole and the date line", "9000 18000 0 B\n-8959.99 -18000 0 C\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const std::string route = dir.file("route.way"), log = dir.file("voyage.log");
        write_file(route, start + c.lines);
        ProgramRun run;
        run.program = ROVAN_SIM_BINARY;
        // The high speed keeps the accepted voyage short: about 12,660 nautical miles from 59 N
        // over the pole to the far south take some 15 simulated minutes at 50,000 knots.
        run.args = {"--speed", "50000", "--log", log, route};
        // Bounds the run, so that a route accepted by mistake fails the test instead of hanging
        // it.
        run.timeoutSeconds = 10;
        ProgramResult r = run_rovan(run);
        if (c.reason.empty()) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_GT(read_lines(log).size(), 3u);
        } else {
            EXPECT_EQ(r.status, 1);
            // The whole of standard error is compared here, so the reason has to be its only line.
            EXPECT_EQ(r.err, "rovan-sim: route " + route + ", " + c.reason + "\n");
            // access returns 0 only if the file exists, so the route has to be checked before the
            // log is created.
            EXPECT_NE(access(log.c_str(), F_OK), 0) << "a log was made";
        }
        // The cases share one log path, so a log left behind would make a later refusal look as if
        // it had made one. After a refusal there is nothing to remove, and the result is ignored.
        std::remove(log.c_str());
    }
}
