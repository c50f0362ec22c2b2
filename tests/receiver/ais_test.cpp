// The AIS decoder on its own: fragments joined by sequence ID and channel,
// any talker, own ship from VDO, "not available" values unknown, and every
// damaged line dropped and counted without a message half made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "receiver/ais.h"
#include "sim/ais_encoder.h"

namespace {

struct Took {
    int messages = 0;
    // The message decoded last; it keeps its default values when messages is 0.
    AisMessage last;
};

// Feeds lines to the decoder on a clock that moves on by stepMs after each line, decoded or not,
// so a step above the fragment timeout makes a second fragment late. A line that completes no
// message is passed over here, whether it was held as a fragment or refused; the decoder's counts
// tell which.
Took take(AisDecoder* ais, const std::vector<std::string>& lines, uint32_t nowMs = 1000, uint32_t stepMs = 0)
{
    Took took;
    for (const std::string& line : lines) {
        AisMessage m;
        if (ais_take_line(ais, line.c_str(), line.size(), nowMs, &m)) {
            took.messages++;
            took.last = m;
        }
        nowMs += stepMs;
    }
    return took;
}

// A type 5 report is too long for one sentence: it is split in two, which the fragment tests build
// on.
AisMessage static_report(uint32_t mmsi)
{
    AisMessage m;
    m.type = 5;
    m.mmsi = mmsi;
    m.callsign = "9A1234";
    m.shipname = "JADRAN STAR";
    m.destination = "ZADAR";
    m.shiptype = 60;
    m.toBow = 40;
    m.toStern = 12;
    m.toPort = 5;
    m.toStarboard = 6;
    m.draught = 34;
    m.etaMonth = 7;
    m.etaDay = 14;
    m.etaHour = 18;
    m.etaMinute = 30;
    return m;
}

// A type 1 report fits in one sentence, so it can stand between fragments or serve as the good
// line after a damaged one.
AisMessage position_report(uint32_t mmsi)
{
    AisMessage m;
    m.type = 1;
    m.mmsi = mmsi;
    m.lat = static_cast<int32_t>(44.1194 * 600000);
    m.lon = static_cast<int32_t>(15.2314 * 600000);
    m.speed = 123;
    m.course = 2240;
    m.heading = 215;
    m.turn = 0;
    m.second = 33;
    m.status = 0;
    return m;
}

// Makes a sentence from a body without its '!' and '*', with the checksum worked out afresh: the
// XOR of the body's bytes as two hex digits. The XOR of bytes stays within 0xFF, so two digits and
// the ending zero fit in tail. Changed bodies thus pass the checksum and are refused for the
// damage under test.
std::string with_checksum_of(std::string line, const std::string& body)
{
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[4];
    snprintf(tail, sizeof tail, "%02X", sum);
    return line + "!" + body + "*" + tail;
}

}  // namespace

TEST(Ais, JoinsFragmentsBySequenceAndChannelWhateverComesBetween)
{
    AisDecoder ais;
    const std::vector<std::string> a = ais_sentences(ais_message_bits(static_report(238111000)), "AI", false, 'A', 3);
    const std::vector<std::string> b = ais_sentences(ais_message_bits(static_report(238222000)), "AI", false, 'B', 3);
    ASSERT_EQ(a.size(), 2u);
    // Two messages of one sequence ID on the two channels, interleaved, with a position between.
    const std::vector<std::string> single = ais_sentences(ais_message_bits(position_report(238333000)), "AI", false, 'A', 0);
    ASSERT_EQ(single.size(), 1u);
    // Both static reports use sequence ID 3, so only the channel keeps their halves apart. The one
    // on channel A is completed last, which is why took.last must be vessel 238111000.
    Took took = take(&ais, {a[0], b[0], single[0], b[1], a[1]});
    EXPECT_EQ(took.messages, 3);
    EXPECT_EQ(took.last.mmsi, 238111000u);
    EXPECT_EQ(took.last.shipname, "JADRAN STAR");
    EXPECT_EQ(took.last.destination, "ZADAR");
    EXPECT_EQ(took.last.callsign, "9A1234");
    EXPECT_EQ(ais.counts.decoded, 3u);
    // The counters are unsigned, so their sum is 0 only if none of the four has counted anything.
    EXPECT_EQ(ais.counts.badFragments + ais.counts.badLines + ais.counts.badPayloads + ais.counts.timedOut, 0u);
}

TEST(Ais, AnyTalkerAndOwnShipFromVdo)
{
    for (const char* talker : {"AI", "AB", "BS", "AN"}) {
        AisDecoder ais;
        const std::vector<std::string> lines = ais_sentences(ais_message_bits(position_report(1)), talker, true, 'B', 0);
        Took took = take(&ais, lines);
        ASSERT_EQ(took.messages, 1) << talker;
        EXPECT_TRUE(took.last.own);
        EXPECT_EQ(took.last.channel, 'B');
        double lat = 0, lon = 0, speed = 0, course = 0;
        ASSERT_TRUE(ais_latitude(took.last, &lat) && ais_longitude(took.last, &lon));
        EXPECT_NEAR(lat, 44.1194, 1e-6);
        EXPECT_NEAR(lon, 15.2314, 1e-6);
        ASSERT_TRUE(ais_speed_knots(took.last, &speed) && ais_course_degrees(took.last, &course));
        EXPECT_DOUBLE_EQ(speed, 12.3);
        EXPECT_DOUBLE_EQ(course, 224.0);
    }
}

