// rovan-gpx through the real binary: ROVAN's files to GPX and back, GPSBabel
// reading what it writes and writing what it reads, malformed GPX, appends.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/screen/cp437.h"
#include "support/small_disk.h"
#include "support/tool_run.h"

namespace {

ProgramResult gpx_tool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {ROVAN_GPX_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv);
}

// GPSBabel's reading of a GPX file as unicsv rows, by column name.
std::vector<std::map<std::string, std::string>> gpsbabel_rows(const std::string& gpx, const char* kind)
{
    ProgramResult r = run_program({"gpsbabel", kind, "-i", "gpx", "-f", gpx, "-o", "unicsv", "-F", "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "GPSBabel read the file without a complaint";
    std::vector<std::vector<std::string>> table;
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false;
    for (char c : r.out) {
        if (quoted) {
            if (c == '"') quoted = false;
            else cell += c;
        } else if (c == '"') quoted = true;
        else if (c == ',') row.push_back(std::exchange(cell, ""));
        else if (c == '\n') {
            row.push_back(std::exchange(cell, ""));
            table.push_back(std::exchange(row, {}));
        } else if (c != '\r') cell += c;
    }
    std::vector<std::map<std::string, std::string>> rows;
    for (size_t i = 1; i < table.size(); ++i) {
        std::map<std::string, std::string> named;
        for (size_t k = 0; k < table[0].size() && k < table[i].size(); ++k) named[table[0][k]] = table[i][k];
        rows.push_back(named);
    }
    return rows;
}

// rovan-gpx started with its standard error in a file, not waited for.
pid_t start_gpx_tool(const std::vector<std::string>& args, const std::string& errFile)
{
    pid_t pid = fork();
    if (pid == 0) {
        int e = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int devnull = open("/dev/null", O_RDWR);
        if (e < 0 || devnull < 0) _exit(126);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(e, 2);
        std::vector<char*> argv{const_cast<char*>(ROVAN_GPX_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

struct BoundedRun {
    int status = -1;       // exit status; -1 when it had to be stopped
    double seconds = 0;
    long maxKilobytes = 0;
    std::string err;
};

// Runs rovan-gpx for at most `limit` seconds (then kills it), with the time
// it took and the most memory it held.
BoundedRun run_bounded(const std::vector<std::string>& args, const std::string& errFile, double limit)
{
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = start_gpx_tool(args, errFile);
    BoundedRun r;
    int status = 0;
    struct rusage usage {};
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > limit) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            break;
        }
        usleep(2000);
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.maxKilobytes = usage.ru_maxrss;
    r.err = read_file(errFile);
    return r;
}

std::string trim_end(std::string s)
{
    s.erase(s.find_last_not_of(" \t") + 1);
    return s;
}

// Degrees of a DDDMM.MMMM number, the test's own reading.
double degrees(double dddmm)
{
    double d = std::trunc(dddmm / 100);
    return d + (dddmm - d * 100) / 60;
}

struct Place {
    double latitude, longitude, altitude;   // as the file writes them: DDDMM.MMMM, west positive
    std::string nameAndTags, name;          // the file's name part; the name alone, code page 437
};

const Place PLACES[] = {
    {-3330.5, -15112.25, 10.0, "@park @free Harbour Bridge", "Harbour Bridge"},
    {4530.1234, 12300, 0, "Lake  Camp ", "Lake  Camp "},
    {5130, 7.5, -3.5, "Caf\x82 M\x81ller \xF8", "Caf\x82 M\x81ller \xF8"},
    {0, -0.0001, 1234.5, "@fuel Equator\tStop", "Equator\tStop"},
    {-9000, 18000, 0, "South Pole", "South Pole"},
};

std::string place_line(const Place& p)
{
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%.4f %.4f %.1f ", p.latitude, p.longitude, p.altitude);
    return numbers + p.nameAndTags;
}

}  // namespace

// Waypoints and a route go out and come back as the same lines, and
// GPSBabel reads the same points, names and altitudes from the GPX.
TEST(GpxTool, RoundTripKeepsPositionsNamesAltitudesAndTags)
{
    TempDir dir;
    std::string file = "# my places\n", expected;
    for (const Place& p : PLACES) {
        file += place_line(p) + "\n";
        expected += place_line(p) + "\n";
        if (&p == &PLACES[2]) file += "\n   \n";   // blank lines are no places
    }
    write_file(dir.file("user.way"), file);
    write_file(dir.file("list.way"), expected);

    struct Trip {
        const char* legend;
        const char *out, *in, *babelKind;
    } trips[] = {
        {"waypoints as wpt", "export", "import", "-w"},
        {"a waypoint list as rte", "export-route", "import-route", "-r"},
    };
    for (const Trip& t : trips) {
        SCOPED_TRACE(t.legend);
        std::string from = dir.file(t.out[6] ? "list.way" : "user.way");
        std::string gpx = dir.file(std::string(t.out) + ".gpx"), back = dir.file(std::string(t.out) + ".way");
        ProgramResult out = gpx_tool({t.out, from, gpx});
        ASSERT_EQ(out.status, 0) << out.err;
        EXPECT_EQ(out.err, "rovan-gpx: 5 points from " + from + " to " + gpx + "\n");
        ProgramResult in = gpx_tool({t.in, gpx, back});
        ASSERT_EQ(in.status, 0) << in.err;
        EXPECT_EQ(read_file(back), expected);

        auto rows = gpsbabel_rows(gpx, t.babelKind);
        ASSERT_EQ(rows.size(), std::size(PLACES));
        for (size_t i = 0; i < rows.size(); ++i) {
            const Place& p = PLACES[i];
            SCOPED_TRACE(p.name);
            // GPSBabel prints six decimals of a degree.
            EXPECT_NEAR(std::stod(rows[i]["Latitude"]), degrees(p.latitude), 1e-6);
            EXPECT_NEAR(std::stod(rows[i]["Longitude"]), -degrees(p.longitude), 1e-6);
            EXPECT_NEAR(std::stod(rows[i]["Altitude"]), p.altitude, 1e-9);
            EXPECT_EQ(rows[i]["Name"], trim_end(cp437_to_utf8(p.name)));
        }
    }
}

// A log as the recording writes it becomes one track with a time for every
// moment and the elevation GGA gave it.
TEST(GpxTool, RecordedLogBecomesATrackWithTimesAndElevations)
{
    TempDir dir;
    write_file(dir.file("rovan.log"),
               "$GPGGA,235948,3330.5000,S,15112.2500,E,1,08,0.9,45.5,M,46.9,M,,\n"
               "$GPRMC,235958,A,3330.5500,S,15112.2600,E,0.0,0.0,311223,12.5,E\n"
               "$GPGGA,235958,3330.5500,S,15112.2600,E,1,08,0.9,45.7,M,46.9,M,,\n"
               "$GPRMC,235959,V,,,,,,,311223,,\n"
               "$GPGSA,A,3,04,05,,,,,,,,,,,2.5,1.3,2.1\n"
               "$GNGGA,000008,3330.6000,S,15112.3000,E,1,08,0.9,46.0,M,46.9,M,,\n"
               "$GPGLL,3330.7000,S,15112.3500,E,000018,A\n"
               ">RPV15714+3739438-1220384601512012<\n");
    const std::string gpx = dir.file("track.gpx");
    ProgramResult r = gpx_tool({"export-track", dir.file("rovan.log"), gpx});
    ASSERT_EQ(r.status, 0) << r.err;

    struct Point {
        double latitude, longitude;
        const char *altitude, *date, *time;
    } expected[] = {
        {-33.508333, 151.204167, "45.5", "2023/12/31", "23:59:48"},   // before the first RMC: its date
        {-33.509167, 151.204333, "45.7", "2023/12/31", "23:59:58"},   // RMC and GGA of one moment
        {-33.510000, 151.205000, "46.0", "2024/01/01", "00:00:08"},   // past midnight
        {-33.511667, 151.205833, "", "2024/01/01", "00:00:18"},       // GLL: no elevation
        {37.39438, -122.03846, "", "2024/01/01", "04:21:54"},         // TAIP: time of day only
    };
    auto rows = gpsbabel_rows(gpx, "-t");
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].time);
        // The program holds a fix as float minutes: a thousandth of a minute
        // at 150 degrees.
        EXPECT_NEAR(std::stod(rows[i]["Latitude"]), expected[i].latitude, 2e-5);
        EXPECT_NEAR(std::stod(rows[i]["Longitude"]), expected[i].longitude, 2e-5);
        EXPECT_EQ(rows[i]["Date"], expected[i].date);
        EXPECT_EQ(rows[i]["Time"], expected[i].time);
        if (*expected[i].altitude) EXPECT_NEAR(std::stod(rows[i]["Altitude"]), std::stod(expected[i].altitude), 1e-4);
        else EXPECT_EQ(rows[i].count("Altitude") ? rows[i]["Altitude"] : "", "");
    }
}

