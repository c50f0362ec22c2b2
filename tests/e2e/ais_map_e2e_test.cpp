// AIS targets on the Map view of the real binary: a vessel a mile due north
// of the position drawn where the map's scale puts it, its line of six
// minutes' travel along its course, its name beside it; a vessel off the
// window not drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "map/pcx_fixture.h"
#include "map/pcx_map.h"
#include "receiver/ais.h"
#include "sim/ais_encoder.h"
#include "support/fake_receiver.h"
#include "support/scripted_run.h"

namespace {

std::vector<std::string> ais_lines(const AisMessage& m)
{
    std::vector<std::string> lines;
    for (const std::string& s : ais_sentences(ais_message_bits(m), "AI", false, 'A', 1)) lines.push_back(s + "\r\n");
    return lines;
}

AisMessage vessel(uint32_t mmsi, double lat, double lon)
{
    AisMessage m;
    m.type = 1;
    m.mmsi = mmsi;
    m.hasPosition = true;
    m.lat = static_cast<int32_t>(std::lround(lat * 600000));
    m.lon = static_cast<int32_t>(std::lround(lon * 600000));
    m.speed = 100;      // 10 knots
    m.course = 900;     // due east
    m.heading = 90;
    m.turn = 0;
    m.second = 0;
    return m;
}

}  // namespace

TEST(AisMapE2E, ATargetAMileNorthWithItsLineAndName)
{
    TempDir dir;
    const std::string map = dir.file("blank.pcx");
    // A white map with the test area's calibration: 20 columns and 30 rows a minute.
    std::ofstream(map, std::ios::binary) << bytes_text(pcx_file(1280, 400, [](int, int) { return 0; }));
    ASSERT_EQ(map_write_calibration(map, AREA_CALIBRATION), 1);

    // The position N 45 25, W 122 25 is screen (320, 94); a mile north is a
    // minute of latitude, 30 rows up.
    std::vector<std::string> lines = ais_lines(vessel(366000001, 45 + 26.0 / 60, -(122 + 25.0 / 60)));
    AisMessage name;
    name.type = 5;
    name.mmsi = 366000001;
    name.shipname = "ORCA";
    for (const std::string& s : ais_lines(name)) lines.push_back(s);
    // Two degrees south: far off the window.
    for (const std::string& s : ais_lines(vessel(366000002, 43.4, -122.4))) lines.push_back(s);
    for (int i = 0; i < 3; ++i)
        lines.push_back(nmea_sentence("GPGGA,12351" + std::to_string(i) + ",4525.0000,N,12225.0000,W,1,08,0.9,5.4,M,46.9,M,,"));

    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    const std::string shot = dir.file("map.png");
    ProgramRun run = headless_run(dir, "[files]\nMap=" + map + "\n[comm]\nCom1Device=" + receiver.device + "\n",
                                  "F3\nF9\nwait-until:lines=" + std::to_string(intake_lines(lines)) + "\nscreenshot:" + shot +
                                      "\nF9\nAlt+F10\nq\n");
    ReceiverFeed feed{&receiver, lines, 2};
    run.data = &feed;
    run.whileRunning = feed_once_opened;
    const ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;
    if (const char* keep = getenv("ROVAN_TEST_DUMP")) write_file(std::string(keep) + "/ais-map.png", read_file(shot));
    const Picture p = read_png(shot);
    ASSERT_EQ(p.width, 640);

    const int x = 320, y = 64;
    EXPECT_EQ(p.at(x, y), 1);
    // The triangle points east: its tip six pixels on, its base three back.
    EXPECT_EQ(p.at(x + 6, y), 1);
    EXPECT_EQ(p.at(x - 3, y - 3), 1);
    EXPECT_EQ(p.at(x - 3, y + 3), 1);
    // Six minutes at 10 knots is a mile east: 1 / cos(45.43) minutes of
    // longitude, 28.5 columns.
    for (int dx = 7; dx <= 27; ++dx) EXPECT_EQ(p.at(x + dx, y), 1) << "line at " << x + dx;
    EXPECT_EQ(p.at(x + 30, y), 0);
    // Nothing north of the triangle but the map's white.
    for (int dy = 4; dy <= 20; ++dy) EXPECT_EQ(p.at(x, y - dy), 0) << dy;
    // The name below and to the right of it: some of its pixels inverted.
    int named = 0;
    for (int yy = y; yy < y + 12; ++yy)
        for (int xx = x + 7; xx < x + 7 + 4 * 8; ++xx) named += p.at(xx, yy);
    EXPECT_GT(named, 20);
}
