// The real binary fed each real capture through a pseudo-terminal: its fix
// summary lines must give the positions, times, speeds and courses that
// gpsd's own decoder reports for the same capture (capture_fixes.golden,
// made by tools/capture_reference.sh), and the Time view must show the date
// the capture's last valid recommended-minimum sentence carries, so that
// Sync has a date to set.
//
// The summary lines themselves are kept beside each capture, in
// CAPTURE.summary (its '#' lines say where the capture came from): any change
// to what a fix shows is then seen line by line, and a reviewed change makes
// them again with tools/capture_summaries.sh, which runs this test with
// ROVAN_SUMMARY_OUT naming a folder to write each capture's lines to.
//
// Tolerances: a position agrees within one second of arc (the summary line
// rounds to whole seconds); the time to the second (the line truncates); the
// shown speed (whole km/h) and true course (whole degrees) are the reference
// truncated, the reference taken within 0.01 either way for gpsd's rounding
// (it keeps speeds in mm/s).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/screen/screen.h"
#include "support/fake_receiver.h"
#include "support/held_start.h"
#include "support/screen_check.h"
#include "support/scripted_run.h"

namespace {

struct Reference {
    std::string time;   // hh:mm:ss
    double latitude = 0, longitude = 0;
    bool velocity = false;
    double knots = 0, course = 0;
};

std::vector<Reference> read_reference(const std::string& capture)
{
    std::vector<Reference> out;
    std::ifstream in(ROVAN_SOURCE_DIR "/tests/e2e/capture_fixes.golden");
    for (std::string line; std::getline(in, line);) {
        char name[64], time[16], knots[32], course[32];
        Reference r;
        if (line[0] == '#' || sscanf(line.c_str(), "%63s %15s %lf %lf %31s %31s", name, time, &r.latitude,
                                     &r.longitude, knots, course) != 6 || capture != name)
            continue;
        r.time = time;
        r.velocity = std::string(course) != "-";
        if (r.velocity) {
            r.knots = std::stod(knots);
            r.course = std::stod(course);
        }
        out.push_back(r);
    }
    return out;
}

// One fix summary line: "N 33° 30' 30\" | E 151° 12' 15\" |  12 KMH | ... | TC ttt | MC mmm | hh:mm:ss".
struct Summary {
    double latitude = 0, longitude = 0;   // degrees, north and east positive
    int speed = 0, trueCourse = 0;
    std::string time;
};

bool dms(const std::string& text, double* degrees)
{
    char letter = 0;
    int d = 0, m = 0, s = 0;
    if (sscanf(text.c_str(), "%c %d\xC2\xB0 %d' %d\"", &letter, &d, &m, &s) != 4) return false;
    *degrees = (d + m / 60.0 + s / 3600.0) * (letter == 'S' || letter == 'W' ? -1 : 1);
    return true;
}

std::vector<Summary> read_summaries(const std::string& out)
{
    std::vector<Summary> lines;
    size_t at = 0;
    while (at < out.size()) {
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        at = end == std::string::npos ? out.size() : end + 1;
        std::vector<std::string> parts;
        for (size_t p = 0;;) {
            const size_t bar = line.find(" | ", p);
            parts.push_back(line.substr(p, bar - p));
            if (bar == std::string::npos) break;
            p = bar + 3;
        }
        Summary s;
        if (parts.size() != 7 || !dms(parts[0], &s.latitude) || !dms(parts[1], &s.longitude) ||
            sscanf(parts[2].c_str(), "%d KMH", &s.speed) != 1 || sscanf(parts[4].c_str(), "TC %d", &s.trueCourse) != 1)
            continue;
        s.time = parts[6];
        lines.push_back(s);
    }
    return lines;
}

// Standard output's summary lines as printed, whether or not they read as
// one: all but the "signal SIGTERM" line the end by signal adds.
std::string printed_summary(const std::string& out)
{
    std::string text;
    for (const std::string& line : text_lines(out))
        if (!line.starts_with("signal ")) text += line + "\n";
    return text;
}

// The kept summary lines: the golden file without its '#' header.
std::vector<std::string> kept_summary(const std::string& path, std::string* header)
{
    std::vector<std::string> kept;
    for (const std::string& line : text_lines(read_file(path))) {
        if (line.starts_with("#")) *header += line + "\n";
        else kept.push_back(line);
    }
    return kept;
}

// The shown whole number is the reference truncated, within gpsd's rounding.
bool truncation_of(int shown, double reference)
{
    return shown == static_cast<int>(std::trunc(reference - 0.01)) ||
           shown == static_cast<int>(std::trunc(reference + 0.01));
}

// The test's own reading of the date the capture leaves in the fix: the
// last recommended-minimum sentence with status 'A', a right checksum (or
// none) and a valid ddmmyy date.
bool last_date(const std::vector<std::string>& lines, int* year, int* month, int* day)
{
    bool found = false, rmcDated = false;
    for (const std::string& raw : lines) {
        const std::string s = trimmed(raw);
        if (s.size() < 6 || s[0] != '$') continue;
        if (s.find('*') != std::string::npos && !nmea_checksum_ok(s)) continue;
        const std::vector<std::string> f = nmea_fields(s);
        // A ZDA dates a receiver that sends no RMC.
        if (s.compare(3, 3, "ZDA") == 0 && !rmcDated && f.size() >= 5 && f[2].size() == 2 && f[3].size() == 2 &&
            f[4].size() == 4 && (f[2] + f[3] + f[4]).find_first_not_of("0123456789") == std::string::npos) {
            const int d = std::stoi(f[2]), m = std::stoi(f[3]);
            if (m < 1 || m > 12 || d < 1 || d > 31) continue;
            *day = d;
            *month = m;
            *year = std::stoi(f[4]);
            found = true;
            continue;
        }
        if (s.compare(3, 3, "RMC") != 0) continue;
        if (f.size() < 10 || f[2] != "A" || f[9].size() != 6 ||
            f[9].find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int d = std::stoi(f[9].substr(0, 2)), m = std::stoi(f[9].substr(2, 2)), y = std::stoi(f[9].substr(4));
        if (m < 1 || m > 12 || d < 1 || d > 31) continue;
        *day = d;
        *month = m;
        *year = y + (y < 50 ? 2000 : 1900);
        found = rmcDated = true;
    }
    return found;
}

// The Time view's "GPS" line: cell (8, 3) of its text grid.
int gps_line_difference(const Picture& shot, const std::string& text)
{
    gfx_font(FONT_NUMBERS);
    const int cellWidth = gfx_text_width(" "), cellHeight = gfx_font_height() + 5;
    return text_difference(shot, 8 * cellWidth, 3 * cellHeight + 11, FONT_NUMBERS, COLOR_BLACK, text);
}

const double ArcSecond = 1.0 / 3600;
// A fix before the capture's receiver has sent a date takes the magnetic
// variation for the host's date: the host's clock is held at one day of the
// magnetic model's years, so that the kept lines do not change with the day
// they are made.
const char* const HOST_DATE = "2026-01-01T00:00:00";
const int Shots = 300;   // a screenshot every 0.2 s while the capture arrives
const char* const EndMark = "$PXEND,capture*00\r\n";

struct Feed {
    const FakeReceiver* receiver;
    std::vector<std::string> lines;
    std::string rawLog, shotPattern, shot;
};

std::string shot_path(const Feed& f, int k) { return f.shotPattern + std::to_string(k) + ".png"; }

// Sends the capture once Start has opened the port, waits until the program
// has handled its last line (the end mark after it is in the raw output
// log), takes the first screenshot begun after that, and ends the program.
void feed_capture(int pid, void* data)
{
    auto* f = static_cast<Feed*>(data);
    if (!f->receiver->receive(2, 20000).empty()) {
        f->receiver->send(f->lines, 1);
        f->receiver->send({EndMark}, 0);
        for (int waited = 0; waited < 20000; waited += 20) {
            const std::string log = read_file(f->rawLog);
            if (log.find("$PXEND") != std::string::npos) break;
            usleep(20 * 1000);
        }
        int taken = 0;
        while (taken < Shots && std::filesystem::exists(shot_path(*f, taken + 1))) taken++;
        for (int waited = 0; waited < 20000 && !std::filesystem::exists(shot_path(*f, taken + 2)); waited += 20)
            usleep(20 * 1000);
        f->shot = shot_path(*f, taken + 1);
    }
    kill(pid, SIGTERM);
}

struct Capture {
    const char* name;
    bool decoded;   // false: no sentence of the capture is one the program reads
};

void PrintTo(const Capture& c, std::ostream* os) { *os << c.name; }

struct CaptureFixTest : ::testing::TestWithParam<Capture> {};

}  // namespace

TEST_P(CaptureFixTest, SummaryLinesAgreeWithGpsdAndTheDateArrives)
{
    const std::string capture = GetParam().name;
    const std::vector<Reference> reference = read_reference(capture);
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    Feed feed{&receiver, capture_lines(capture), dir.file("raw.log"), dir.file("shot-"), ""};
    write_file(dir.file("start.ini"), "\r\n");
    // The Time view, Start, then screenshots until the program is ended.
    std::string keys = "Alt+F10\nd\nt\nF9\n";
    // Real time: the screen is sampled while the capture arrives at its pace.
    for (int k = 1; k <= Shots; ++k) keys += "wait:0.2\nscreenshot:" + shot_path(feed, k) + "\n";
    ProgramRun run = headless_run(dir, "[main]\nFlags=0\nTimezoneMin=0\n[units]\nSpeed=2\n[files]\nInit=" +
                                          dir.file("start.ini") + "\n[comm]\nCom1Device=" + receiver.device + "\n",
                                  keys,
                                  {"--print-summary", "--clock", HOST_DATE, feed.rawLog});
    run.data = &feed;
    run.whileRunning = feed_capture;
    const ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 1) << result.err;
    const std::vector<Summary> summaries = read_summaries(result.out);