// A log that keeps checksums (the raw output log, a receiver's capture) is
// read as playback reads it: a line of a wrong checksum is passed over and
// counted, the checksum is cut off before decoding (so an RMC of before
// NMEA 2.3, of no mode field, dates its moment), and a log of five fixes a
// second gives five points a second, each at its millisecond (GLL's and
// TAIP's too).
TEST(GpxTool, ExportTrackChecksChecksumsAndKeepsEveryFix)
{
    auto sentence = [](const std::string& body) {
        unsigned sum = 0;
        for (char c : body) sum ^= static_cast<unsigned char>(c);
        char tail[8];
        std::snprintf(tail, sizeof tail, "*%02X", sum);
        return "$" + body + tail;
    };
    auto gga = [](const char* time, const char* longitude) {
        return std::string("GPGGA,") + time + ",4500.0000,N," + longitude + ",E,1,08,0.9,45.5,M,46.9,M,,";
    };
    TempDir dir;
    const std::string log = dir.file("raw.log"), gpx = dir.file("track.gpx");
    std::string wrong = sentence(gga("120001.000", "00100.0600"));
    // A digit garbled on the way: 00100 read as 00200, some 80 km east.
    wrong.replace(wrong.find("00100.0600"), 5, "00200");
    write_file(log, sentence("GPRMC,120000.000,A,4500.0000,N,00100.0000,E,0.0,,010624,,") + "\r\n" +
                        sentence(gga("120000.000", "00100.0000")) + "\r\n" +
                        sentence(gga("120000.200", "00100.0100")) + "\r\n" +
                        "  " + sentence(gga("120000.400", "00100.0200")) + "\r\n" +
                        "$" + sentence(gga("120000.600", "00100.0300")) + "\r\n" +
                        sentence(gga("120000.800", "00100.0400")) + "\r\n" +
                        wrong + "\r\n" +
                        sentence("GPGLL,4500.0000,N,00100.0500,E,120001.2,A") + "\r\n" +
                        // The recording's own lines carry no checksum.
                        gga("120002", "00100.0600").insert(0, "$") + "\n" +
                        // TAIP's >RLN has its milliseconds after the seconds of the day.
                        ">RLN43202250+450000000+0010011667-000012500155+0000120500012345678912<\n");
    ProgramResult r = gpx_tool({"export-track", log, gpx});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "rovan-gpx: 8 points from " + log + " to " + gpx + "\nrovan-gpx: 1 passed over, the first at " +
                         log + ":7: a sentence whose checksum is wrong\n");
    const std::string out = read_file(gpx);
    std::vector<std::string> times;
    std::vector<double> longitudes;
    for (size_t at = 0; (at = out.find("<time>", at)) != std::string::npos; ++at)
        times.push_back(out.substr(at + 6, out.find('<', at + 6) - at - 6));
    for (size_t at = 0; (at = out.find(" lon=\"", at)) != std::string::npos; ++at)
        longitudes.push_back(std::stod(out.substr(at + 6)));
    const std::vector<std::string> expectedTimes = {
        "2024-06-01T12:00:00Z",     "2024-06-01T12:00:00.200Z", "2024-06-01T12:00:00.400Z",
        "2024-06-01T12:00:00.600Z", "2024-06-01T12:00:00.800Z", "2024-06-01T12:00:01.200Z",
        "2024-06-01T12:00:02Z",     "2024-06-01T12:00:02.250Z"};
    EXPECT_EQ(times, expectedTimes);
    // A hundredth of a minute east each fix; the garbled line's 80 km is not among them.
    ASSERT_EQ(longitudes.size(), 8u);
    for (size_t i = 0; i < longitudes.size(); ++i) EXPECT_NEAR(longitudes[i], 1 + 0.01 * double(i) / 60, 2e-6) << i;
}

