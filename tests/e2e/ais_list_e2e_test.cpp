// The AIS target list in the real binary: key a lists the targets, F10
// (Show) puts the Map view's cursor on the chosen one, and the
// cursor saved as a waypoint there (F1 in cursor mode) holds the
// target's position.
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
#include "support/screen_check.h"
#include "support/scripted_run.h"

TEST(AisListE2E, ShowPutsTheMapCursorOnTheTarget)
{
    TempDir dir;
    const std::string map = dir.file("blank.pcx");
    std::ofstream(map, std::ios::binary) << bytes_text(pcx_file(1280, 400, [](int, int) { return 0; }));
    ASSERT_EQ(map_write_calibration(map, AREA_CALIBRATION), 1);

    // A still vessel a minute north of the fix, on a map pixel: N 45 26, W 122 25.
    AisMessage m;
    m.type = 1;
    m.mmsi = 366000001;
    m.hasPosition = true;
    m.lat = static_cast<int32_t>(std::lround((45 + 26.0 / 60) * 600000));
    m.lon = static_cast<int32_t>(std::lround(-(122 + 25.0 / 60) * 600000));
    m.speed = 0;
    std::vector<std::string> lines;
    for (const std::string& s : ais_sentences(ais_message_bits(m), "AI", false, 'A', 1)) lines.push_back(s + "\r\n");
    for (int i = 0; i < 3; ++i)
        lines.push_back(nmea_sentence("GPGGA,12351" + std::to_string(i) + ",4525.0000,N,12225.0000,W,1,08,0.9,5.4,M,46.9,M,,"));

    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    const std::string shot = dir.file("map.png");
    ProgramRun run = headless_run(dir,
                                  "[files]\nMap=" + map + "\nUserWaypoints=" + dir.file("user.way") +
                                      "\n[comm]\nCom1Device=" + receiver.device + "\n",
                                  "F1\nF9\nwait-until:lines=" + std::to_string(intake_lines(lines)) +
                                      "\na\nscreenshot:" + dir.file("list.png") + "\nF10\nscreenshot:" + shot + "\nF1\ntext:ORCA\nF10\nF9\nAlt+F10\nq\n");
    ReceiverFeed feed{&receiver, lines, 2};
    run.data = &feed;
    run.whileRunning = feed_once_opened;
    const ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;
    if (const char* keep = getenv("ROVAN_TEST_DUMP")) write_file(std::string(keep) + "/ais-list.png", read_file(dir.file("list.png")));
    EXPECT_TRUE(title_begins_with(read_png(shot), "ROVAN 1.7 - Map"));
    const std::string saved = read_file(dir.file("user.way"));
    EXPECT_NE(saved.find("4526.0000 12225.0000"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ORCA"), std::string::npos) << saved;
}
