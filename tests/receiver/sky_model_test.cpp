// The sky through its sentences: which satellites are in view, which are
// used, and the DOP, after GSV and GSA sentences pass the decoders of the
// sentence table.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "receiver/sentence_table.h"
#include "rx_support.h"

namespace {

// Checks what the GSV and GSA decoders leave in an AppContext: the satellites in view, the used
// lists and the DOP report. Sentences go in as text through feed(), which picks the decoder by
// table lookup, and the result is read back as short names such as "G5" by in_view() and used().
// Time comes from fakeTicks, which the tests advance by hand to age sets and lists without
// waiting. GSV sentences have to be fed before GSA ones, because used() looks only at satellites
// already in view. Some tables run each case on a fresh context, while others carry state from
// case to case on purpose.
uint32_t fakeTicks = 0;
uint32_t fake_ticks() { return fakeTicks; }

// GoogleTest builds a new fixture for each test, so contexts are not shared between tests.
// fakeTicks is a global and does outlive them, which is why SetUp puts it back to 1000.
struct SkyTest : ::testing::Test {
    void SetUp() override
    {
        fakeTicks = 1000;
        host_clock_inject(nullptr, fake_ticks);
    }
    // Passes null in place of fake_ticks, so that tests running later in the same process are not
    // left on the fake clock.
    void TearDown() override { host_clock_inject(nullptr, nullptr); }
    // Member initialisers run before SetUp, so this first context is made before the fake clock is
    // injected. Contexts assigned inside a test body are made after it.
    std::unique_ptr<AppContext> ctx = rx_context();

    // Through the sentence table, as the intake dispatches.
    int16_t feed(const char* sentence)
    {
        // A sentence without a row in the table gives 0, the same value a refusing decoder gives.
        // An expected 0 therefore does not tell the two apart.
        const SentenceEntry* row = sentence_lookup(sentence);
        return row ? rx_decode(row->decoder, ctx.get(), sentence) : 0;
    }
    void feed_all(const std::vector<const char*>& sentences)
    {
        // The expectation is not fatal: after a refused sentence the rest are still fed, and the
        // trace names the sentence that failed.
        for (const char* s : sentences) {
            SCOPED_TRACE(s);
            EXPECT_EQ(feed(s), 1);
        }
    }
    // The sky in view, as "G05" (constellation letter, number), with "@el/az/snr"
    // when asked, and "-" for a satellite without a place on the plot.
    std::vector<std::string> in_view(bool details = false) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < sky_in_view_count(&ctx->sky); ++i) {
            const SkySatellite& s = sky_in_view(&ctx->sky, i);
            // The system value indexes the string, so the letters must stay in the order of the
            // system constants: 0 gives G and 7 gives the question mark. A new constant needs its
            // letter here and in used().
            std::string text = std::string(1, "GRECJIS?"[s.system]) + std::to_string(s.number);
            // The mark comes before the details, so satellite 27 without an azimuth reads
            // "G27-@0/0/0".
            if (!s.placed) text += "-";
            if (details)
                text += "@" + std::to_string(s.elevation) + "/" + std::to_string(s.azimuth) + "/" + std::to_string(s.snr);
            out.push_back(text);
        }
        return out;
    }
    // Returns a set, so the order of the lists is not checked. A used number that is not in view
    // is left out: a test must first feed a GSV group for each satellite it expects here.
    std::set<std::string> used() const
    {
        std::set<std::string> out;
        for (int i = 0; i < sky_in_view_count(&ctx->sky); ++i) {
            const SkySatellite& s = sky_in_view(&ctx->sky, i);
            if (sky_is_used(&ctx->sky, s)) out.insert(std::string(1, "GRECJIS?"[s.system]) + std::to_string(s.number));
        }
        return out;
    }
};

using Names = std::vector<std::string>;

// ---- Satellites in view ----------------------------------------------------