// Receivers' own captures: pre-2.3 RMC dates the track, GGA lines of a
// wrong checksum are passed over, a fix within its second keeps its
// milliseconds.
TEST(GpxTool, ExportTrackOfReceiverCaptures)
{
    TempDir dir;
    const struct {
        const char* capture;
        int points;
        const char* firstTime;
        const char* passedOver;   // "" = none
    } cases[] = {
        {"tomtom-mkII", 4, "2010-06-20T17:57:36Z", ""},
        {"firefly-II", 23, "2010-07-08T00:59:47Z", "23 passed over, the first at LOG:6: a sentence whose checksum is wrong"},
        {"haicom-305N", 68, "2007-04-08T09:53:04.802Z", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capture);
        const std::string log = std::string(ROVAN_SOURCE_DIR "/tests/data/nmea-real/") + c.capture + ".log";
        const std::string gpx = dir.file(std::string(c.capture) + ".gpx");
        ProgramResult r = gpx_tool({"export-track", log, gpx});
        std::string expected = "rovan-gpx: " + std::to_string(c.points) + " points from " + log + " to " + gpx + "\n";
        if (*c.passedOver) {
            std::string passed = c.passedOver;
            passed.replace(passed.find("LOG"), 3, log);
            expected += "rovan-gpx: " + passed + "\n";
        }
        EXPECT_EQ(r.status, *c.passedOver ? 3 : 0);
        EXPECT_EQ(r.err, expected);
        const std::string out = read_file(gpx);
        int points = 0, timed = 0;
        for (size_t at = 0; (at = out.find("<trkpt ", at)) != std::string::npos; ++at) ++points;
        for (size_t at = 0; (at = out.find("<time>", at)) != std::string::npos; ++at) ++timed;
        EXPECT_EQ(points, c.points);
        EXPECT_EQ(timed, c.points) << "every point dated";
        EXPECT_NE(out.find(std::string("<time>") + c.firstTime + "</time>"), std::string::npos) << out.substr(0, 600);
    }
}

