// The AIS decoder beside gpsd's gpsdecode on the same lines: messages of
// every decoded type with random fields (the "not available" values among
// them), made into sentences, and real receivers' lines. Every field the
// decoder writes must be in gpsdecode's report with the same value: both
// print positions to 1e-6 degree and speeds and courses to 0.1, so the texts
// must be equal. Two known differences of gpsd 3.22 are allowed for (see
// expect_same_fields).
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "receiver/ais.h"
#include "sim/ais_encoder.h"
#include "sim/sim_support.h"

namespace {

using Fields = std::map<std::string, std::string>;

// A flat JSON object's members, each value as written (strings unquoted).
Fields json_fields(const std::string& json)
{
    Fields fields;
    size_t i = 1;
    while (i < json.size() && json[i] == '"') {
        const size_t keyEnd = json.find('"', i + 1);
        const std::string key = json.substr(i + 1, keyEnd - i - 1);
        i = keyEnd + 2;   // past '"' and ':'
        std::string value;
        if (json[i] == '"') {
            for (++i; i < json.size() && json[i] != '"'; ++i) {
                if (json[i] == '\\') ++i;
                value += json[i];
            }
            ++i;
        } else {
            while (i < json.size() && json[i] != ',' && json[i] != '}') value += json[i++];
        }
        fields[key] = value;
        if (i < json.size() && json[i] == ',') ++i;
        else break;
    }
    return fields;
}

struct Random {
    std::mt19937 engine{20270103};
    uint32_t u(uint32_t low, uint32_t high) { return std::uniform_int_distribution<uint32_t>(low, high)(engine); }
    int32_t s(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(engine); }
    bool chance(int percent) { return u(1, 100) <= static_cast<uint32_t>(percent); }
    std::string text(size_t most)
    {
        static const char CHARS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -./";
        std::string t;
        const size_t n = u(0, static_cast<uint32_t>(most));
        for (size_t i = 0; i < n; ++i) t += CHARS[u(0, sizeof CHARS - 2)];
        // Blanks at the end are padding to both decoders; one at the start is text.
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    }
};

AisMessage random_message(Random& r, uint8_t type)
{
    AisMessage m;
    m.type = type;
    m.repeat = static_cast<uint8_t>(r.u(0, 3));
    m.mmsi = r.u(200000000, 775999999);
    m.hasPosition = true;
    m.lat = r.chance(10) ? AIS_LAT_NOT_AVAILABLE : r.s(-90 * 600000, 90 * 600000);
    m.lon = r.chance(10) ? AIS_LON_NOT_AVAILABLE : r.s(-180 * 600000, 180 * 600000);
    m.accuracy = r.chance(50);
    m.raim = r.chance(50);
    m.speed = static_cast<uint16_t>(r.chance(10) ? AIS_SPEED_NOT_AVAILABLE : r.chance(5) ? 1022 : r.u(0, 1021));
    m.course = static_cast<uint16_t>(r.chance(10) ? AIS_COURSE_NOT_AVAILABLE : r.u(0, 3599));
    m.heading = static_cast<uint16_t>(r.chance(10) ? AIS_HEADING_NOT_AVAILABLE : r.u(0, 359));
    m.turn = static_cast<int8_t>(r.chance(10) ? -128 : r.chance(10) ? (r.chance(50) ? 127 : -127) : r.s(-126, 126));
    m.status = static_cast<uint8_t>(r.u(0, 15));
    m.second = static_cast<uint8_t>(r.u(0, 63));
    m.maneuver = static_cast<uint8_t>(r.u(0, 2));
    m.radio = r.u(0, type == 9 || type == 18 ? (1u << 20) - 1 : (1u << 19) - 1);
    m.altitude = static_cast<uint16_t>(r.u(0, 4095));
    m.year = static_cast<uint16_t>(r.u(2020, 2030));
    m.month = static_cast<uint8_t>(r.u(1, 12));
    m.day = static_cast<uint8_t>(r.u(1, 28));
    m.hour = static_cast<uint8_t>(r.u(0, 23));
    m.minute = static_cast<uint8_t>(r.u(0, 59));
    m.aisVersion = static_cast<uint8_t>(r.u(0, 3));
    m.imo = r.u(0, 9999999);
    m.callsign = r.text(7);
    m.shipname = r.text(type == 21 ? 34 : 20);
    m.destination = r.text(20);
    m.vendorid = r.text(3);
    m.shiptype = static_cast<uint8_t>(r.u(0, 99));
    m.toBow = static_cast<uint16_t>(r.u(0, 511));
    m.toStern = static_cast<uint16_t>(r.u(0, 511));
    m.toPort = static_cast<uint8_t>(r.u(0, 63));
    m.toStarboard = static_cast<uint8_t>(r.u(0, 63));
    m.epfd = static_cast<uint8_t>(r.u(0, 8));
    m.draught = static_cast<uint8_t>(r.u(0, 255));
    m.etaMonth = static_cast<uint8_t>(r.u(0, 12));
    m.etaDay = static_cast<uint8_t>(r.u(0, 31));
    m.etaHour = static_cast<uint8_t>(r.u(0, 24));
    m.etaMinute = static_cast<uint8_t>(r.u(0, 60));
    m.dte = r.chance(50);
    m.aidType = static_cast<uint8_t>(r.u(0, 31));
    m.offPosition = r.chance(50);
    m.virtualAid = r.chance(50);
    m.assigned = r.chance(50);
    m.cs = r.chance(50);
    m.display = r.chance(50);
    m.dsc = r.chance(50);
    m.band = r.chance(50);
    m.msg22 = r.chance(50);
    m.model = static_cast<uint8_t>(r.u(0, 15));
    m.serial = r.u(0, (1u << 20) - 1);
    if (type == 21 && m.shipname.size() < 21 && r.chance(50)) m.shipname = "NAME OF TWENTY CHARS LONGER ONE";
    return m;
}

struct Compared {
    std::vector<std::string> ours;
    std::vector<std::string> theirs;
};

Compared decode_both(const std::vector<std::string>& lines)
{
    Compared c;
    AisDecoder ais;
    std::map<uint32_t, std::string> namesOfPartA;
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
        AisMessage m;
        if (!ais_take_line(&ais, line.c_str(), line.size(), 1000, &m)) continue;
        // gpsd reports a class B vessel's static data once its part B
        // follows part A, as one report with the name of part A.
        if (m.type == 24 && m.partno == 0) {
            namesOfPartA[m.mmsi] = m.shipname;
            continue;
        }
        std::string json = ais_json(m);
        if (m.type == 24 && namesOfPartA.count(m.mmsi)) {
            json.pop_back();
            json += ",\"shipname\":\"" + namesOfPartA[m.mmsi] + "\"}";
        }
        c.ours.push_back(json);
    }
    c.theirs = gpsdecode(text);
    return c;
}