TEST_F(SkyTest, ThreeMessageSetCompletes)
{
    EXPECT_EQ(feed("$GPGSV,3,1,11,01,78,221,47,03,09,042,00,04,05,242,00,06,04,149,00"), 1);
    EXPECT_EQ(feed("$GPGSV,3,2,11,13,37,235,48,20,41,333,46,22,65,081,46,24,02,205,00"), 1);
    // Two of the three messages have been accepted, yet nothing is shown: a set reaches the sky
    // only when its last message arrives. The groups then add up to 4 + 4 + 3 = 11.
    EXPECT_TRUE(in_view().empty());
    EXPECT_EQ(ctx->decoded.skySetComplete, 0);
    EXPECT_EQ(ctx->decoded.satellitesChanged, 0);
    EXPECT_EQ(feed("$GPGSV,3,3,11,25,20,108,,27,,281,00,28,17,,39"), 1);

    EXPECT_EQ(ctx->decoded.skySetComplete, 1);
    EXPECT_EQ(ctx->decoded.satellitesChanged, 1);
    // Satellite sentences alone must not announce new fix data.
    EXPECT_EQ(ctx->fix.newData, 0);
    // In arrival order; an empty SNR reads as 0, an empty elevation or
    // azimuth leaves the satellite without a place on the plot.
    EXPECT_EQ(in_view(true), (Names{"G1@78/221/47", "G3@9/42/0", "G4@5/242/0", "G6@4/149/0", "G13@37/235/48",
                                    "G20@41/333/46", "G22@65/81/46", "G24@2/205/0", "G25@20/108/0", "G27-@0/0/0",
                                    "G28-@0/0/39"}));
}

TEST_F(SkyTest, LostMessageKeepsTheShownSet)
{
    // A complete one-satellite set gives the sky something to keep while the next set is still
    // being assembled.
    feed_all({"$GPGSV,1,1,01,07,10,100,30"});
    EXPECT_EQ(feed("$GPGSV,3,1,09,01,78,221,47,03,09,042,00,04,05,242,00,06,04,149,00"), 1);
    EXPECT_EQ(feed("$GPGSV,3,3,09,25,20,108,00"), 0);   // message 2 was lost
    EXPECT_EQ(in_view(), Names{"G7"});
    // The set in progress is untouched: its message 2 still counts.
    feed_all({"$GPGSV,3,2,09,09,20,108,00", "$GPGSV,3,3,09,25,20,108,00"});
    // The header announces 9 satellites but only 4 + 1 + 1 = 6 groups came. The set completes by
    // its message numbers, not by that count.
    EXPECT_EQ(in_view(), (Names{"G1", "G3", "G4", "G6", "G9", "G25"}));

    // The next first message starts over.
    feed_all({"$GPGSV,2,1,05,01,78,221,47,03,09,042,00,04,05,242,00,06,04,149,00", "$GPGSV,2,2,05,09,20,108,00"});
    // G25 is gone, so a completed set replaces the one before it from the same stream and is not
    // merged into it.
    EXPECT_EQ(in_view(), (Names{"G1", "G3", "G4", "G6", "G9"}));
}

TEST_F(SkyTest, GroupWithoutAValidNumberAbandonsTheSet)
{
    // Each of these starts with a good group for satellite 9, so the refusal has to come from the
    // second group and must discard the first one too.
    const char* const seconds[] = {
        "$GPGSV,2,2,06,09,20,108,00,00,10,100,30",     // number 0
        "$GPGSV,2,2,06,09,20,108,00,,10,100,30",       // empty number, other fields given
        "$GPGSV,2,2,06,09,20,108,00,1000,10,100,30",   // beyond 999
    };
    for (const char* second : seconds) {
        SCOPED_TRACE(second);
        ctx = rx_context();
        ASSERT_EQ(feed("$GPGSV,2,1,06,01,78,221,47,03,09,042,00,04,05,242,00,06,04,149,00"), 1);
        EXPECT_EQ(feed(second), 0);
        // This sentence is well formed and would complete the set if message 1 were still held. A
        // skipped message number, by contrast, leaves the set in progress, as
        // LostMessageKeepsTheShownSet shows.
        EXPECT_EQ(feed("$GPGSV,2,2,06,09,20,108,00"), 0);   // no set in progress any more
        EXPECT_EQ(ctx->decoded.skySetComplete, 0);
        EXPECT_TRUE(in_view().empty());
    }
}