// A GPX of tracks only (a fitness export) imports as a waypoint list: its
// first track, or the one named, its segments' points in order; --track
// takes a track where the file has routes too; a route wins over a track.
TEST(GpxTool, ImportRouteTakesATrack)
{
    TempDir dir;
    const std::string head = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\">\n";
    const std::string ride =
        "<trk><name>Ride</name><trkseg><trkpt lat=\"45.5\" lon=\"7.25\"><ele>250</ele>"
        "<time>2024-06-01T10:00:00Z</time></trkpt><trkpt lat=\"45.6\" lon=\"7.3\"/></trkseg>"
        "<trkseg><trkpt lat=\"45.7\" lon=\"7.35\"><name>Top</name></trkpt></trkseg></trk>\n";
    const std::string walk = "<trk><name>Walk</name><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk>\n";
    const std::string route = "<rte><name>Plan</name><rtept lat=\"3\" lon=\"4\"><name>P</name></rtept></rte>\n";
    const std::string rideLines = "4530.0000 -715.0000 250.0 \n4536.0000 -718.0000 0.0 \n4542.0000 -721.0000 0.0 Top\n";
    const std::string walkLines = "100.0000 -200.0000 0.0 \n";
    const std::string routeLines = "300.0000 -400.0000 0.0 P\n";
    struct Case {
        const char* legend;
        std::string gpx;
        std::vector<std::string> options;
        int status;
        std::string lines;   // or the message after "rovan-gpx: PATH"
    } cases[] = {
        {"tracks only: the first", head + ride + walk + "</gpx>\n", {}, 0, rideLines},
        {"tracks only: the one named", head + ride + walk + "</gpx>\n", {"--route", "Walk"}, 0, walkLines},
        {"a route and a track", head + route + ride + "</gpx>\n", {}, 0, routeLines},
        {"a route after a track", head + ride + route + "</gpx>\n", {}, 0, routeLines},
        {"--track", head + route + ride + "</gpx>\n", {"--track"}, 0, rideLines},
        {"--track named", head + route + ride + walk + "</gpx>\n", {"--track", "--route", "Walk"}, 0, walkLines},
        {"no route or track", head + "<wpt lat=\"1\" lon=\"2\"/></gpx>\n", {}, 1, ": holds no route (rte) or track (trk)"},
        {"--track, none", head + route + "</gpx>\n", {"--track"}, 1, ": holds no track (trk)"},
        {"no track named so", head + ride + "</gpx>\n", {"--route", "Swim"}, 1, ": holds no route or track named Swim"},
        {"an empty track", head + "<trk><name>E</name><trkseg/></trk></gpx>\n", {}, 1,
         ": the track E has no points (trkpt)"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const std::string gpx = dir.file("in.gpx"), list = dir.file(std::to_string(n++) + ".way");
        write_file(gpx, c.gpx);
        std::vector<std::string> args = {"import-route"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {gpx, list});
        ProgramResult r = gpx_tool(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 0) EXPECT_EQ(read_file(list), c.lines);
        else {
            EXPECT_EQ(r.err, "rovan-gpx: " + gpx + c.lines + "\n");
            EXPECT_FALSE(std::ifstream(list).good());
        }
    }
}

// GPX 1.0 and 1.1 as GPSBabel writes them import, names in code page 437.
TEST(GpxTool, GpxWrittenByGpsbabelImports)
{
    TempDir dir;
    write_file(dir.file("in.csv"), "Name,Latitude,Longitude,Altitude\n"
                                   "\"Z\xC3\xBCrich HB\",47.378177,8.540192,408\n"
                                   "\"\xC5\x81\xC3\xB3\x64\xC5\xBA\",50.061389,19.938333,219.5\n"
                                   "\"Tokyo \xE6\x9D\xB1\xE4\xBA\xAC\",35.681236,139.767125,3\n");
    const std::string expected = "4722.6906 -832.4115 408.0 Z\x81rich HB\n"
                                 "5003.6833 -1956.3000 219.5 ?\xA2\x64?\n"
                                 "3540.8742 -13946.0275 3.0 Tokyo ??\n";
    struct Case {
        const char* legend;
        std::vector<std::string> babel;
        const char* command;
    } cases[] = {
        {"GPX 1.0 waypoints", {"-o", "gpx"}, "import"},
        {"GPX 1.1 waypoints", {"-o", "gpx,gpxver=1.1"}, "import"},
        {"GPX 1.1 route", {"-x", "transform,rte=wpt,del", "-o", "gpx,gpxver=1.1"}, "import-route"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::string gpx = dir.file("babel" + std::to_string(n) + ".gpx"), way = dir.file(std::to_string(n++) + ".way");
        std::vector<std::string> babel = {"gpsbabel", "-i", "unicsv", "-f", dir.file("in.csv")};
        babel.insert(babel.end(), c.babel.begin(), c.babel.end());
        babel.insert(babel.end(), {"-F", gpx});
        ProgramResult made = run_program(babel);
        ASSERT_EQ(made.status, 0) << made.err;
        ProgramResult r = gpx_tool({c.command, gpx, way});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(way), expected);
    }
}

// A GPX file that is not well-formed, not GPX, or has a point without a
// usable position says where, and the waypoint file keeps what it held.
TEST(GpxTool, MalformedGpxSaysWhereAndChangesNothing)
{
    TempDir dir;
    const std::string head = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\">\n";
    struct Case {
        const char* legend;
        std::string gpx;
        std::string error;   // after "rovan-gpx: PATH"
    } cases[] = {
        {"unclosed element", head + "<wpt lat=\"1\" lon=\"2\">\n<name>A</name>\n</gpx>\n",
         ":5: not well-formed XML: start-end tags mismatch"},
        {"cut short", head + "<wpt lat=\"1\" lon=\"2\">\n<name>A</na", ":4: not well-formed XML: start-end tags mismatch"},
        {"attribute without quotes", head + "\n<wpt lat=1 lon=\"2\"/>\n</gpx>\n",
         ":4: not well-formed XML: error parsing element attribute"},
        {"not GPX", "<?xml version=\"1.0\"?>\n\n<kml><wpt lat=\"1\" lon=\"2\"/></kml>\n",
         ":3: not a GPX file (its document element is <kml>)"},
        {"a NUL byte", head + "<wpt lat=\"1\" lon=\"2\"><name>A" + std::string(1, '\0') + "B</name></wpt>\n</gpx>\n",
         ":3: not well-formed XML: start-end tags mismatch"},
        {"no waypoints", head + "<trk><trkseg/></trk>\n</gpx>\n", ": holds no waypoints (wpt)"},
        {"no waypoint that is a place", head + "<wpt lat=\"1\" lon=\"2\">\n\n<ele>high</ele></wpt>\n</gpx>\n",
         ": holds no waypoints (wpt); 1 passed over, the first at " + dir.file("bad.gpx") +
             ":5: <wpt> has <ele>high</ele>, not a decimal number"},
    };
    // The last line has no line end: it must not be touched either.
    const std::string held = "-3330.5000 -15112.2500 10.0 Harbour Bridge\n1 2 3 Old";
    const std::string way = dir.file("user.way");
    write_file(way, held);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const std::string gpx = dir.file("bad.gpx");
        write_file(gpx, c.gpx);
        ProgramResult r = gpx_tool({"import", gpx, way});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "rovan-gpx: " + gpx + c.error + "\n");
        EXPECT_EQ(read_file(way), held);
    }
}

// An import appends after what the file holds, also after a last line
// without its line end and after CRLF lines, and the program reads old and
// new lines alike.
TEST(GpxTool, ImportAppendsAndKeepsWhatTheFileHolds)
{
    TempDir dir;
    const std::string gpx = dir.file("in.gpx");
    write_file(gpx, "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                    "<wpt lat=\"-33.5\" lon=\"151.25\"><ele>12</ele><name>  @@New\nOne</name><type>fuel</type></wpt>\n"
                    "</gpx>\n");
    const std::string added = "-3330.0000 -15115.0000 12.0 @fuel New One\n";
    struct Case {
        const char* legend;
        std::string held, after;
    } cases[] = {
        {"ended", "1 2 3 Old\n", "1 2 3 Old\n" + added},
        {"last line without its line end", "1 2 3 Old", "1 2 3 Old\n" + added},
        {"CRLF", "1 2 3 Old\r\n", "1 2 3 Old\r\n" + added},
        {"missing", "", added},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const std::string way = dir.file(std::to_string(n++) + ".way");
        if (!c.held.empty()) write_file(way, c.held);
        ProgramResult r = gpx_tool({"import", gpx, way});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(way), c.after);
    }

    // On a full disk the file keeps what it held, and nothing is left beside it.
    SmallDisk disk(dir.file("disk"));
    if (!disk.mounted) GTEST_SKIP() << "no file system can be mounted here";
    const std::string way = disk.folder + "/user.way";
    write_file(way, "1 2 3 Old");
    disk.fill();
    ProgramResult full = gpx_tool({"import", gpx, way});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "rovan-gpx: " + way + ": No space left on device\n");
    EXPECT_EQ(read_file(way), "1 2 3 Old");
    DIR* d = opendir(disk.folder.c_str());
    int others = 0;
    while (dirent* e = readdir(d)) others += std::string(e->d_name).find("user.way") != std::string::npos;
    closedir(d);
    EXPECT_EQ(others, 1);
}

