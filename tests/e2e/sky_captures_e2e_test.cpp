// The real binary on the Satellites view, fed each real capture through a
// pseudo-terminal: the plot must show every satellite the capture leaves in
// view (the union of each talker's and signal's last complete set), the
// channels as many as fit, and the last dilution report within range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/screen/screen.h"
#include "support/fake_receiver.h"
#include "support/screen_check.h"
#include "support/scripted_run.h"

namespace {

// Works out from a capture's own sentences what the screen should show, then runs the program on
// the same lines and compares pixels. read_capture turns the lines into an Expected: the merged
// satellites and the text rows of the last GSA. The test then feeds the lines through a
// FakeReceiver, takes one screenshot and checks the text rows, the plot labels and the channel
// columns against it. Nothing is read back from the program but that picture, so the positions
// used here must match its layout.
int number(const std::string& field) { return field.empty() ? -1 : std::stoi(field); }

// An elevation or azimuth the sentence left out is stored as 0, so both mean something only while
// placed is true.
struct Sat {
    char letter;   // 0 for GPS
    int number, elevation, azimuth;
    bool placed;
};

// The constellation letter, by the talker or, under GP and GN, the number.
char letter_of(const std::string& talker, int n)
{
    // The talker decides first, so the number ranges below are reached only by other talkers: 70
    // under GN gives R, while 70 under GA stays E.
    if (talker == "GL") return 'R';
    if (talker == "GA") return 'E';
    if (talker == "GB" || talker == "BD") return 'C';
    if (talker == "GQ" || talker == "QZ") return 'J';
    if (talker == "GI") return 'I';
    if (n >= 1 && n <= 32) return 0;
    if (n >= 33 && n <= 64) return 'S';
    if (n >= 65 && n <= 96) return 'R';
    if (n >= 193 && n <= 202) return 'J';
    if (n >= 301 && n <= 336) return 'E';
    return '?';
}

struct Expected {
    std::vector<Sat> sky;
    std::vector<std::string> dop;
};

// The test's own reading of the capture's satellite sentences.
Expected read_capture(const std::vector<std::string>& lines)
{
    // One multi-message GSV set in progress. The field next holds the message number awaited, and
    // 0 means that no set is under way. Satellites gather in assembling and reach complete only
    // with the last message, so a set broken off midway leaves the former one standing.
    struct Stream {
        std::string key;
        int next = 0;
        std::vector<Sat> assembling, complete;
    };
    std::vector<Stream> streams;
    Expected expected;
    for (const std::string& raw : lines) {
        const std::string s = trimmed(raw);
        // A sentence without a checksum is taken (the default settings do not require one).
        if (s.size() < 6 || s[0] != '$' || (s.find('*') != std::string::npos && !nmea_checksum_ok(s))) continue;
        std::vector<std::string> f = nmea_fields(s);
        const std::string talker = s.substr(1, 2), type = s.substr(3, 3);
        if (type == "GSA" && f.size() >= 18 && (f[1] == "A" || f[1] == "M") && f[2].size() == 1 && f[2][0] >= '1' &&
            f[2][0] <= '3') {
            // Twelve satellite fields, or more when more stand before the
            // DOPs and a one-digit system ID.
            size_t at = 15;
            // With 18 or 19 fields the DOPs start at 15. Longer sentences are counted from the
            // end: 22 fields with a one-character last one put the DOPs at 18, 19 and 20.
            if (f.size() - 3 > 16) at = f.size() - (f.back().size() == 1 ? 4 : 3);
            // Each GSA replaces the whole list, so the last one wins. The order matters, as an
            // entry's index later gives its row on the screen.
            expected.dop = {f[1] == "A" ? "Mode: Automatic" : "Mode: Manual   ",
                            f[2] == "1" ? " Fix: None" : f[2] == "2" ? " Fix: 2D  " : " Fix: 3D  "};
            char text[32];
            // A DOP of exactly 0.0 is never drawn: its line stays blank;
            // an empty one is unknown. Large ones show as they are.
            for (const char* name : {"PDOP", "HDOP", "VDOP"}) {
                const std::string field = at < f.size() ? f[at] : "";
                at++;
                if (field.empty()) snprintf(text, sizeof text, "%s:    --", name);
                else snprintf(text, sizeof text, "%s: %5.2f", name, std::stof(field));
                // The empty entry keeps the following DOPs on their own rows; the test skips it
                // when comparing.
                expected.dop.push_back(!field.empty() && std::stof(field) == 0.0f ? "" : text);
            }
        } else if (type == "GSV" && f.size() >= 4) {
            std::string signal;
            size_t groups = f.size() - 4;
            // After the four leading fields each satellite takes four, so one field over is a
            // signal ID. With 21 fields, 17 remain: 16 for four satellites, and the signal.
            if (groups % 4 == 1 && f.back().size() == 1) {
                signal = f.back();
                groups--;
            }
            Stream* stream = nullptr;
            for (Stream& st : streams)
                if (st.key == talker + signal) stream = &st;
            if (!stream) {
                streams.emplace_back();
                stream = &streams.back();
                stream->key = talker + signal;
            }
            // An empty field reads as -1, which matches no awaited message, so a sentence without
            // a message number is dropped below.
            const int total = number(f[1]), message = number(f[2]);
            if (message == 1) {
                stream->assembling.clear();
                stream->next = 2;
            } else if (stream->next == 0 || message != stream->next) {
                // A message out of turn is ignored and next stays put. If 3 follows 1, it is
                // dropped because 2 is awaited, and the set stays incomplete until 2 arrives or a
                // new message 1 restarts it.
                continue;
            } else {
                stream->next++;
            }
            for (size_t i = 4; i + 3 < 4 + groups + 3 && i < 4 + groups; i += 4) {
                // A last group cut short is still read, its missing fields counting as empty.
                auto at = [&](size_t k) { return k < 4 + groups ? number(f[k]) : -1; };
                const int n = at(i), el = at(i + 1), az = at(i + 2);
                // A group with all four fields empty is only padding, not a satellite.
                if (n == -1 && el == -1 && az == -1 && at(i + 3) == -1) continue;
                const int e = el == -1 ? 0 : el, a = az == -1 ? 0 : az;
                const char letter = letter_of(talker, n);
                // Galileo numbered from 301 is E01-E36.
                const int own = letter == 'E' && n >= 301 && n <= 336 ? n - 300 : n;
                // A satellite the receiver searches for has no place.
                stream->assembling.push_back(
                    {letter, own, e, a, el != -1 && az != -1 && e >= 0 && e <= 90 && a >= 0 && a <= 360});
            }
            if (message == total) {
                stream->complete = stream->assembling;
                // Back to 0, so that a stray later message is dropped until a new message 1 opens
                // a set.
                stream->next = 0;
            }
        }
    }
    // A satellite on two signals is one satellite.
    for (const Stream& st : streams)
        for (const Sat& sat : st.complete) {
            bool known = false;
            for (Sat& k : expected.sky)
                if (k.letter == sat.letter && k.number == sat.number) {
                    known = true;
                    // A satellite first met without a place takes the entry of a later stream that
                    // has one; otherwise the first entry stays.
                    if (!k.placed && sat.placed) k = sat;
                }
            if (!known) expected.sky.push_back(sat);
        }
    return expected;
}

// The label must match wholly in black or wholly in white; which of the two is not checked.
bool shows_either_colour(const Picture& shot, int x, int y, const std::string& text)
{
    return text_difference(shot, x, y, FONT_SMALL, COLOR_BLACK, text) == 0 ||
           text_difference(shot, x, y, FONT_SMALL, COLOR_WHITE, text) == 0;
}

// The letter is dropped if it would make the label too long: J with 193 gives J193 at four
// characters, but 193 at three.
std::string label(const Sat& s, size_t maxChars)
{
    char text[16];
    snprintf(text, sizeof text, "%02d", s.number);
    std::string plain = text;
    if (s.letter == 0) return plain;
    std::string lettered = std::string(1, s.letter) + plain;
    return lettered.size() <= maxChars ? lettered : plain;
}

struct SkyCaptureTest : ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(SkyCaptureTest, SatellitesViewShowsEverySatelliteInView)
{
    const std::vector<std::string> lines = capture_lines(GetParam());
    const Expected expected = read_capture(lines);

    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    const std::string shotPath = dir.file("sat.png");
    // The screenshot waits for a count of lines rather than a time, so its moment does not depend
    // on how fast the feed runs.
    ProgramRun run = headless_run(dir, "[comm]\nCom1Device=" + receiver.device + "\n",
                                  "F4\nF9\nwait-until:lines=" + std::to_string(intake_lines(lines)) + "\nscreenshot:" + shotPath + "\nF9\nAlt+F10\nq\n");
    // The run holds only a pointer to this feed, which points to the receiver in turn, so both
    // must outlive run_rovan.
    ReceiverFeed feed{&receiver, lines, 1};
    run.data = &feed;
    run.whileRunning = feed_once_opened;
    ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;
    const Picture shot = read_png(shotPath);
    ASSERT_EQ(shot.width, SCREEN_WIDTH);

