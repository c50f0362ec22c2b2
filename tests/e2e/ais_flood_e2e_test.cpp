// A flood of distinct vessels through the real binary: half as many again
// as the target table holds, with the receiver's fixes among them. The
// fixes keep coming, and the table keeps the vessels
// heard last: the nearest listed is the nearest of those, the farthest the
// last one sent (Show, then a waypoint at the Map view's cursor, names where).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "map/pcx_fixture.h"
#include "map/pcx_map.h"
#include "receiver/ais.h"
#include "receiver/ais_targets.h"
#include "sim/ais_encoder.h"
#include "support/fake_receiver.h"
#include "support/scripted_run.h"

namespace {
// Vessel i lies 0.004' of latitude farther north of the fix (N 45 25, W 122 25) than vessel i - 1.
double vessel_minutes(size_t i) { return 45 * 60 + 25 + 0.004 * static_cast<double>(i + 1); }

// The latitude, in minutes, of the waypoint named `name` in a waypoint file ("DDMM.MMMM DDDMM.MMMM").
double waypoint_latitude(const std::string& file, const std::string& name)
{
    for (const std::string& line : text_lines(file)) {
        if (line.find(name) == std::string::npos) continue;
        for (size_t at = 0; at + 9 <= line.size(); ++at) {
            double ddmm = 0, lon = 0;
            if (sscanf(line.c_str() + at, "%lf %lf", &ddmm, &lon) == 2 && ddmm > 4500 && ddmm < 4600 && lon > 12200)
                return std::floor(ddmm / 100) * 60 + std::fmod(ddmm, 100);
        }
    }
    return -1;
}
}  // namespace

TEST(AisFloodE2E, TheTableKeepsTheVesselsHeardLastAndFixesKeepComing)
{
    TempDir dir;
    const std::string map = dir.file("blank.pcx");
    std::ofstream(map, std::ios::binary) << bytes_text(pcx_file(1280, 400, [](int, int) { return 0; }));
    ASSERT_EQ(map_write_calibration(map, AREA_CALIBRATION), 1);

    const size_t vessels = AIS_TARGETS_MAX * 3 / 2;
    std::vector<std::string> lines;
    int fixes = 0;
    for (size_t i = 0; i < vessels; ++i) {
        AisMessage m;
        m.type = 1;
        m.mmsi = 366000000 + static_cast<uint32_t>(i);
        m.hasPosition = true;
        m.lat = static_cast<int32_t>(std::lround(vessel_minutes(i) * 10000));
        m.lon = static_cast<int32_t>(std::lround(-(122 * 60 + 25) * 10000.0));
        m.speed = 0;
        for (const std::string& s : ais_sentences(ais_message_bits(m), "AI", false, 'A', 0)) lines.push_back(s + "\r\n");
        if (i % 100 == 99) {
            char time[16];
            snprintf(time, sizeof time, "1235%02d", fixes++);
            lines.push_back(nmea_sentence(std::string("GPGGA,") + time + ",4525.0000,N,12225.0000,W,1,08,0.9,5.4,M,46.9,M,,"));
        }
    }

    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    ProgramRun run = headless_run(dir,
                                  "[files]\nMap=" + map + "\nUserWaypoints=" + dir.file("user.way") +
                                      "\n[comm]\nCom1Device=" + receiver.device + "\n",
                                  "F1\nF9\nwait-until:lines=" + std::to_string(intake_lines(lines)) +
                                      ",timeout=60\na\nF10\nF1\ntext:NEAR\nF10\nEsc\na\nEnd\nF10\nF1\ntext:FAR\nF10\nF9\nAlt+F10\nq\n",
                                  {"--print-summary"});
    run.timeoutSeconds = 90;
    ReceiverFeed feed{&receiver, lines, 0};
    run.data = &feed;
    run.whileRunning = feed_once_opened;
    const ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;

    const std::vector<std::string> out = text_lines(result.out);
    char last[32];
    snprintf(last, sizeof last, "12:35:%02d", fixes - 1);
    EXPECT_TRUE(std::any_of(out.begin(), out.end(), [&](const std::string& l) { return l.find(last) != std::string::npos; }))
        << "no summary of the last fix, " << last;

    // A map row is 1/30 minute: the two vessels' waypoints within a row of them.
    const std::string saved = read_file(dir.file("user.way"));
    EXPECT_NEAR(waypoint_latitude(saved, "NEAR"), vessel_minutes(vessels - AIS_TARGETS_MAX), 1.0 / 30) << saved;
    EXPECT_NEAR(waypoint_latitude(saved, "FAR"), vessel_minutes(vessels - 1), 1.0 / 30) << saved;
}