// Wrong command lines and unreadable files end with a message.
TEST(GpxTool, CommandLineAndFileErrors)
{
    TempDir dir;
    struct Case {
        const char* legend;
        std::vector<std::string> args;
        int status;
        std::string errStart;
    } cases[] = {
        {"no arguments", {}, 2, "rovan-gpx: a command, a file to read and a file to write are needed\nusage:"},
        {"unknown command", {"convert", "a", "b"}, 2, "rovan-gpx: unknown command convert\nusage:"},
        {"unknown option", {"--fast", "export", "a", "b"}, 2, "rovan-gpx: unknown option --fast\nusage:"},
        {"--route without import-route", {"--route", "x", "export", "a", "b"}, 2,
         "rovan-gpx: --route goes with import-route only"},
        {"--track without import-route", {"export", "--track", "a", "b"}, 2,
         "rovan-gpx: --track goes with import-route only"},
        {"missing waypoint file", {"export", dir.file("none.way"), dir.file("o.gpx")}, 1,
         "rovan-gpx: " + dir.file("none.way") + ": No such file or directory"},
        {"missing log", {"export-track", dir.file("none.log"), dir.file("o.gpx")}, 1,
         "rovan-gpx: " + dir.file("none.log") + ": No such file or directory"},
        {"route not there", {"import-route", "--route", "Day 9", ROVAN_SOURCE_DIR "/tests/tools/data/two_routes.gpx", dir.file("l.way")}, 1,
         "rovan-gpx: " ROVAN_SOURCE_DIR "/tests/tools/data/two_routes.gpx: holds no route named Day 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ProgramResult r = gpx_tool(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart) << r.err;
    }
    EXPECT_FALSE(std::ifstream(dir.file("o.gpx")).good()) << "nothing written after a failure";

    // --route picks a route by its name; the first is the default.
    ASSERT_EQ(gpx_tool({"import-route", "--route", "Day 2", ROVAN_SOURCE_DIR "/tests/tools/data/two_routes.gpx", dir.file("2.way")}).status, 0);
    EXPECT_EQ(read_file(dir.file("2.way")), "4600.0000 -700.0000 0.0 Two A\n4601.0000 -701.0000 0.0 Two B\n");
    ASSERT_EQ(gpx_tool({"import-route", ROVAN_SOURCE_DIR "/tests/tools/data/two_routes.gpx", dir.file("1.way")}).status, 0);
    EXPECT_EQ(read_file(dir.file("1.way")), "4500.0000 -600.0000 0.0 One\n");
}

// A GPX point whose position or elevation is not a decimal number the
// schema allows, or out of range, is passed over and counted: the others go
// in, the message names the first passed over, the status says some were.
TEST(GpxTool, ImportPassesOverPointsThatAreNoPlace)
{
    TempDir dir;
    const std::string head = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\">\n"
                             "<wpt lat=\"1\" lon=\"2\"><name>Good</name></wpt>\n";
    const std::string good = "100.0000 -200.0000 0.0 Good\n";
    struct Case {
        const char* legend;
        std::string point;    // on line 4
        std::string reason;   // after "PATH:4: "
    } cases[] = {
        {"hexadecimal latitude", "<wpt lat=\"0x10\" lon=\"2\"/>", "<wpt> has lat=\"0x10\", not a decimal number from -90 to 90"},
        {"exponent", "<wpt lat=\"1e1\" lon=\"2\"/>", "<wpt> has lat=\"1e1\", not a decimal number from -90 to 90"},
        {"NaN", "<wpt lat=\"nan\" lon=\"2\"/>", "<wpt> has lat=\"nan\", not a decimal number from -90 to 90"},
        {"infinite longitude", "<wpt lat=\"1\" lon=\"-inf\"/>", "<wpt> has lon=\"-inf\", not a decimal number from -180 to 180"},
        {"junk after the number", "<wpt lat=\"1\" lon=\"2 E\"/>", "<wpt> has lon=\"2 E\", not a decimal number from -180 to 180"},
        {"latitude out of range", "<wpt lat=\"90.0000001\" lon=\"2\"/>",
         "<wpt> has lat=\"90.0000001\", not a decimal number from -90 to 90"},
        {"longitude out of range", "<wpt lat=\"1\" lon=\"-1000.666665\"/>",
         "<wpt> has lon=\"-1000.666665\", not a decimal number from -180 to 180"},
        {"latitude missing", "<wpt lon=\"2\"/>", "<wpt> has no lat"},
        {"elevation with an exponent", "<wpt lat=\"1\" lon=\"2\"><ele>1e300</ele><name>X</name></wpt>",
         "<wpt> has <ele>1e300</ele>, not a decimal number"},
        {"elevation beyond a float", "<wpt lat=\"1\" lon=\"2\"><ele>1" + std::string(300, '0') + "</ele></wpt>",
         "<wpt> has <ele>1" + std::string(39, '0') + "...</ele>, more metres than an elevation holds"},
        {"elevation not a number", "<wpt lat=\"1\" lon=\"2\"><ele>high</ele></wpt>", "<wpt> has <ele>high</ele>, not a decimal number"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const std::string gpx = dir.file(std::to_string(n) + ".gpx"), way = dir.file(std::to_string(n++) + ".way");
        write_file(gpx, head + c.point + "\n<wpt lat=\"1\" lon=\"2\"><name>Good</name></wpt>\n</gpx>\n");
        ProgramResult r = gpx_tool({"import", gpx, way});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, "rovan-gpx: 2 points from " + gpx + " to " + way + "\nrovan-gpx: 1 passed over, the first at " +
                             gpx + ":4: " + c.reason + "\n");
        EXPECT_EQ(read_file(way), good + good);
    }
    // A route's points are read alike.
    const std::string gpx = dir.file("route.gpx"), list = dir.file("list.way");
    write_file(gpx, "<gpx>\n<rte><rtept lat=\"1\" lon=\"2\"/>\n<rtept lat=\"0x1\" lon=\"2\"/>\n<rtept lat=\"1\" lon=\"inf\"/></rte></gpx>");
    ProgramResult r = gpx_tool({"import-route", gpx, list});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "rovan-gpx: 1 point from " + gpx + " to " + list + "\nrovan-gpx: 2 passed over, the first at " + gpx +
                         ":3: <rtept> has lat=\"0x1\", not a decimal number from -90 to 90\n");
    EXPECT_EQ(read_file(list), "100.0000 -200.0000 0.0 \n");
}