    for (size_t k = 0; k < expected.dop.size(); ++k) {
        if (expected.dop[k].empty()) continue;
        const int y = 50 + 13 * static_cast<int>(k);
        EXPECT_EQ(text_difference(shot, 0, y, FONT_LARGE, COLOR_BLACK, expected.dop[k]), 0) << expected.dop[k];
    }

    // Every satellite with a place whose label no other label covers.
    struct Place {
        int x, y, width;
    };
    // Unplaced satellites get an entry too, so that an index means the same satellite here and in
    // expected.sky.
    std::vector<Place> places;
    for (const Sat& s : expected.sky) {
        const int width = 8 * static_cast<int>(label(s, 4).size());
        // The zenith is the centre and the horizon lies 65 pixels out; taking 90 degrees off puts
        // north at the top. Elevation 30 at azimuth 90 gives rho 43.3, so a three-character label,
        // 24 wide, starts at x 266, y 86.
        const double rho = (90 - s.elevation) / 90.0 * 65.0, a = (s.azimuth - 90) * M_PI / 180;
        places.push_back({static_cast<int>(rho * std::cos(a) + 235.0 - width / 2), static_cast<int>(rho * std::sin(a) + 86.0),
                          width});
    }
    int checked = 0;
    for (size_t i = 0; i < expected.sky.size(); ++i) {
        const Sat& s = expected.sky[i];
        if (!s.placed) continue;
        bool alone = true;
        for (size_t j = 0; j < places.size(); ++j)
            if (j != i && expected.sky[j].placed && places[i].x < places[j].x + places[j].width &&
                places[j].x < places[i].x + places[i].width && std::abs(places[i].y - places[j].y) < 8)
                alone = false;
        if (!alone) continue;
        SCOPED_TRACE(label(s, 4));
        EXPECT_TRUE(shows_either_colour(shot, places[i].x, places[i].y, label(s, 4)));
        checked++;
    }
    // Keeps the loop above from passing without having compared a single label.
    if (expected.sky.size() >= 3) {
        EXPECT_GT(checked, 0);
    }

