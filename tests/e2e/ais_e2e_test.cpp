// The real binary tracking a receiver that sends positions and AIS in one
// stream through a pseudo-terminal: every AIS message decoded (a '<' in a
// payload is data, not TAIP's end), printed by --print-ais as gpsdecode
// reports the same lines, and the positions between them still decoded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/ais_encoder.h"
#include "sim/sim_support.h"
#include "support/fake_receiver.h"
#include "support/scripted_run.h"

// The same sentences go two ways, through gpsdecode alone and through the program mixed with
// fixes, and the two sets of JSON are compared message by message in order. The counts are tied
// together: 58 encoded messages and one in two fragments make 60 sentences, which 20 seconds of
// three use up.
TEST(AisE2E, PositionsAndAisInOneStream)
{
    std::vector<std::string> ais = {
        // A static report whose first fragment holds a '<'.
        "!AIVDM,2,1,3,B,55P5TL01VIaAL@7WKO@mBplU@<PDhh000000001S;AJ::4A80?4i@E53,0*3E",
        "!AIVDM,2,2,3,B,1@0000000000000,2*55",
    };
    // Every third message is type 18, the rest type 1, and the talker alternates. At i = 57 the
    // fields reach 57.0 knots and 342 degrees, so no speed, course or heading runs out of range.
    for (uint32_t i = 0; i < 58; ++i) {
        AisMessage m;
        m.type = static_cast<uint8_t>(i % 3 ? 1 : 18);
        m.mmsi = 238000000 + i;
        m.hasPosition = true;
        // Positions are in 1/10000 minute, 600000 to a degree. The cast may drop a unit, which
        // does no harm: the expected values are decoded from the same sentences.
        m.lat = static_cast<int32_t>((44.0 + i / 1000.0) * 600000);
        m.lon = static_cast<int32_t>((15.2 - i / 1000.0) * 600000);
        m.speed = static_cast<uint16_t>(10 * i);
        m.course = static_cast<uint16_t>(60 * i);
        m.heading = static_cast<uint16_t>(6 * i);
        m.turn = 0;
        m.second = static_cast<uint8_t>(i % 60);
        for (const std::string& s : ais_sentences(ais_message_bits(m), i % 2 ? "AI" : "AB", false, 'A', 0)) ais.push_back(s);
    }
    std::vector<std::string> lines;
    size_t next = 0;
    for (int second = 0; second < 20; ++second) {
        char rmc[96], gga[96];
        snprintf(rmc, sizeof rmc, "GPRMC,1200%02d,A,4407.0000,N,01512.0000,E,5.0,090.0,030127,,", second);
        snprintf(gga, sizeof gga, "GPGGA,1200%02d,4407.0000,N,01512.0000,E,1,08,1.0,10.0,M,40.0,M,,", second);
        lines.push_back(nmea_sentence(rmc));
        lines.push_back(nmea_sentence(gga));
        // The two fragments of the static report follow each other here, in second 0.
        for (int k = 0; k < 3 && next < ais.size(); ++k) lines.push_back(ais[next++] + "\r\n");
    }
    // The loop above would silently leave out sentences beyond 60, while gpsdecode gets them all.
    ASSERT_EQ(next, ais.size());
    std::string aisText;
    for (const std::string& s : ais) aisText += s + "\r\n";
    const std::vector<std::string> expected = gpsdecode(aisText);
    // One report per message, not per sentence: the two fragments give one.
    ASSERT_EQ(expected.size(), 59u);

    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir dir;
    ProgramRun run = headless_run(dir, "[comm]\nCom1Device=" + receiver.device + "\n",
                                  "F9\nwait-until:lines=" + std::to_string(intake_lines(lines)) + "\nF9\nAlt+F10\nq\n",
                                  {"--print-ais", "--print-summary", dir.file("raw.log")});
    ReceiverFeed feed{&receiver, lines, 1};
    run.data = &feed;
    run.whileRunning = feed_once_opened;
    const ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;

    std::vector<std::string> printed, summaries;
    for (const std::string& line : text_lines(result.out)) {
        if (line.rfind("{", 0) == 0) printed.push_back(line);
        else summaries.push_back(line);
    }
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(printed.size(), expected.size()) << result.out;
    for (size_t i = 0; i < printed.size(); ++i) {
        SCOPED_TRACE(printed[i]);
        for (const char* key : {"type", "mmsi", "lat", "lon", "speed", "course", "heading", "shipname", "destination"})
            if (printed[i].find(std::string("\"") + key + "\":") != std::string::npos) {
                // Text and number are joined so that one comparison serves both kinds of field,
                // such as shipname and mmsi.
                EXPECT_EQ(json_text(printed[i], key) + std::to_string(json_number(printed[i], key)),
                          json_text(expected[i], key) + std::to_string(json_number(expected[i], key)))
                    << key << " in\n" << expected[i];
            }
    }
    // Every position still came through, and the raw log kept every line.
    EXPECT_GE(summaries.size(), 20u);
    // 100 lines: 40 position sentences and 60 AIS sentences.
    EXPECT_EQ(read_lines(dir.file("raw.log")).size(), lines.size());
}