void expect_same_fields(const Compared& c)
{
    ASSERT_EQ(c.ours.size(), c.theirs.size());
    for (size_t i = 0; i < c.ours.size(); ++i) {
        const Fields ours = json_fields(c.ours[i]), theirs = json_fields(c.theirs[i]);
        ASSERT_GT(ours.size(), 4u) << c.ours[i];
        for (const auto& [key, value] : ours) {
            // gpsd 3.22 reads a part B's vendor ID as the 42 bits of the
            // older standard; the 18 bits of today's are the first three of its characters.
            // gpsd 3.22 squares the rate of turn and drops its sign: a
            // turn to port is negative here, as the standard has it.
            if (key == "turn" && !value.empty() && value[0] == '-') {
                EXPECT_EQ(value.substr(1), theirs.at(key));
                continue;
            }
            if (key == "vendorid") {
                EXPECT_EQ(theirs.at(key).substr(0, value.size()), value);
                continue;
            }
            const auto found = theirs.find(key);
            ASSERT_NE(found, theirs.end()) << key << " missing from gpsdecode's\n" << c.theirs[i] << "\nours\n" << c.ours[i];
            EXPECT_EQ(value, found->second) << key << "\ngpsdecode " << c.theirs[i] << "\nours      " << c.ours[i];
        }
    }
}

}  // namespace

TEST(AisAgainstGpsdecode, EveryDecodedTypeWithRandomFields)
{
    Random r;
    std::vector<std::string> lines;
    int sequence = 0;
    for (uint8_t type : {1, 2, 3, 4, 5, 9, 18, 19, 21, 24}) {
        for (int i = 0; i < 60; ++i) {
            AisMessage m = random_message(r, type);
            if (type == 24) {
                // Part A and then part B of one vessel, as class B sends
                // them; an auxiliary craft now and then.
                m.partno = static_cast<uint8_t>(i % 2);
                if (i % 4 >= 2) {
                    m.mmsi = 980000000 + static_cast<uint32_t>(i / 2);
                    m.mothershipMmsi = 200000000 + static_cast<uint32_t>(i / 2);
                } else {
                    m.mmsi = 300000000 + static_cast<uint32_t>(i / 2);
                }
            }
            // gpsd joins a part B to the part A of its own channel only.
            const char channel = (type == 24 ? i / 2 : i) % 2 ? 'A' : 'B';
            for (const std::string& s :
                 ais_sentences(ais_message_bits(m), i % 3 ? "AI" : "AB", false, channel, sequence++ % 10))
                lines.push_back(s);
        }
    }
    const Compared c = decode_both(lines);
    EXPECT_EQ(c.ours.size(), 570u);   // nine types of 60 and 30 class B vessels
    expect_same_fields(c);
}

TEST(AisAgainstGpsdecode, RealReceiversLines)
{
    // A class A position and a two-fragment static report as a receiver
    // sent them.
    const Compared c = decode_both({
        "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A",
        "!AIVDM,2,1,3,B,55P5TL01VIaAL@7WKO@mBplU@<PDhh000000001S;AJ::4A80?4i@E53,0*3E",
        "!AIVDM,2,2,3,B,1@0000000000000,2*55",
    });
    EXPECT_EQ(c.ours.size(), 2u);
    expect_same_fields(c);
}

TEST(AisAgainstGpsdecode, TheSimulatorsTraffic)
{
    // Ten minutes of 60 vessels around a ship sailing 1.7 miles east.
    TempDir dir;
    write_file(dir.file("route.way"), "4407.0 -1512.0 0 Start\n4407.0 -1514.4 0 End\n");
    const ProgramResult sim = run_sim({"--ais", "60", "--start", "2026-06-01T10:00:00", dir.file("route.way")});
    ASSERT_EQ(sim.status, 0) << sim.err;
    std::vector<std::string> lines;
    for (const std::string& line : text_lines(sim.out))
        if (line.rfind("!AIVDM", 0) == 0) lines.push_back(line);
    const Compared c = decode_both(lines);
    EXPECT_GT(c.ours.size(), 3000u);
    expect_same_fields(c);
}