    // As many channels as there are satellites, up to twelve; the rest empty.
    const size_t channels = std::min<size_t>(expected.sky.size(), 12);
    for (size_t c = 0; c < 12; ++c) {
        SCOPED_TRACE("channel " + std::to_string(c + 1));
        const int x = 330 + 24 * static_cast<int>(c);
        // A column is 24 pixels, three characters of 8, so three spaces cover it. With five
        // satellites the columns from x 450 on must be blank. Satellites without a place count as
        // well.
        const bool blank = text_difference(shot, x, 119, FONT_SMALL, COLOR_BLACK, "   ") == 0;
        EXPECT_EQ(blank, c >= channels);
    }
}

INSTANTIATE_TEST_SUITE_P(RealCaptures, SkyCaptureTest,
                         ::testing::Values("ac12.log", "april6_2019.log", "beidou-bd.log", "bu353-glonass.log",
                                           "com-1289.log", "firefly-II.log", "garmin48.log", "haicom-305N.log",
                                           "hp58534a.log", "humminbird-M37.log", "jl-micro-jlt.log", "myguide-3100.log",
                                           "sl869.log", "telit-pls83-w.log", "tn200-all.log", "tomtom-mkII.log",
                                           "triton400.log"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique: com-1289.log becomes com_1289. Captures that differ only
                             // after the first dot would clash.
                             std::string name = info.param;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