    // The summary lines are the kept ones.
    const std::string printed = printed_summary(result.out);
    if (const char* out = getenv("ROVAN_SUMMARY_OUT")) write_file(std::string(out) + "/" + capture, printed);
    const std::string golden = capture_path(capture) + ".summary";
    std::string header;
    const std::vector<std::string> kept = kept_summary(golden, &header);
    EXPECT_NE(header.find(capture), std::string::npos) << golden << " does not say where " << capture << " came from";
    EXPECT_EQ(text_lines(printed), kept) << "against " << golden;

    const Picture shot = read_png(feed.shot);
    ASSERT_EQ(shot.width, SCREEN_WIDTH) << feed.shot;
    if (!GetParam().decoded) {
        EXPECT_TRUE(summaries.empty()) << result.out;
        return;
    }

    // Every fix gpsd reports, at its second, with its speed and course where
    // the capture carries a course.
    for (const Reference& r : reference) {
        SCOPED_TRACE(r.time);
        bool placed = false, moving = !r.velocity;
        for (const Summary& s : summaries) {
            if (s.time != r.time) continue;
            placed |= std::fabs(s.latitude - r.latitude) <= ArcSecond && std::fabs(s.longitude - r.longitude) <= ArcSecond;
            moving |= truncation_of(s.speed, r.knots * 1.852) && truncation_of(s.trueCourse, r.course);
        }
        EXPECT_TRUE(placed) << r.latitude << " " << r.longitude;
        EXPECT_TRUE(moving) << r.knots << " kn " << r.course;
    }

