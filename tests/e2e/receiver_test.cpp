// The real binary, headless, with a pseudo-terminal as the receiver: real
// captures fed through the serial line, the fix summary lines, the raw
// output log, the saved last location, recording and playback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/screen/screen.h"
#include "platform/ui/ui.h"
#include "support/fake_receiver.h"
#include "support/scripted_run.h"

namespace {

// The display form of a ddmm.mmmm field, computed independently of the program.
std::string dms(const std::string& value, const std::string& hemisphere, bool latitude)
{
    // The degrees are the digits above the hundreds, the rest is minutes: 4807.0380 gives 48 and
    // 7.038.
    double v = std::stod(value);
    int degrees = static_cast<int>(v / 100);
    double minutes = v - degrees * 100;
    // The position goes through total minutes in single precision, about 2887.038 for 48 degrees
    // 7.038 minutes. Dividing by 60 gives back the 48, the remainder truncates to 7 minutes, and
    // the fraction 0.038 becomes 2.28 + 0.5, cut to 2 seconds.
    float total = static_cast<float>(degrees * 60 + minutes);
    double a = std::fabs(total);
    int d = static_cast<int>(a / 60.0);
    int m = static_cast<int>(a - d * 60);
    int s = static_cast<int>((a - std::trunc(a)) * 60.0 + 0.5);
    // Rounding can reach 60 seconds, so it carries: 59.995 minutes gives s = 60, which becomes 0
    // seconds and 60 minutes, and then 0 minutes of the next degree. Seconds must be settled
    // before minutes.
    if (s == 60) s = 0, ++m;
    if (m == 60) m = 0, ++d;
    char letter = hemisphere[0];
    char buf[32];
    // Standard output is UTF-8: the degree sign is U+00B0.
    snprintf(buf, sizeof buf, latitude ? "%c %02d\u00B0 %02d' %02d\"" : "%c %03d\u00B0 %02d' %02d\"", letter, d, m, s);
    return buf;
}

// What a sentence with a position must show on its summary line, worked out
// here independently of the program: position and time from fix data with a
// fix, and also speed and true course from a complete recommended-minimum
// sentence (one that leaves the magnetic variation empty is refused).
struct Expected {
    std::string head;   // "lat | lon |", with " speed |" for a recommended-minimum sentence
    std::string course, time;
};

bool all_present(const std::vector<std::string>& f, size_t first, size_t last)
{
    // Both ends are inclusive, so index `last` itself must exist. A sentence cut short counts as
    // incomplete, and the callers may then read f[first] to f[last] without further checks.
    if (f.size() <= last) return false;
    for (size_t i = first; i <= last; ++i)
        if (f[i].empty()) return false;
    return true;
}

// Only the first six digits count, so fractions of a second are dropped: "123519.00" becomes
// "12:35:19". A field shorter than four characters makes substr throw.
std::string hhmmss(const std::string& field) { return field.substr(0, 2) + ":" + field.substr(2, 2) + ":" + field.substr(4, 2); }

// Builds one entry for each qualifying sentence, in capture order and with repeats kept. Sentences
// that fail the checksum, lack a needed field or are of another kind add nothing.
std::vector<Expected> expected_fixes(const std::vector<std::string>& lines)
{
    std::vector<Expected> out;
    for (const std::string& raw : lines) {
        std::string s = trimmed(raw);
        // The length test comes first because compare(3, 3, ...) below throws on a string shorter
        // than three characters. Comparing from index 3 skips the "$" and the two talker letters,
        // so every constellation's GGA and RMC count.
        if (s.size() < 6 || !nmea_checksum_ok(s)) continue;
        std::vector<std::string> f = nmea_fields(s);
        Expected e;
        // Field 6 of fix data is the fix quality, and 0 there means no fix.
        if (s.compare(3, 3, "GGA") == 0 && all_present(f, 1, 6) && f[6] != "0") {
            // Fix data carries no speed or course, so the head ends after the longitude and the
            // course stays empty. An empty course is found in every line, so it puts no demand on
            // the summary.
            e.head = dms(f[2], f[3], true) + " | " + dms(f[4], f[5], false) + " |";
        } else if (s.compare(3, 3, "RMC") == 0 && all_present(f, 1, 11) && f[2] == "A") {
            char speed[16], course[16];
            // Knots become statute miles an hour in float and are truncated, not rounded: 10.0
            // knots is 11.51, shown as 11. The course is cut the same way, 84.4 to "TC 084".
            snprintf(speed, sizeof speed, " %3d MPH |", static_cast<int>(std::stof(f[7]) * 1.151f));
            snprintf(course, sizeof course, "TC %03d", static_cast<int>(std::stof(f[8])));
            e.head = dms(f[3], f[4], true) + " | " + dms(f[5], f[6], false) + " |" + speed;
            e.course = course;
        } else {
            continue;
        }
        e.time = hhmmss(f[1]);
        out.push_back(e);
    }
    return out;
}

// extraMisc is pasted in front of the [comm] header, so each setting in it must end with its own
// newline. Otherwise the header would join the last setting's line.
void write_config(const TempDir& dir, const std::string& device, const std::string& extraMisc = "")
{
    write_file(dir.file("rovan.cfg"), "[misc]\n" + extraMisc + "[comm]\nCom1Device=" + device + "\n");
}

ProgramResult run_with_receiver(const TempDir& dir, const FakeReceiver& receiver, const std::vector<std::string>& lines,
                                const std::string& keys)
{
    // The settings write_config left.
    ProgramRun run = headless_run(dir, read_file(dir.file("rovan.cfg")), keys, {"--print-summary", dir.file("raw.log")});
    ReceiverFeed plan{&receiver, lines, 2};
    run.data = &plan;
    run.whileRunning = feed_once_opened;
    return run_rovan(run);
}

// Reads one of the two numbers behind the first "key=" line: index 0 is the first, other values
// give the second. With "LastLoc=4807.0380 -1131.0000", index 1 gives -1131. A missing key gives
// NAN, while a number that cannot be read stays 0.
double config_number(const std::vector<std::string>& cfg, const std::string& key, int index)
{
    for (const std::string& line : cfg)
        if (line.rfind(key + "=", 0) == 0) {
            double a = 0, b = 0;
            sscanf(line.c_str() + key.size() + 1, "%lf %lf", &a, &b);
            return index == 0 ? a : b;
        }
    return NAN;
}

void expect_capture_shown(const std::string& name)
{
    SCOPED_TRACE(name);
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    write_config(dir, receiver.device);
    std::vector<std::string> lines = capture_lines(name);
    ProgramResult result = run_with_receiver(dir, receiver, lines, "F9\nwait-until:lines=" + std::to_string(intake_lines(lines)) + "\nF9\nAlt+F10\nq\n");
    ASSERT_EQ(result.status, 0) << result.err;

    std::vector<std::string> summaries = text_lines(result.out);
    if (getenv("ROVAN_TEST_DUMP")) fprintf(stderr, "%s", result.out.c_str());
    EXPECT_EQ(result.out.find('\xF8'), std::string::npos) << "a code page 437 byte on standard output";
    std::vector<Expected> expected = expected_fixes(lines);
    ASSERT_FALSE(expected.empty());
    for (const Expected& e : expected) {
        bool found = false;
        for (const std::string& line : summaries)
            if (line.rfind(e.head, 0) == 0 && line.find(e.course) != std::string::npos &&
                line.size() >= 8 && line.compare(line.size() - 8, 8, e.time) == 0)
                found = true;
        EXPECT_TRUE(found) << "no summary line for " << e.head << " " << e.course << " " << e.time << "; "
                           << summaries.size() << " lines, first: " << (summaries.empty() ? "" : summaries[0]);
    }

    // The raw output log holds every line, trimmed, checksum included.
    std::vector<std::string> raw = read_lines(dir.file("raw.log"));
    ASSERT_EQ(raw.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(raw[i], trimmed(lines[i])) << i;

    // The last position shown became the last location (numeric form
    // ddmm.mmmm, north and west positive).
    std::vector<std::string> cfg = read_lines(dir.file("rovan.cfg"));
    double lat = config_number(cfg, "LastLoc", 0), lon = config_number(cfg, "LastLoc", 1);
    ASSERT_FALSE(std::isnan(lat));
    std::string lastSummary;
    for (const std::string& line : summaries)
        if (!line.empty()) lastSummary = line;
    char latText[32], lonText[32];
    snprintf(latText, sizeof latText, "%.4f", std::fabs(lat));
    snprintf(lonText, sizeof lonText, "%.4f", std::fabs(lon));
    EXPECT_EQ(lastSummary.rfind(dms(latText, lat >= 0 ? "N" : "S", true) + " | " +
                                    dms(lonText, lon >= 0 ? "W" : "E", false) + " |",
                                0),
              0u)
        << lastSummary;
}

}  // namespace

TEST(ReceiverE2E, LiveCaptureReachesTheFix) { expect_capture_shown("garmin48.log"); }

TEST(ReceiverE2E, MultiConstellationCaptureReachesTheFix) { expect_capture_shown("beidou-bd.log"); }

namespace {
// A receiver at 9600 baud on a first run: good sentences only while the
// program has the line at that speed, noise at any other; until the
// program has ended.
struct SpeedBoundFeed {
    const FakeReceiver* receiver = nullptr;
    std::string sentences;
};
bool program_ended(int pid)
{
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    return paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] == 'Z';
}
void feed_at_9600(int pid, void* data)
{
    const auto* feed = static_cast<const SpeedBoundFeed*>(data);
    const std::string noise = "\x8f\xf3\x01\xc7\x9e\n\xfe\x80\x13";
    while (!program_ended(pid)) {
        struct termios tio {};
        tcgetattr(feed->receiver->slave, &tio);
        const std::string& text = cfgetospeed(&tio) == B9600 ? feed->sentences : noise;
        (void)!write(feed->receiver->master, text.data(), text.size());
        usleep(200 * 1000);   // a receiver's pace: five bursts a second
    }
}
}  // namespace