TEST_F(SkyTest, OnlyAFirstMessageStartsASet)
{
    const char* const sentences[] = {
        "$GPGSV,3,2,11,13,37,235,48",
        "$GPGSV,0,0,00",   // number 0 is no continuation of "no set"
        "$GPGSV,3,1",      // header fields missing
    };
    // The context is not renewed between the cases, so a refused sentence must not leave a set
    // behind for the next one to continue.
    for (const char* s : sentences) {
        SCOPED_TRACE(s);
        EXPECT_EQ(feed(s), 0);
        EXPECT_EQ(ctx->decoded.skySetComplete, 0);
        EXPECT_TRUE(in_view().empty());
    }
}

TEST_F(SkyTest, ModernSetsComplete)
{
    struct Case {
        const char* legend;
        std::vector<const char*> sentences;
        Names inView;
    };
    // A satellite group is four fields, so a single field left over is the signal ID: in
    // "16,24,180,,30,00,300,,1" two groups are followed by signal 1. Wholly empty groups are
    // padding and are skipped. The talker decides what a number means: 33 is S33 under GP but E33
    // under GA, and 301 becomes E1. A satellite repeated within a set, such as number 1 on signal
    // 6, is shown once, at its first place.
    const Case cases[] = {
        {"GPS 32 and SBAS numbers", {"$GPGSV,1,1,02,32,10,100,30,33,20,200,40"}, {"G32", "S33"}},
        {"GLONASS and QZSS by number under GP",
         {"$GPGSV,1,1,03,65,10,100,30,96,20,200,40,193,30,300,20"}, {"R65", "R96", "J193"}},
        {"a number in no range", {"$GNGSV,1,1,01,120,10,100,30"}, {"?120"}},
        {"thirteen satellites",
         {"$GPGSV,4,1,13,01,10,010,10,02,10,010,10,03,10,010,10,04,10,010,10",
          "$GPGSV,4,2,13,05,10,010,10,06,10,010,10,07,10,010,10,08,10,010,10",
          "$GPGSV,4,3,13,09,10,010,10,10,10,010,10,11,10,010,10,12,10,010,10", "$GPGSV,4,4,13,13,10,010,10"},
         {"G1", "G2", "G3", "G4", "G5", "G6", "G7", "G8", "G9", "G10", "G11", "G12", "G13"}},
        {"padded empty groups", {"$GPGSV,1,1,02,25,25,224,31,29,12,267,34,,,,,,,,"}, {"G25", "G29"}},
        {"a trailing comma", {"$GPGSV,1,1,01,07,10,100,30,"}, {"G7"}},
        {"the signal ID is no satellite", {"$GPGSV,1,1,02,16,24,180,,30,00,300,,1"}, {"G16", "G30"}},
        {"a signal ID alone", {"$GPGSV,1,1,00,8"}, {}},
        {"one set numbered across two signals",
         {"$GPGSV,3,1,06,01,10,010,10,02,10,010,10,1", "$GPGSV,3,2,06,03,10,010,10,04,10,010,10,1",
          "$GPGSV,3,3,06,05,10,010,10,01,10,010,20,6"},
         {"G1", "G2", "G3", "G4", "G5"}},
        {"QZSS talker, padded", {"$QZGSV,1,1,01,193,34,332,,,,,,,,,,,,,"}, {"J193"}},
        {"Galileo talker, numbered from 301 too", {"$GAGSV,1,1,02,301,26,315,40,33,53,047,47,7"}, {"E1", "E33"}},
        {"Galileo by number", {"$GNGSV,1,1,02,336,26,315,40,07,53,047,47"}, {"E36", "G7"}},
        {"signal ID 0 is all signals", {"$GPGSV,1,1,03,07,10,329,38,08,13,286,38,10,61,297,38,0"}, {"G7", "G8", "G10"}},
        {"searching: a channel, no place",
         {"$GPGSV,1,1,04,21,,,42,28,,,52,26,10,,48,25,,100,45"}, {"G21-", "G28-", "G26-", "G25-"}},
        {"BeiDou talkers", {"$BDGSV,1,1,01,01,30,046,22", "$GBGSV,1,1,01,21,30,046,22"}, {"C1", "C21"}},
        {"GLONASS and NavIC talkers", {"$GLGSV,1,1,01,66,40,075,48", "$GIGSV,1,1,01,05,40,075,48"}, {"R66", "I5"}},
        {"out of range: kept, without a place",
         {"$GPGSV,1,1,04,10,91,100,30,11,10,361,30,12,-5,100,30,14,10,-5,30"}, {"G10-", "G11-", "G12-", "G14-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // The sky joins the sets of several streams, so without a fresh context satellites of
        // earlier cases would show up in later ones.
        ctx = rx_context();
        feed_all(c.sentences);
        EXPECT_EQ(in_view(), c.inView);
        // This holds for the set with no satellites as well: completing an empty set still counts
        // as a change.
        EXPECT_EQ(ctx->decoded.satellitesChanged, 1);
    }
}

TEST_F(SkyTest, EachStreamAssemblesApartAndTheSkyIsTheirUnion)
{
    // GLONASS and a second GPS signal arrive in the middle of the GPS set
    // and do not break its sequence.
    feed_all({"$GPGSV,2,1,05,02,51,278,26,07,00,274,18,08,77,310,32,10,52,060,50,1",
              "$GLGSV,1,1,02,66,40,075,48,82,56,327,48,1", "$GPGSV,1,1,02,08,77,310,44,10,52,060,20,8",
              "$GPGSV,2,2,05,14,,,30,1"});
    // Satellite 8 takes 44 from signal 8 over 32 from signal 1 but keeps its place in the first
    // list. The signal 1 set is shown first although it was the last to complete.
    EXPECT_EQ(in_view(true), (Names{"G2@51/278/26", "G7@0/274/18", "G8@77/310/44", "G10@52/60/50", "G14-@0/0/30",
                                    "R66@40/75/48", "R82@56/327/48"}));
    // Satellite 10 came on two signals: shown once, with the stronger one.
    const SkySatellite* ten = sky_find(&ctx->sky, SKY_GPS, 10);
    ASSERT_NE(ten, nullptr);
    EXPECT_EQ(ten->snr, 50);
}

TEST_F(SkyTest, AStreamWithoutANewSetDropsOutAfterTenSeconds)
{
    feed_all({"$GLGSV,1,1,01,66,40,075,48", "$GPGSV,1,1,01,07,10,100,30"});
    // Both sets arrived at tick 1000, so at 1182 the GLONASS set is 182 ticks old and stays. One
    // tick later it is 183 old and drops out, so the limit itself still counts as fresh.
    fakeTicks += 182;   // ten seconds later GLONASS is still shown
    // The sentences above have already set this flag. Without clearing it, the check below would
    // pass whatever the next set did.
    ctx->decoded.satellitesChanged = 0;
    feed_all({"$GPGSV,1,1,01,07,10,100,31"});
    EXPECT_EQ(in_view(), (Names{"R66", "G7"}));
    EXPECT_EQ(ctx->decoded.satellitesChanged, 1);
    fakeTicks += 1;
    feed_all({"$GPGSV,1,1,01,07,10,100,32"});
    EXPECT_EQ(in_view(), Names{"G7"});
}

// ---- Used satellites and DOP -----------------------------------------------

TEST_F(SkyTest, GsaTable)
{
    // Holds the numbers the accepted cases list, since used() cannot report a satellite that is
    // not in view.
    const char* const sky[] = {
        "$GPGSV,3,1,11,04,10,100,30,05,10,100,30,09,10,100,30,12,10,100,30",
        "$GPGSV,3,2,11,24,10,100,30,31,10,100,30,32,10,100,30",
        "$GPGSV,3,3,11,01,10,100,30,02,10,100,30,03,10,100,30,33,10,100,30",
    };
    // After the mode letter and the fix dimension come the satellite fields, then PDOP, HDOP, VDOP
    // and perhaps a system ID. The long rows have 15 and 18 satellite fields instead of 12, and
    // their HDOP of 1.5 stands between two values of 1.0, so reading one field off is noticed. For
    // rows with result 0 the hdop column is not compared.
    struct Case {
        const char* sentence;
        int16_t result;
        std::set<std::string> used;
        float hdop;
    } cases[] = {
        {"$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1", 1, {"G4", "G5", "G9", "G12", "G24"}, 1.3f},
        {"$GPGSA,A,3,04,32,33,,,,,,,,,,2.5,1.3,2.1", 1, {"G4", "G32", "S33"}, 1.3f},
        {"$GNGSA,M,2,01,31,,,,,,,,,,,2.5,10.0,2.1,1", 1, {"G1", "G31"}, 10.0f},
        {"$GPGSA,A,3,01,02,03,04,05,09,12,24,31,32,33,,1.0,1.0,1.0", 1,
         {"G1", "G2", "G3", "G4", "G5", "G9", "G12", "G24", "G31", "G32", "S33"}, 1.0f},
        // Whatever the DOPs: large ones as they are, empty ones unknown.
        {"$GPGSA,A,3,04,05,,,,,,,,,,,2.5,10.1,2.1", 1, {"G4", "G5"}, 10.1f},
        {"$GPGSA,A,3,04,05,,,,,,,,,,,99.99,99.99,99.99", 1, {"G4", "G5"}, 99.99f},
        {"$GPGSA,A,2,04,05,,,,,,,,,,,2.5,,", 1, {"G4", "G5"}, DOP_UNKNOWN},
        {"$GPGSA,A,3,04,05,,,,,,,,,,,2.5,1.3,", 1, {"G4", "G5"}, 1.3f},
        // However many satellite fields.
        {"$GPGSA,A,3,01,02,03,04,05,09,12,24,31,32,33,,,,,1.0,1.5,1.0", 1,
         {"G1", "G2", "G3", "G4", "G5", "G9", "G12", "G24", "G31", "G32", "S33"}, 1.5f},
        {"$GNGSA,A,3,01,02,03,04,05,09,12,24,31,32,33,,,,,,,,1.0,1.5,1.0,1", 1,
         {"G1", "G2", "G3", "G4", "G5", "G9", "G12", "G24", "G31", "G32", "S33"}, 1.5f},
        // Mode 1: no fix, nothing used, whatever it lists.
        {"$GPGSA,A,1,,,,,,,,,,,,,,,", 1, {}, DOP_UNKNOWN},
        {"$GPGSA,A,1,04,05,,,,,,,,,,,50.0,50.0,50.0", 1, {}, 50.0f},
        {"$GPGSA,X,3,04,05,,,,,,,,,,,2.5,1.3,2.1", 0, {}, 0},
        {"$GPGSA,A,4,04,05,,,,,,,,,,,2.5,1.3,2.1", 0, {}, 0},
        {"$GPGSA,A,3,-4,05,,,,,,,,,,,2.5,1.3,2.1", 0, {}, 0},
        {"$GPGSA,A,3,1000,05,,,,,,,,,,,2.5,1.3,2.1", 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        ctx = rx_context();
        for (const char* s : sky) feed(s);
        // A marker that matches no expected HDOP, so the checks below can tell a written report
        // from an untouched one.
        ctx->sky.dop.hdop = 99.0f;
        EXPECT_EQ(feed(c.sentence), c.result);
        EXPECT_EQ(used(), c.used);
        if (c.result) {
            EXPECT_FLOAT_EQ(ctx->sky.dop.hdop, c.hdop);
            EXPECT_EQ(ctx->sky.dop.valid, 1);
        } else {
            EXPECT_EQ(ctx->sky.dop.hdop, 99.0f);   // the report is replaced only on success
            EXPECT_EQ(ctx->sky.dop.valid, 0);
        }
        EXPECT_EQ(ctx->fix.newData, 0);
    }
    // Runs on the context of the last refused case, so it also shows that a refusal does not block
    // the next good report.
    ASSERT_EQ(feed("$GPGSA,M,2,04,,,,,,,,,,,,2.5,1.3,2.1"), 1);
    EXPECT_EQ(ctx->sky.dop.selectionMode, 'M');
    EXPECT_EQ(ctx->sky.dop.fixDimension, 2);
    EXPECT_FLOAT_EQ(ctx->sky.dop.pdop, 2.5f);
    EXPECT_FLOAT_EQ(ctx->sky.dop.vdop, 2.1f);
}

TEST_F(SkyTest, OneGsaPerConstellation)
{
    // Number 8 is in view for both GPS and BeiDou, and 33 for both SBAS and Galileo, so a list
    // credited to the wrong constellation gives a different name.
    feed_all({"$GPGSV,2,1,06,02,51,278,26,08,77,310,32,33,52,060,50,03,10,100,30",
              "$GPGSV,2,2,06,13,10,100,30,19,10,100,30", "$GLGSV,1,1,03,65,40,075,48,87,56,327,48,88,10,100,20",
              "$GAGSV,1,1,02,33,53,047,47,07,08,039,", "$BDGSV,1,1,01,08,09,030,39"});
    struct Case {
        const char* legend;
        std::vector<const char*> epoch;
        std::set<std::string> used;
    };
    const Case cases[] = {
        {"system IDs name the constellation",
         {"$GNGSA,A,3,02,08,,,,,,,,,,,1.6,1.3,0.9,1", "$GNGSA,A,3,65,87,,,,,,,,,,,1.6,1.3,0.9,2",
          "$GNGSA,A,3,33,,,,,,,,,,,,1.6,1.3,0.9,3", "$GNGSA,A,3,08,,,,,,,,,,,,1.6,1.3,0.9,4"},
         {"G2", "G8", "R65", "R87", "E33", "C8"}},
        {"each list is replaced by its constellation's latest",
         {"$GNGSA,A,3,02,33,,,,,,,,,,,1.6,1.3,0.9,1", "$GNGSA,A,3,,,,,,,,,,,,,1.6,1.3,0.9,3"},
         {"G2", "S33", "R65", "R87", "C8"}},
        {"without system IDs the numbers say which",
         {"$GNGSA,A,3,03,19,13,,,,,,,,,,2.75,2.56,1.00", "$GNGSA,A,3,88,,,,,,,,,,,,2.75,2.56,1.00"},
         {"G3", "G13", "G19", "S33", "R88", "C8"}},
        {"a talker names its constellation", {"$GLGSA,A,3,65,,,,,,,,,,,,2.0,1.0,1.0"},
         {"G3", "G13", "G19", "S33", "R65", "C8"}},
        {"an empty GPS report empties the GPS list", {"$GPGSA,A,3,,,,,,,,,,,,,2.0,1.0,1.0"}, {"S33", "R65", "C8"}},
        {"Galileo numbered from 301", {"$GNGSA,A,3,301,307,,,,,,,,,,,1.6,1.3,0.9"}, {"S33", "R65", "C8", "E7"}},
        {"no fix leaves nothing used", {"$GNGSA,A,1,,,,,,,,,,,,,2.0,1.0,1.0,1"}, {}},
    };
    // The context is kept from case to case, so each expected set includes what earlier cases
    // left: S33 comes from the second case and lasts until the report without a fix, even when GPS
    // reports replace or empty the GPS list. Number 301 is E1, which is not in view, so only E7
    // appears for that report.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        feed_all(c.epoch);
        EXPECT_EQ(used(), c.used);
    }
    EXPECT_EQ(ctx->sky.dop.fixDimension, 1);   // the DOP is the latest report's
    EXPECT_FLOAT_EQ(ctx->sky.dop.pdop, 2.0f);
}

TEST_F(SkyTest, UsedListsNotRenewedForTenSecondsDropOut)
{
    feed_all({"$GPGSV,1,1,02,02,51,278,26,08,77,310,32", "$GLGSV,1,1,01,65,40,075,48",
              "$GNGSA,A,3,02,,,,,,,,,,,,1.6,1.3,0.9,1", "$GNGSA,A,3,65,,,,,,,,,,,,1.6,1.3,0.9,2"});
    fakeTicks += 100;
    // Renews the GPS list at tick 1100 and replaces satellite 2 by 8, while the GLONASS list is
    // 100 ticks old and still counts.
    feed_all({"$GNGSA,A,3,08,,,,,,,,,,,,1.6,1.3,0.9,1"});
    EXPECT_EQ(used(), (std::set<std::string>{"G8", "R65"}));
    fakeTicks += 83;   // GLONASS's list is now 183 ticks old
    feed_all({"$GNGSA,A,3,08,,,,,,,,,,,,1.6,1.3,0.9,1"});
    // The sets in view date from tick 1000 and are 183 ticks old as well, yet G8 is still found.
    // No GSV set has completed since then, and a GSA report does not remove old satellites from
    // view.
    EXPECT_EQ(used(), std::set<std::string>{"G8"});
}

}  // namespace
