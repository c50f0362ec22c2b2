// The real binary on the Satellites view, with a real capture fed through a
// pseudo-terminal: the screen at the end must show the capture's last
// complete satellite set and its last dilution report.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/screen/screen.h"
#include "support/fake_receiver.h"
#include "support/screen_check.h"
#include "support/scripted_run.h"

namespace {

int number(const std::string& field) { return field.empty() ? 0 : std::stoi(field); }

struct SkySat {
    int prn, elevation, azimuth, snr;
};

// What the capture leaves on the screen, read from its sentences here: the
// last complete satellite set, the used satellites in force when it came,
// and the last dilution report the receiver gave within range.
struct SkyPicture {
    std::vector<SkySat> sats;
    unsigned used = 0;
    std::vector<std::string> dop;
};

SkyPicture last_sky(const std::vector<std::string>& lines)
{
    SkyPicture picture;
    std::vector<SkySat> assembling;
    int next = 0;
    unsigned used = 0;
    for (const std::string& raw : lines) {
        std::string s = trimmed(raw);
        if (s.size() < 6 || !nmea_checksum_ok(s)) continue;
        std::vector<std::string> f = nmea_fields(s);
        if (s.compare(3, 3, "GSA") == 0 && f.size() >= 18) {
            float p = std::stof(f[15]), h = std::stof(f[16]), v = std::stof(f[17]);
            if (p > 10 || h > 10 || v > 10) continue;   // out of range: the report is refused
            used = 0;
            for (int i = 3; i < 15; ++i) used |= f[i].empty() ? 0u : 1u << number(f[i]);
            char text[32];
            picture.dop.clear();
            picture.dop.push_back(f[1] == "A" ? "Mode: Automatic" : "Mode: Manual   ");
            picture.dop.push_back(f[2] == "1" ? " Fix: None" : f[2] == "2" ? " Fix: 2D  " : " Fix: 3D  ");
            for (auto [name, value] : {std::pair{"PDOP", p}, {"HDOP", h}, {"VDOP", v}}) {
                snprintf(text, sizeof text, "%s: %5.2f", name, value);
                picture.dop.push_back(text);
            }
        } else if (s.compare(3, 3, "GSV") == 0) {
            int total = number(f[1]), message = number(f[2]);
            if (message == 1) {
                assembling.clear();
                next = 2;
            } else if (message != next) {
                next = 0;
                continue;
            } else {
                ++next;
            }
            auto at = [&f](size_t i) { return i < f.size() ? number(f[i]) : 0; };
            for (size_t i = 4; i < f.size(); i += 4) assembling.push_back({at(i), at(i + 1), at(i + 2), at(i + 3)});
            if (message == total) {
                picture.sats = assembling;
                picture.used = used;
                next = 0;
            }
        }
    }
    return picture;
}

// Whether the screenshot shows the text at (x, y): the same pixels as the
// platform draws for it in this process.
void expect_text(const Picture& shot, int x, int y, int font, int color, const std::string& text)
{
    EXPECT_EQ(text_difference(shot, x, y, font, color, text), 0) << "\"" << text << "\" at " << x << "," << y;
}

}  // namespace

TEST(SatellitesE2E, RealCaptureShowsItsLastSkySet)
{
    const std::vector<std::string> lines = capture_lines("haicom-305N.log");
    const SkyPicture expected = last_sky(lines);
    ASSERT_EQ(expected.sats.size(), 12u);
    ASSERT_EQ(expected.dop.size(), 5u);

    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    const std::string shotPath = dir.file("sat.png");
    ProgramRun run = headless_run(dir, "[comm]\nCom1Device=" + receiver.device + "\n",
                                  "F4\nF9\nwait-until:lines=" + std::to_string(intake_lines(lines)) + "\nscreenshot:" + shotPath + "\nF9\nAlt+F10\nq\n");
    ReceiverFeed feed{&receiver, lines, 2};
    run.data = &feed;
    run.whileRunning = feed_once_opened;
    ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;
    if (const char* keep = getenv("ROVAN_TEST_DUMP")) write_file(std::string(keep) + "/satellites.png", read_file(shotPath));
    const Picture shot = read_png(shotPath);
    ASSERT_EQ(shot.width, SCREEN_WIDTH);

    for (int k = 0; k < 5; ++k) expect_text(shot, 0, 50 + 13 * k, FONT_LARGE, COLOR_BLACK, expected.dop[k]);
    expect_text(shot, 440, 161, FONT_SMALL, COLOR_BLACK, "Channels");
    expect_text(shot, 231, 13, FONT_SMALL, COLOR_BLACK, "N");

    std::vector<std::pair<int, int>> places;
    for (const SkySat& s : expected.sats) {
        const double rho = (90 - s.elevation) / 90.0 * 65.0, a = (s.azimuth - 90) * M_PI / 180;
        places.push_back({static_cast<int>(rho * std::cos(a) + 227.0), static_cast<int>(rho * std::sin(a) + 86.0)});
    }
    for (size_t i = 0; i < expected.sats.size(); ++i) {
        const SkySat& s = expected.sats[i];
        SCOPED_TRACE("satellite " + std::to_string(s.prn));
        char prn[8];
        snprintf(prn, sizeof prn, "%02d", s.prn);
        const int color = (expected.used >> s.prn) & 1 ? COLOR_WHITE : COLOR_BLACK;
        const int x = 330 + 24 * static_cast<int>(i);
        expect_text(shot, x, 119, FONT_SMALL, color, prn);
        expect_text(shot, x, 129, FONT_SMALL, COLOR_BLACK, "  ");   // this receiver sends no channel report

        const int height = s.snr <= 65 ? (99 * (s.snr * 256 / 65)) >> 8 : 0;
        for (int y = 17; y <= 116; ++y)
            for (int dx = 0; dx < 16; ++dx)
                ASSERT_EQ(shot.at(x + dx, y), y > 116 - height ? 1 : 0) << "bar " << dx << "," << y;

        // Labels that another covers in part are not compared.
        bool alone = true;
        for (size_t j = 0; j < places.size(); ++j)
            if (j != i && std::abs(places[i].first - places[j].first) < 16 && std::abs(places[i].second - places[j].second) < 8)
                alone = false;
        if (alone) expect_text(shot, places[i].first, places[i].second, FONT_SMALL, color, prn);
    }
}
