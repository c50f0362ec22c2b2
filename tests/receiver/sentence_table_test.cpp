/*
 * Tests the stages between a received line and an accepted position: the checksum check, the
 * lookup of the table row whose decoder reads the line, and the filter that refuses position
 * jumps. The checksum check edits the line in place, so the tests look at both its verdict and the
 * text left for the decoder. The jump filter keeps its reference inside the GpsFix, so the result
 * of one call depends on those before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "receiver/nmea_decoders.h"
#include "receiver/receiver_init.h"
#include "receiver/reception.h"
#include "receiver/sentence_table.h"
#include "receiver/taip_decoders.h"
#include "rx_support.h"

namespace {

// A sentence of each kind the program knows, as a receiver sends it: the
// row it finds decodes it, a position sentence moves the fix, and what the
// recording keeps is the position sentences. Every row is some sentence's.
TEST(RxSentenceTable, EachKnownSentenceIsDecodedByItsRow)
{
    struct Case {
        const char* sentence;
        bool position;   // brings a position
        bool recorded;   // kept by the recording log
    } cases[] = {
        {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", true, true},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", true, true},
        {"$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K", false, true},
        {"$GPGLL,4916.45,N,12311.12,W,225444,A", true, true},
        {">RLN15714000+373943800-1220384600-000012500155+0000120500012345678912<", true, true},
        {">RPV15714+3739438-1220384601512012<", true, true},
        {"$GPGSV,1,1,02,04,40,083,46,05,17,308,41", false, false},
        {"$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1", false, false},
        {"$GPZDA,201530.00,04,07,2002,00,00", false, false},
        {"$PRWIZCH,01,15,02,14,03,13,04,12,05,11,06,10,07,09,08,08,09,07,10,06,11,05,12,04", false, false},
        {"ASTRAL", false, false},
    };
    std::vector<const SentenceEntry*> reached;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        // Each case needs an empty fix: the check below takes any nonzero coordinate as a decoded
        // position, which a fix left from the last case would satisfy. A sample at 0,0 would count
        // as having none.
        auto ctx = rx_context();
        SilentLivePort live;
        ctx->receiver.queues = live.port;
        const SentenceEntry* row = sentence_lookup(c.sentence);
        ASSERT_NE(row, nullptr);
        reached.push_back(row);
        EXPECT_NE(rx_decode(row->decoder, ctx.get(), c.sentence), 0);
        EXPECT_EQ(ctx->fix.latitude != 0 || ctx->fix.longitude != 0, c.position);
        EXPECT_EQ(row->position != 0, c.position);
        EXPECT_EQ(row->logFlag != 0, c.recorded);
    }
    // The reverse check: a row added to the table without a sample sentence above fails here. It
    // compares addresses, so sentence_lookup has to return a pointer into SentenceTable, not to a
    // copy.
    for (size_t i = 0; i < SentenceTableRows; i++)
        EXPECT_NE(std::find(reached.begin(), reached.end(), &SentenceTable[i]), reached.end()) << SentenceTable[i].tag;
}

// The two talker letters after '$' do not matter, so $GNGGA finds the $GPGGA row, but lower-case
// letters or a leading P are no talker: $PGRMC has RMC in the same place and must still find
// nothing. Other tags match as prefixes, so ASTRAL 1.0 fits and ASTRA, shorter than the tag, does
// not.
TEST(RxSentenceTable, Lookup)
{
    struct Case {
        const char* sentence;
        const char* tag;   // null: no row
    } cases[] = {
        {"$GPRMC,123519,A", "$GPRMC"},
        {"$GNGGA,123519", "$GPGGA"},
        {"$GLGSV,3,1,11", "$GPGSV"},
        {"$BDGSA,A,3", "$GPGSA"},
        {"$GAVTG,1,T", "$GPVTG"},
        {"$QZGSV,1,1", "$GPGSV"},
        {"$GIGLL,1", "$GPGLL"},
        {"$GBRMC,1", "$GPRMC"},
        {"$GQGGA,1", "$GPGGA"},
        {"$GPRMCX,1", "$GPRMC"},   // a name that merely begins with a tag
        {"$INRMC,123519,A", "$GPRMC"},   // any talker: an inertial unit's, an echo sounder's
        {"$ECGGA,123519", "$GPGGA"},
        {"$PGRMC,1", nullptr},           // a maker's own sentence, not a talker's RMC
        {"$gpRMC,1", nullptr},
        {"$GPZDA,123519", "$GPZDA"},
        {"$GNGNS,123519", nullptr},
        {"$PRWIZCH,01,2", "$PRWIZCH"},
        {"$PRWIZC", nullptr},
        {">RPV15714+3739438-1220384601512012<", ">RPV"},
        {">RLN15714000<", ">RLN"},
        {"ASTRAL 1.0", "ASTRAL"},
        {"ASTRA", nullptr},
        {"", nullptr},
        {"$G", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        const SentenceEntry* row = sentence_lookup(c.sentence);
        if (!c.tag) {
            EXPECT_EQ(row, nullptr);
        } else {
            ASSERT_NE(row, nullptr);
            EXPECT_STREQ(row->tag, c.tag);
        }
    }
}

// One line and the two settings that matter when a '$' sentence has no checksum: it is then
// refused only if live and required are both true.
struct ChecksumCase {
    const char* legend;
    const char* line;
    bool live;       // a port is open (not playback)
    bool required;   // " Require NMEA checksums"
    bool ok;
    const char* after;   // the line as the decoder then sees it
};

// The checksum is the XOR of the characters between '$' and '*', written in hex. For $GPGLL,1*0G
// the XOR is 4D while 0G reads as 0, so the line is refused; for $*00 nothing is XORed, which
// gives 0 and matches. The '*' and what follows are cut even when the sum is wrong, but a '*' with
// a single character after it stays in the line.
TEST(RxChecksum, Rules)
{
    const ChecksumCase cases[] = {
        {"correct", "$GPGLL,4916.45,N,12311.12,W,225444,A*31", true, true, true, "$GPGLL,4916.45,N,12311.12,W,225444,A"},
        {"lower-case hex", "$GPRMC,225308,A,4527.458,S,16709.165,E,000.0,094.5,060601,024.1,E*6d", true, true, true,
         "$GPRMC,225308,A,4527.458,S,16709.165,E,000.0,094.5,060601,024.1,E"},
        {"wrong", "$GPGLL,4916.45,N,12311.12,W,225444,A*32", false, false, false, "$GPGLL,4916.45,N,12311.12,W,225444,A"},
        {"not hex reads as 0", "$GPGLL,4916.45,N,12311.12,W,225444,A*ZZ", false, false, false,
         "$GPGLL,4916.45,N,12311.12,W,225444,A"},
        {"digits before a non-hex character count", "$GPGLL,1*0G", false, false, false, "$GPGLL,1"},
        {"'*' with one character: no checksum, passes when not required", "$GPGSV,3,1,11*7", true, false, true,
         "$GPGSV,3,1,11*7"},
        {"'*' with one character: no checksum, live and required fails", "$GPGSV,3,1,11*7", true, true, false,
         "$GPGSV,3,1,11*7"},
        {"missing, not required", "$GPGGA,123519,4807.038,N", true, false, true, "$GPGGA,123519,4807.038,N"},
        {"missing, required, live", "$GPGGA,123519,4807.038,N", true, true, false, "$GPGGA,123519,4807.038,N"},
        {"missing, required, playback", "$GPGGA,123519,4807.038,N", false, true, true, "$GPGGA,123519,4807.038,N"},
        {"TAIP never carries one", ">RPV15714+3739438-1220384601512012<", true, true, true,
         ">RPV15714+3739438-1220384601512012<"},
        {"banner", "ASTRAL", true, true, true, "ASTRAL"},
        {"empty line", "", true, true, true, ""},
        {"only '$' and '*'", "$*00", true, true, true, "$"},
    };
    for (const ChecksumCase& c : cases) {
        auto ctx = rx_context();
        // The checksum test only asks whether the receiver is live.
        SilentLivePort live;
        ctx->receiver.queues = c.live ? live.port : nullptr;
        ctx->settings.flags = c.required ? FLAG_REQUIRE_CHECKSUMS : 0;
        char line[256] = {};
        strcpy(line, c.line);
        SCOPED_TRACE(std::string(c.legend) + ": " + c.line);
        EXPECT_EQ(sentence_checksum_ok(rx_of(ctx.get()), line), c.ok);
        EXPECT_STREQ(line, c.after);
        // The intake's form, given the line's length, says the same.
        char measured[256] = {};
        // A second copy, since the first call may already have cut the checksum from its own line.
        strcpy(measured, c.line);
        EXPECT_EQ(sentence_checksum_ok(rx_of(ctx.get()), measured, strlen(measured)), c.ok);
        EXPECT_STREQ(measured, c.after);
    }
}

// A line from the receiver may hold a NUL byte: its text ends there, as
// every decoder sees it, and so does the checksum's.
TEST(RxChecksum, ALineWithANulIsCheckedUpToIt)
{
    auto ctx = rx_context();
    char withChecksum[] = "$GPGLL,4916.45,N,12311.12,W,225444,A*31\0*00";
    // Subtracting 1 drops only the literal's own terminator, so the length still covers the bytes
    // after the embedded NUL. A search over that whole length could take the later *00 for the
    // checksum.
    EXPECT_TRUE(sentence_checksum_ok(rx_of(ctx.get()), withChecksum, sizeof withChecksum - 1));
    EXPECT_STREQ(withChecksum, "$GPGLL,4916.45,N,12311.12,W,225444,A");
    char cutBeforeItsChecksum[] = "$GPGLL,4916.45,N\0,12311.12,W,225444,A*31";
    // The *31 lies past the NUL, so this counts as a line without a checksum, which passes because
    // the settings do not require one.
    EXPECT_TRUE(sentence_checksum_ok(rx_of(ctx.get()), cutBeforeItsChecksum, sizeof cutBeforeItsChecksum - 1));
    EXPECT_STREQ(cutBeforeItsChecksum, "$GPGLL,4916.45,N");
}

// Coordinates are in minutes, so ten degrees is 600, and a move of exactly 600 on either axis is
// already refused: 7000 to 6400 fails, 7000 to 6400.1 passes. A reference with either coordinate
// at 0 counts as unset, which lets even 7000 to -7000 through.
TEST(RxJumpFilter, TenDegreesFromTheReference)
{
    struct Case {
        const char* legend;
        float referenceLat, referenceLon, lat, lon;
        bool ok;
    } cases[] = {
        {"no reference yet", 0.0f, 0.0f, 3000.0f, 7000.0f, true},
        {"reference on the equator counts as none", 0.0f, 7000.0f, 3000.0f, -7000.0f, true},
        {"reference on Greenwich counts as none", 3000.0f, 0.0f, -3000.0f, 7000.0f, true},
        {"small move", 3000.0f, 7000.0f, 3001.0f, 6999.0f, true},
        {"just under 600", 3000.0f, 7000.0f, 3599.9f, 6400.1f, true},
        {"exactly 600 latitude", 3000.0f, 7000.0f, 3600.0f, 7000.0f, false},
        {"exactly 600 longitude", 3000.0f, 7000.0f, 3000.0f, 6400.0f, false},
        {"far jump", 3000.0f, 7000.0f, -3000.0f, 7000.0f, false},
    };
    for (const Case& c : cases) {
        GpsFix fix;
        fix.acceptedLatitude = c.referenceLat;
        fix.acceptedLongitude = c.referenceLon;
        fix.latitude = c.lat;
        fix.longitude = c.lon;
        fix.newData = 1;
        SCOPED_TRACE(c.legend);
        EXPECT_EQ(position_jump_filter(&fix, true), c.ok);
        // A refusal clears newData and leaves the reference alone; acceptance moves the reference
        // to the new position.
        EXPECT_EQ(fix.newData, c.ok ? 1 : 0);
        EXPECT_EQ(fix.acceptedLatitude, c.ok ? c.lat : c.referenceLat);
        EXPECT_EQ(fix.acceptedLongitude, c.ok ? c.lon : c.referenceLon);
        EXPECT_EQ(fix.latitude, c.lat);   // nothing is rolled back
    }
}

// The reference stays at 3000 through the refusals, so 4000 is 1000 away each time it is compared,
// while 3100 is only 100 away and becomes the new reference.
TEST(RxJumpFilter, RefusedJumpHoldsUntilBackInRange)
{
    GpsFix fix;
    fix.latitude = 3000.0f;
    fix.longitude = 7000.0f;
    ASSERT_TRUE(position_jump_filter(&fix, true));
    fix.latitude = 4000.0f;
    EXPECT_FALSE(position_jump_filter(&fix, true));
    // A sentence without a position compares the unchanged one again.
    EXPECT_FALSE(position_jump_filter(&fix, false));
    fix.latitude = 3100.0f;
    EXPECT_TRUE(position_jump_filter(&fix, true));
    EXPECT_EQ(fix.acceptedLatitude, 3100.0f);
}

// Had the old position become the reference, the first real one would be refused: latitude goes
// from -2032 to 2887, a move of 4919 against the limit of 600.
TEST(RxJumpFilter, WithoutAReferenceOnlyAPositionSetsOne)
{
    GpsFix fix;
    fix.latitude = -2032.0f;   // an old position: a Goto, the last session
    fix.longitude = -9072.0f;
    EXPECT_TRUE(position_jump_filter(&fix, false));
    EXPECT_EQ(fix.acceptedLatitude, 0.0f);
    EXPECT_EQ(fix.acceptedLongitude, 0.0f);
    fix.latitude = 2887.0f;
    fix.longitude = -691.0f;
    EXPECT_TRUE(position_jump_filter(&fix, true));
    EXPECT_EQ(fix.acceptedLatitude, 2887.0f);
    EXPECT_EQ(fix.acceptedLongitude, -691.0f);
}

}  // namespace