    // The Time view shows the last date with the last time: Sync has a date.
    int year = 0, month = 0, day = 0;
    std::string shown(24, ' ');
    if (last_date(feed.lines, &year, &month, &day)) {
        ASSERT_FALSE(summaries.empty());
        struct tm t = {};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        sscanf(summaries.back().time.c_str(), "%d:%d:%d", &t.tm_hour, &t.tm_min, &t.tm_sec);
        const time_t seconds = timegm(&t);
        gmtime_r(&seconds, &t);
        char text[64];
        strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y", &t);
        if (text[8] == '0') text[8] = ' ';
        shown = text;
    }
    EXPECT_EQ(gps_line_difference(shot, shown), 0) << "GPS line \"" << shown << "\"";
}

// humminbird-M37 is a fishfinder's output: its talker is IN (integrated
// navigation), read as any other talker.
INSTANTIATE_TEST_SUITE_P(RealCaptures, CaptureFixTest,
                         ::testing::Values(Capture{"ac12.log", true}, Capture{"april6_2019.log", true},
                                           Capture{"beidou-bd.log", true}, Capture{"bu353-glonass.log", true},
                                           Capture{"com-1289.log", true}, Capture{"firefly-II.log", true},
                                           Capture{"garmin48.log", true}, Capture{"haicom-305N.log", true},
                                           Capture{"hp58534a.log", true}, Capture{"humminbird-M37.log", true},
                                           Capture{"jl-micro-jlt.log", true}, Capture{"myguide-3100.log", true},
                                           Capture{"sl869.log", true}, Capture{"telit-pls83-w.log", true},
                                           Capture{"tn200-all.log", true}, Capture{"tomtom-mkII.log", true},
                                           Capture{"triton400.log", true}),
                         [](const ::testing::TestParamInfo<Capture>& info) {
                             std::string name = info.param.name;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