// Texts that would cut or break a line, or push the name off it, do not:
// every line imported is one whole line of at most 199 characters with its name.
TEST(GpxTool, ImportKeepsEveryPointOneWholeLine)
{
    TempDir dir;
    std::string manyWords, manyElements;
    for (int i = 0; i < 100000; ++i) {
        manyWords += "t" + std::to_string(i % 10) + " ";
        manyElements += "<type>t" + std::to_string(i % 10) + "</type>";
    }
    struct Case {
        const char* legend;
        std::string inside;   // of <wpt lat="1" lon="2">
        std::string line;
    } cases[] = {
        {"a NUL reference", "<name>a&#0;b</name>", "100.0000 -200.0000 0.0 a b"},
        {"line breaks and controls, raw and referenced", "<name>a&#10;b&#x0D;c&#x1b;d\x01" "e</name>",
         "100.0000 -200.0000 0.0 a b c d e"},
        {"references XML cannot carry", "<name>a&#xD800;b&#1114112;c&#99999999999;d</name>", "100.0000 -200.0000 0.0 a b c d"},
        {"entities", "<name>&lt;&amp;&gt;&quot;&apos;&#65;&#x42;</name>", "100.0000 -200.0000 0.0 <&>\"'AB"},
        {"CDATA is taken as written", "<name><![CDATA[&#0;x]]></name>", "100.0000 -200.0000 0.0 &#0;x"},
        {"a number given by references", "<ele>&#49;2.5</ele><name>N</name>", "100.0000 -200.0000 12.5 N"},
        {"100,000 tag words keep the name", "<name>Pump</name><type>" + manyWords + "</type>",
         [&] {
             std::string tags;
             // 23 characters of numbers, 4 of the name: 43 tags of 4 fit in 199.
             for (int i = 0; i < 43; ++i) tags += "@t" + std::to_string(i % 10) + " ";
             return "100.0000 -200.0000 0.0 " + tags + "Pump";
         }()},
        {"100,000 type elements: the first counts", "<name>Pump</name>" + manyElements, "100.0000 -200.0000 0.0 @t0 Pump"},
        {"a long name is cut at the line's end", "<name>" + std::string(300, 'n') + "</name><type>fuel</type>",
         "100.0000 -200.0000 0.0 " + std::string(199 - 23, 'n')},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const std::string gpx = dir.file(std::to_string(n) + ".gpx"), way = dir.file(std::to_string(n++) + ".way");
        write_file(gpx, "<gpx><wpt lat=\"1\" lon=\"2\">" + c.inside + "</wpt></gpx>");
        ProgramResult r = gpx_tool({"import", gpx, way});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(way), c.line + "\n");
        EXPECT_LE(c.line.size(), 199u);
    }
}

// Waypoint file lines that are no place (numbers that are not numbers, out
// of range, a line longer than the program reads as one, not a waypoint
// line) are passed over, not written as GPX that no program reads.
TEST(GpxTool, ExportPassesOverLinesThatAreNoPlace)
{
    TempDir dir;
    const std::string way = dir.file("user.way"), gpx = dir.file("out.gpx");
    write_file(way, "# places\n"
                    "1 2 3 Good\n"
                    "nan 0 0 NaN\n"                        // 3
                    "0 100040.0000 0 Far east\n"           // 4
                    "0 0 -inf Deep\n"                      // 5
                    "0x10 0 0 Hex\n"                       // 6
                    "Harbour Bridge\n"                     // 7
                    + std::string(1000000, 'x') + "\n"     // 8
                    "# " + std::string(300, 'c') + "\n"   // 9: a long comment
                    "\n"
                    "4 5 6 Last");
    ProgramResult r = gpx_tool({"export", way, gpx});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "rovan-gpx: 3 points from " + way + " to " + gpx + "\nrovan-gpx: 5 passed over, the first at " + way +
                         ":3: latitude nan is not a number\n");
    // An altitude that is no number reads as 0, as the program reads it: the place stays.
    auto rows = gpsbabel_rows(gpx, "-w");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["Name"], "Good");
    EXPECT_EQ(rows[1]["Name"], "Deep");
    EXPECT_EQ(rows[2]["Name"], "Last");

    struct Case {
        const char* legend;
        std::string line;
        std::string reason;
    } cases[] = {
        {"far east", "0 100040.0000 0 Far east", "longitude 100040.0000 is beyond 180 degrees"},
        {"hexadecimal", "0x10 0 0 Hex", "latitude 0x10 is not a number"},
        {"not a waypoint line", "Harbour Bridge", "latitude Harbour is not a number"},
        {"too long", std::string(1000000, 'x'), "longer than the 199 characters of a waypoint line"},
        {"200 characters", "1 2 3 " + std::string(194, 'n'), "longer than the 199 characters of a waypoint line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        write_file(way, "1 2 3 Good\r\n" + c.line + "\r\n");
        r = gpx_tool({"export-route", way, gpx});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, "rovan-gpx: 1 point from " + way + " to " + gpx + "\nrovan-gpx: 1 passed over, the first at " +
                             way + ":2: " + c.reason + "\n");
    }
    // 199 characters are a line; nothing but lines that are no place is no export.
    write_file(way, "1 2 3 " + std::string(193, 'n') + "\n");
    EXPECT_EQ(gpx_tool({"export", way, gpx}).status, 0);
    write_file(way, "nan 0 0 A\n");
    r = gpx_tool({"export", way, dir.file("none.gpx")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "rovan-gpx: " + way + ": holds no waypoints; 1 passed over, the first at " + way +
                         ":1: latitude nan is not a number\n");
}