// The first run with the receiver elsewhere than the default port, at
// another speed: the program finds both, tracks it for this run and keeps
// the settings as they were.
TEST(ReceiverE2E, AFirstRunFindsTheReceiverAndItsSpeed)
{
    TempDir dir;
    const std::string dev = dir.file("dev");
    mkdir(dev.c_str(), 0755);
    FakeReceiver receiver;
    ASSERT_EQ(symlink(receiver.device.c_str(), (dev + "/ttyACM0").c_str()), 0);
    write_config(dir, dev + "/ttyUSB0");
    ProgramRun run = headless_run(dir, KEEP_SETTINGS, "F9\nwait-until:fix,timeout=40\nF9\nAlt+F10\nq\n",
                                  {"--print-summary"});
    run.env = {"ROVAN_DEVICE_DIR=" + dev, "ROVAN_GPSD=gpsd://127.0.0.1:1"};
    SpeedBoundFeed feed{&receiver, nmea_sentence("GPRMC,120000.00,A,3330.5000,S,15112.2500,E,5.0,90.0,010124,,,A")};
    run.data = &feed;
    run.whileRunning = feed_at_9600;
    ProgramResult result = run_rovan(run);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("S 33"), std::string::npos) << "the fix came through:\n" << result.out;
    const std::string cfg = read_file(dir.file("rovan.cfg"));
    EXPECT_NE(cfg.find("Com1Device=" + dev + "/ttyUSB0"), std::string::npos) << "kept only by the Comm dialog's Ok";
    EXPECT_NE(cfg.find("Control=10"), std::string::npos) << cfg;
}