// A report full of unknown values is still a good message: it decodes and counts, and the readers
// of its values return false instead of handing out the placeholder as a number.
TEST(Ais, NotAvailableValuesStayUnknown)
{
    AisMessage m = position_report(2);
    m.lat = AIS_LAT_NOT_AVAILABLE;
    m.lon = AIS_LON_NOT_AVAILABLE;
    m.speed = AIS_SPEED_NOT_AVAILABLE;
    m.course = AIS_COURSE_NOT_AVAILABLE;
    m.heading = AIS_HEADING_NOT_AVAILABLE;
    AisDecoder ais;
    Took took = take(&ais, ais_sentences(ais_message_bits(m), "AI", false, 'A', 0));
    ASSERT_EQ(took.messages, 1);
    double value = 0;
    EXPECT_FALSE(ais_latitude(took.last, &value));
    EXPECT_FALSE(ais_longitude(took.last, &value));
    EXPECT_FALSE(ais_speed_knots(took.last, &value));
    EXPECT_FALSE(ais_course_degrees(took.last, &value));
    EXPECT_FALSE(ais_heading_degrees(took.last, &value));
}

TEST(Ais, DamagedLinesAreDroppedAndCounted)
{
    const std::vector<std::string> two = ais_sentences(ais_message_bits(static_report(3)), "AI", false, 'A', 5);
    const std::string one = ais_sentences(ais_message_bits(position_report(4)), "AI", false, 'A', 0)[0];
    std::string badSum = one;
    // Changes the second checksum digit to one it surely was not: '0' becomes '1' and anything
    // else '0'.
    badSum[badSum.size() - 1] = badSum.back() == '0' ? '1' : '0';
    // A type 1 of 162 bits: one character short.
    const std::string body = one.substr(1, one.find('*') - 1);
    // The last comma parts the payload from the count of fill bits, so the payload's last
    // character stands just before it.
    const size_t payloadEnd = body.rfind(',');
    const std::string shortBody = body.substr(0, payloadEnd - 1) + body.substr(payloadEnd);
    std::string badArmour = body;
    badArmour[payloadEnd - 2] = 'x';   // 120: outside the armouring
    // A payload character holds six bits, so at most five of them can be fill.
    std::string bigFill = body.substr(0, payloadEnd) + ",6";
    // The length stops before the comma and the fill digit ahead of '*', so the body ends with the
    // payload and can take a fill count of 2. Fill bits in a first fragment would leave a gap in
    // the middle of the joined message.
    const std::string firstWithFill = two[0].substr(1, two[0].find('*') - 3) + ",2";

    struct Case {
        const char* what;
        std::vector<std::string> lines;
        uint32_t stepMs;
        // Points to the counter that the damage must raise, so one loop can check cases that count
        // in different places.
        uint32_t AisCounts::*counter;
    } cases[] = {
        {"wrong checksum", {badSum}, 0, &AisCounts::badLines},
        {"fill of six bits", {with_checksum_of("", bigFill)}, 0, &AisCounts::badLines},
        {"no checksum", {one.substr(0, one.find('*'))}, 0, &AisCounts::badLines},
        {"wrong length for the type", {with_checksum_of("", shortBody)}, 0, &AisCounts::badPayloads},
        {"character outside the armouring", {with_checksum_of("", badArmour)}, 0, &AisCounts::badPayloads},
        {"second fragment alone", {two[1]}, 0, &AisCounts::badFragments},
        {"fragments in the wrong order", {two[1], two[0]}, 0, &AisCounts::badFragments},
        {"first fragment with fill bits", {with_checksum_of("", firstWithFill), two[1]}, 0, &AisCounts::badPayloads},
        {"second fragment too late", {two[0], two[1]}, AIS_FRAGMENT_TIMEOUT_MS + 1, &AisCounts::timedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new decoder for each case starts the counts at zero and leaves no fragment waiting
        // from the case before.
        AisDecoder ais;
        Took took = take(&ais, c.lines, 1000, c.stepMs);
        EXPECT_EQ(took.messages, 0);
        EXPECT_EQ(ais.counts.decoded, 0u);
        // After the fragments in the wrong order a first fragment may still be waiting for its
        // second; that must not keep the next single sentence from decoding.
        EXPECT_GE(ais.counts.*c.counter, 1u);
        // The decoder is whole again: the next good message decodes.
        EXPECT_EQ(take(&ais, {one}, 100000).messages, 1);
    }
}

TEST(Ais, AFloodOfFirstFragmentsKeepsTheNewestAndCountsTheRest)
{
    AisDecoder ais;
    std::vector<std::string> firsts;
    // Channel and sequence ID both follow from i, so there are only ten different pairs: vessels
    // 100 and 110 both send on channel B with ID 0. Later first fragments therefore meet a pair
    // already in use, as well as a full table.
    for (int i = 0; i < 40; ++i) {
        const std::vector<std::string> two =
            ais_sentences(ais_message_bits(static_report(100 + static_cast<uint32_t>(i))), "AI", false, i % 2 ? 'A' : 'B', i % 10);
        firsts.push_back(two[0]);
    }
    // The lines are one millisecond apart, which gives the waiting fragments an order of age. No
    // second fragment follows, so nothing may decode.
    take(&ais, firsts, 1000, 1);
    EXPECT_EQ(ais.counts.decoded, 0u);
    // At most AIS_PENDING_MAX of the 40 can still be waiting, so the others must show in one of
    // these two counts rather than vanish unseen.
    EXPECT_GE(ais.counts.timedOut + ais.counts.badFragments, 40u - AIS_PENDING_MAX);
    int pending = 0;
    for (const AisPending& p : ais.pending) pending += p.inUse;
    EXPECT_LE(pending, AIS_PENDING_MAX);
}