// A log sentence whose position or altitude is out of range is passed over
// and counted too.
TEST(GpxTool, ExportTrackPassesOverSentencesThatAreNoPlace)
{
    TempDir dir;
    const std::string log = dir.file("rovan.log"), gpx = dir.file("track.gpx");
    write_file(log, "$GPGGA,120000,4500.0000,N,00100.0000,E,1,08,0.9,45.5,M,46.9,M,,\n"
                    "$GPGGA,120001,4500.0000,N,00100.0000,E,1,08,0.9,1e39,M,46.9,M,,\n"
                    "$GPGGA,120002,4500.0000,N,00100.0000,E,1,08,0.9,-1e39,M,46.9,M,,\n"
                    "$GPGGA,120003,4501.0000,N,00100.0000,E,1,08,0.9,46,M,46.9,M,,\n");
    ProgramResult r = gpx_tool({"export-track", log, gpx});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "rovan-gpx: 2 points from " + log + " to " + gpx + "\nrovan-gpx: 2 passed over, the first at " + log +
                         ":2: a sentence whose position or altitude is out of range\n");
    auto rows = gpsbabel_rows(gpx, "-t");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]["Altitude"], "46.0");
}

// A FIFO, a device or a folder named where a file is read is refused at
// once with a message, without waiting for a writer or reading forever.
TEST(GpxTool, SpecialFilesAreRefusedAtOnce)
{
    TempDir dir;
    const std::string fifo = dir.file("fifo"), gpx = dir.file("in.gpx"), way = dir.file("user.way");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    write_file(gpx, "<gpx><wpt lat=\"1\" lon=\"2\"/></gpx>");
    write_file(way, "1 2 3 A\n");
    struct Case {
        const char* legend;
        std::vector<std::string> args;
        std::string path, kind;
    } cases[] = {
        {"/dev/zero as the GPX file", {"import", "/dev/zero", way}, "/dev/zero", "a device"},
        {"a FIFO as the GPX file", {"import-route", fifo, way}, fifo, "a FIFO"},
        {"a FIFO as the waypoint file imported to", {"import", gpx, fifo}, fifo, "a FIFO"},
        {"/dev/zero as the waypoint file exported", {"export", "/dev/zero", dir.file("o.gpx")}, "/dev/zero", "a device"},
        {"a FIFO as the waypoint list exported", {"export-route", fifo, dir.file("o.gpx")}, fifo, "a FIFO"},
        {"/dev/zero as the log", {"export-track", "/dev/zero", dir.file("o.gpx")}, "/dev/zero", "a device"},
        {"a FIFO as the log", {"export-track", fifo, dir.file("o.gpx")}, fifo, "a FIFO"},
        {"a folder as the GPX file", {"import", dir.path, way}, dir.path, "a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        BoundedRun r = run_bounded(c.args, dir.file("err"), 3);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "rovan-gpx: " + c.path + ": not a plain file (it is " + c.kind + ")\n");
        EXPECT_LT(r.seconds, 1.0);
        EXPECT_LT(r.maxKilobytes, 200 * 1024) << "memory stays bounded";
    }
    EXPECT_EQ(read_file(way), "1 2 3 A\n");
    EXPECT_FALSE(std::ifstream(dir.file("o.gpx")).good());

    // A plain file too large to hold is refused before it is read.
    const std::string huge = dir.file("huge.gpx");
    write_file(huge, "<gpx>");
    ASSERT_EQ(truncate(huge.c_str(), 300 << 20), 0);
    BoundedRun r = run_bounded({"import", huge, way}, dir.file("err"), 3);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "rovan-gpx: " + huge + ": larger than 256 MB, more than rovan-gpx reads\n");
    EXPECT_LT(r.maxKilobytes, 200 * 1024) << "memory stays bounded";
}