namespace {
int count_prefix(const std::vector<std::string>& lines, const std::string& prefix)
{
    int n = 0;
    // rfind with position 0 matches only at the start of the line, and the comparison adds 1 or 0.
    for (const std::string& line : lines) n += line.rfind(prefix, 0) == 0;
    return n;
}

std::vector<std::string> non_empty(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (!line.empty()) out.push_back(line);
    return out;
}

// Tracking > Enable Log Recording, Start, the capture, Stop.
std::string record_keys(const std::vector<std::string>& lines)
{
    return "Alt+F10\nt\nr\nF9\nwait-until:lines=" + std::to_string(intake_lines(lines)) + "\nF9\nAlt+F10\nq\n";
}
}  // namespace

// Every position sentence with new data is recorded without its checksum;
// playing the recording back shows the same fixes and stops at its end.
TEST(ReceiverE2E, RecordingEverySentenceAndPlayingItBack)
{
    FakeReceiver receiver;
    TempDir dir;
    std::string log = dir.file("drive.log");
    write_config(dir, receiver.device, "LogInterval=0\nTimeScale=1000\n");
    write_file(dir.file("rovan.cfg"), read_file(dir.file("rovan.cfg")) + "[files]\nLog=" + log + "\n");
    std::vector<std::string> lines = capture_lines("garmin48.log");
    ProgramResult live = run_with_receiver(dir, receiver, lines, record_keys(lines));
    ASSERT_EQ(live.status, 0) << live.err;
    std::vector<std::string> shown = non_empty(text_lines(live.out));
    std::vector<std::string> recorded = read_lines(log);
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.size(), shown.size());
    for (const std::string& line : recorded) {
        EXPECT_EQ(line.find('*'), std::string::npos) << line;
        bool position = line.rfind("$GPRMC", 0) == 0 || line.rfind("$GPGGA", 0) == 0 ||
                        line.rfind("$GPVTG", 0) == 0 || line.rfind("$GPGLL", 0) == 0;
        EXPECT_TRUE(position) << line;
    }

    // Playback: Tracking > Enable Log Playback, Start; the end of the file stops it.
    ProgramResult played = run_scripted(dir, read_file(dir.file("rovan.cfg")),
                                        "Alt+F10\nt\np\nF9\nwait-until:stopped\nscreenshot:" + dir.file("end.png") +
                                            "\nAlt+F10\nq\n",
                                        {"--print-summary"});
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(non_empty(text_lines(played.out)), shown);
    // Stopped by itself: F9 reads "Start" again.
    Picture end = read_png(dir.file("end.png"));
    ASSERT_EQ(end.width, SCREEN_WIDTH);
    const char* stopped[] = {"Locate", "Nav", "Map", "Sat", "Monitor", "", "", "SaveWay", "Start", ""};
    gfx_init(1);
    fkey_bar_draw(stopped);
    for (int y = 190; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) ASSERT_EQ(end.at(x, y), gfx_pixel(x, y)) << x << "," << y;
    EXPECT_EQ(read_lines(log), recorded);   // playing never changes the file
}

