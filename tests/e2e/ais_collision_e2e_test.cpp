// The collision alarm in the real binary: of three AIS vessels around our
// ship sailing north, the one meeting us head on in six minutes sets it
// off, named; the one opening and the one in company do not.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "receiver/ais.h"
#include "sim/ais_encoder.h"
#include "support/fake_receiver.h"
#include "support/scripted_run.h"

namespace {

// A vessel `east` and `north` miles from N 44 07, E 15 12.
AisMessage vessel(uint32_t mmsi, double east, double north, double speed, double course)
{
    AisMessage m;
    m.type = 1;
    m.mmsi = mmsi;
    m.hasPosition = true;
    const double lat = 44 + 7.0 / 60 + north / 60.0, lon = 15.2 + east / 60.0 / std::cos(lat * M_PI / 180);
    m.lat = static_cast<int32_t>(std::lround(lat * 600000));
    m.lon = static_cast<int32_t>(std::lround(lon * 600000));
    m.speed = static_cast<uint16_t>(std::lround(speed * 10));
    m.course = static_cast<uint16_t>(std::lround(course * 10));
    m.heading = static_cast<uint16_t>(std::lround(course));
    m.turn = 0;
    return m;
}

void add(std::vector<std::string>* lines, const AisMessage& m)
{
    for (const std::string& s : ais_sentences(ais_message_bits(m), "AI", false, 'A', 2)) lines->push_back(s + "\r\n");
}

}  // namespace

TEST(AisCollisionE2E, TheVesselOnACollisionCourseAndNoOther)
{
    std::vector<std::string> lines;
    AisMessage name;
    name.type = 5;
    name.mmsi = 238000001;
    name.shipname = "TRAMONTANA";
    add(&lines, name);
    add(&lines, vessel(238000001, 0, 2, 10, 180));   // head on: meets us in 6 minutes
    add(&lines, vessel(238000002, 2, 0, 12, 90));    // abeam and opening
    add(&lines, vessel(238000003, 1, 1, 10, 0));     // in company, 1.4 miles off
    for (int second = 0; second < 3; ++second)
        lines.push_back(nmea_sentence("GPRMC,1200" + std::to_string(10 + second) +
                                      ",A,4407.0000,N,01512.0000,E,10.0,000.0,030127,,"));

    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    ProgramRun run = headless_run(dir, "[comm]\nCom1Device=" + receiver.device + "\n",
                                  "F9\nwait-until:lines=" + std::to_string(intake_lines(lines)) + "\nF9\nAlt+F10\nq\n",
                                  {"--alarm", "collision=0.5nm,20"});
    ReceiverFeed feed{&receiver, lines, 2};
    run.data = &feed;
    run.whileRunning = feed_once_opened;
    const ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;

    std::vector<std::string> alarms;
    for (const std::string& line : text_lines(result.err))
        if (line.rfind("rovan: alarm collision:", 0) == 0) alarms.push_back(line);
    ASSERT_EQ(alarms.size(), 1u) << result.err;
    EXPECT_NE(alarms[0].find("TRAMONTANA"), std::string::npos) << alarms[0];
    EXPECT_NE(alarms[0].find("in 6 min"), std::string::npos) << alarms[0];
}