// An import killed at any moment leaves the waypoint file as it was or
// with every new line: never part of them, never a torn line.
TEST(GpxTool, KilledImportLeavesTheFileWholeOrAsItWas)
{
    TempDir dir;
    const std::string gpx = dir.file("big.gpx"), way = dir.file("user.way"), err = dir.file("err");
    std::string text = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\">\n";
    for (int i = 0; i < 12000; ++i)
        text += "<wpt lat=\"" + std::to_string(i % 90) + ".25\" lon=\"-" + std::to_string(i % 180) + ".5\"><ele>" +
                std::to_string(i % 900) + "</ele><name>Point " + std::to_string(i) + "</name><type>t</type></wpt>\n";
    write_file(gpx, text + "</gpx>\n");
    // The last line has no line end: the import ends it first.
    const std::string old = "-3330.5000 -15112.2500 10.0 Harbour Bridge\n1 2 3 Old";
    write_file(way, old);
    ASSERT_EQ(gpx_tool({"import", gpx, way}).status, 0);
    const std::string whole = read_file(way);
    ASSERT_EQ(whole.rfind(old + "\n", 0), 0u);

    // The biggest file beside the GPX file (the waypoint file, or the
    // temporary an import writes): how far the import has got.
    auto progress = [&] {
        off_t most = 0;
        DIR* d = opendir(dir.path.c_str());
        while (dirent* e = readdir(d)) {
            struct stat st;
            const std::string name = e->d_name;
            if (name != "big.gpx" && name != "err" && stat(dir.file(name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                most = std::max(most, st.st_size);
        }
        closedir(d);
        return most;
    };
    auto remove_leftovers = [&] {
        DIR* d = opendir(dir.path.c_str());
        std::vector<std::string> names;
        while (dirent* e = readdir(d)) names.push_back(e->d_name);
        closedir(d);
        for (const std::string& name : names)
            if (name != "." && name != ".." && name != "big.gpx" && name != "user.way") unlink(dir.file(name).c_str());
    };

    std::mt19937 random(19);
    int asWas = 0, withAll = 0;
    for (int run = 0; run < 50; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        write_file(way, old);
        // Kill at once, or once the new contents have got a random part of
        // the way, or as they are complete.
        const double part = std::uniform_real_distribution<double>(-0.1, 1.0)(random);
        const off_t target = static_cast<off_t>(old.size() + part * static_cast<double>(whole.size() - old.size()));
        pid_t pid = start_gpx_tool({"import", gpx, way}, err);
        int status = 0;
        bool ended = false;
        while (part >= 0 && progress() < target)
            if ((ended = waitpid(pid, &status, WNOHANG) == pid)) break;
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        const std::string after = read_file(way);
        if (after == old) ++asWas;
        else if (after == whole) ++withAll;
        else ADD_FAILURE() << "the file holds " << after.size() << " bytes, neither " << old.size() << " nor "
                           << whole.size();
        remove_leftovers();
    }
    EXPECT_EQ(asWas + withAll, 50);
    EXPECT_GT(asWas, 0);
}

// Imports and exports stream: a file of many megabytes goes through in
// about the memory a small one takes (the whole document held would take
// several times the file's size), and comes out whole.
TEST(GpxTool, LargeFilesGoThroughInBoundedMemory)
{
    TempDir dir;
    const std::string small = dir.file("small.gpx"), big = dir.file("big.gpx");
    auto gpx_of = [](int waypoints, int trackPoints) {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"t\">\n";
        for (int i = 0; i < waypoints; ++i)
            text += "<wpt lat=\"" + std::to_string(i % 90) + ".25\" lon=\"-" + std::to_string(i % 180) +
                    ".5\"><ele>12</ele><name>Point " + std::to_string(i) + "</name></wpt>\n";
        text += "<rte><name>R</name>";
        for (int i = 0; i < waypoints; ++i) text += "<rtept lat=\"1\" lon=\"2\"><name>Turn</name></rtept>\n";
        text += "</rte><trk><name>T</name><trkseg>\n";
        for (int i = 0; i < trackPoints; ++i)
            text += "<trkpt lat=\"45.1234567\" lon=\"7.7654321\"><ele>250.5</ele><time>2026-06-01T10:00:00Z</time>"
                    "<extensions><hr>120</hr></extensions></trkpt>\n";
        return text + "</trkseg></trk></gpx>\n";
    };
    write_file(small, gpx_of(100, 100));
    write_file(big, gpx_of(40000, 60000));   // 13 MB
    std::string way;
    for (int i = 0; i < 150000; ++i) way += "4530.1234 -12300.5000 12.5 @fuel Point " + std::to_string(i) + "\n";
    write_file(dir.file("big.way"), way);
    write_file(dir.file("small.way"), way.substr(0, way.find('\n', 4000) + 1));
    std::string log;
    for (int i = 0; i < 50000; ++i) {
        char line[128];
        std::snprintf(line, sizeof line, "$GPGGA,%02d%02d%02d,4500.0000,N,00100.0000,E,1,08,0.9,45.5,M,46.9,M,,\n",
                      i / 3600 % 24, i / 60 % 60, i % 60);
        log += line;
    }
    write_file(dir.file("big.log"), log);
    write_file(dir.file("small.log"), log.substr(0, log.find('\n', 4000) + 1));

    struct Case {
        const char* legend;
        std::vector<std::string> small, big;
        const char* counted;   // what each point's line of the output starts with
        int points;            // in the big file
    } cases[] = {
        {"import", {"import", small, dir.file("s1.way")}, {"import", big, dir.file("b1.way")}, "", 40000},
        {"import-route", {"import-route", small, dir.file("s2.way")}, {"import-route", big, dir.file("b2.way")}, "100", 40000},
        {"export", {"export", dir.file("small.way"), dir.file("s3.gpx")}, {"export", dir.file("big.way"), dir.file("b3.gpx")},
         "  <wpt ", 150000},
        {"export-track", {"export-track", dir.file("small.log"), dir.file("s4.gpx")},
         {"export-track", dir.file("big.log"), dir.file("b4.gpx")}, "      <trkpt ", 50000},
        {"import-route --track", {"import-route", "--track", small, dir.file("s5.way")},
         {"import-route", "--track", big, dir.file("b5.way")}, "4507.4074 -745.9259 250.5 ", 60000},
    };
    // The most memory a run held, as time(1) tells it: a child forked from
    // this test would count the test's own pages. A sanitized build's
    // allocator keeps what is freed for a while; here it keeps nothing.
    auto peak_kilobytes = [](const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"/usr/bin/time", "-f", "%M", ROVAN_GPX_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        ProgramResult r = run_program(argv, {"ASAN_OPTIONS=quarantine_size_mb=0"});
        EXPECT_EQ(r.status, 0) << r.err;
        const size_t last = r.err.rfind('\n', r.err.size() - 2);
        return std::atol(r.err.c_str() + (last == std::string::npos ? 0 : last + 1));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const long small = peak_kilobytes(c.small), big = peak_kilobytes(c.big);
        const std::string out = read_file(c.big.back());
        int points = 0;
        for (size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) points += out.compare(at, std::strlen(c.counted), c.counted) == 0;
        EXPECT_EQ(points, c.points);
        // The big input is megabytes (13 MB of GPX, 6 MB of lines): held
        // whole it would take some tens of megabytes more than the small one.
        EXPECT_GT(small, 0);
        EXPECT_LT(big - small, 6 * 1024) << small << " KiB for the small file, " << big << " KiB for the big one";
    }
}

// A log whose first RMC comes after many points (more than are held for
// its date) still dates every point before it by that RMC, and a log of no
// RMC at all writes no times.
TEST(GpxTool, ExportTrackDatesPointsLongBeforeTheFirstRmc)
{
    TempDir dir;
    std::string log;
    const int before = 12000;
    for (int i = 0; i < before; ++i) {
        char line[128];
        std::snprintf(line, sizeof line, "$GPGGA,%02d%02d%02d,4500.0000,N,00100.0000,E,1,08,0.9,45.5,M,46.9,M,,\n",
                      i / 3600, i / 60 % 60, i % 60);
        log += line;
    }
    write_file(dir.file("undated.log"), log);
    log += "$GPRMC,033500,A,4500.0000,N,00100.0000,E,0.0,0.0,010624,,\n";
    write_file(dir.file("dated.log"), log);
    ProgramResult r = gpx_tool({"export-track", dir.file("dated.log"), dir.file("dated.gpx")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string gpx = read_file(dir.file("dated.gpx"));
    int dated = 0;
    for (size_t at = 0; (at = gpx.find("<time>2024-06-01T", at)) != std::string::npos; ++at) ++dated;
    EXPECT_EQ(dated, before + 1);
    EXPECT_NE(gpx.find("<time>2024-06-01T00:00:00Z</time>"), std::string::npos);

    r = gpx_tool({"export-track", dir.file("undated.log"), dir.file("undated.gpx")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("undated.gpx")).find("<time>"), std::string::npos);
}