TEST(ReceiverE2E, RecordingAtAnIntervalKeepsOneSentenceOfEachKind)
{
    FakeReceiver receiver;
    TempDir dir;
    std::string log = dir.file("drive.log");
    write_config(dir, receiver.device, "LogInterval=10\n");
    write_file(dir.file("rovan.cfg"), read_file(dir.file("rovan.cfg")) + "[files]\nLog=" + log + "\n");
    const std::vector<std::string> lines = capture_lines("garmin48.log");
    ProgramResult live = run_with_receiver(dir, receiver, lines, record_keys(lines));
    ASSERT_EQ(live.status, 0) << live.err;
    std::vector<std::string> recorded = read_lines(log);
    // The capture is sent in about a second: the first of each kind only.
    EXPECT_EQ(count_prefix(recorded, "$GPRMC"), 1);
    EXPECT_EQ(count_prefix(recorded, "$GPGGA"), 1);
    EXPECT_EQ(count_prefix(recorded, "$GPGLL"), 1);
    EXPECT_LE(recorded.size(), 4u);
}

namespace {
struct Conversation {
    const FakeReceiver* receiver;
    std::string initBytes;
    std::string answerToBanner, initialisation;
    std::string doneFile;   // made once the talk is over: a Stop before it would drop what was still in the line
};
}  // namespace

TEST(ReceiverE2E, InitialisationFileBannerAnswerAndInitialisationSentence)
{
    FakeReceiver receiver;
    TempDir dir;
    write_config(dir, receiver.device);
    std::string init;
    for (int i = 0; i < 3000; ++i) init += static_cast<char>('A' + i % 26);
    write_file(dir.file("rovan.ini"), init);
    write_file(dir.file("rovan.cfg"), read_file(dir.file("rovan.cfg")) + "[files]\nInit=" + dir.file("rovan.ini") + "\n");
    Conversation talk{&receiver, "", "", "", dir.file("talk.done")};
    // The banner and the channel report are the two lines of the talk; the
    // program stops once the test has read its answers.
    ProgramRun run = headless_run(dir, read_file(dir.file("rovan.cfg")),
                                  "F9\nwait-until:lines=2\nwait-until:file=" + talk.doneFile + "\nF9\nAlt+F10\nq\n");
    run.data = &talk;
    run.whileRunning = [](int, void* data) {
        auto* t = static_cast<Conversation*>(data);
        t->initBytes = t->receiver->receive(3000, 3000);
        t->receiver->send({"ASTRAL\r\n"}, 0);
        t->answerToBanner = t->receiver->receive(18, 2000);
        // A channel report before any complete satellite set asks for the initialisation.
        t->receiver->send({"$PRWIZCH,01,15,02,14,03,13,04,12,05,11,06,10,07,09,08,08,09,07,10,06,11,05,12,04*4E\r\n"}, 0);
        t->initialisation = t->receiver->receive(200, 1500);
        write_file(t->doneFile, "");
    };
    ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(talk.initBytes, init);
    EXPECT_EQ(talk.answerToBanner, "$IIGPQ,ASTRAL*73\r\n");
    ASSERT_EQ(talk.initialisation.rfind("$PRWIINIT,V,", 0), 0u) << talk.initialisation;
    ASSERT_GE(talk.initialisation.size(), 6u);
    ASSERT_EQ(talk.initialisation.substr(talk.initialisation.size() - 2), "\r\n");
    EXPECT_TRUE(nmea_checksum_ok(talk.initialisation.substr(0, talk.initialisation.size() - 2)))
        << talk.initialisation;
}
