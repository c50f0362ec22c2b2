/*
 * Feeds hand-built TAIP reports to the RPV and RLN decoders and checks what lands in the fix. The
 * table tests hand each row to check_taip, which decodes in a context of its own and compares the
 * fix, or for a refused report only the flag, the year and the latitude. The RLN messages come
 * from one builder that takes the satellite count and the groups separately, so a row can make
 * them disagree. The last test skips the parsing and calls taip_store with numbers already split.
 */
#include <gtest/gtest.h>

#include <string>

#include "receiver/taip_decoders.h"
#include "rx_support.h"

namespace {

// In a row with result 0 the figures after it are filler, because check_taip returns before
// comparing them.
struct TaipCase {
    const char* legend;
    std::string message;
    int16_t result;
    int hour, minute, second;
    float latitude, longitude;   // minutes, north and west positive
    int heading;
    float mph;
};

void check_taip(SentenceDecoder decoder, const TaipCase& c)
{
    auto ctx = rx_context();
    // Year and variation start at values the report does not supply, so a decoder that wiped the
    // date or kept the old variation would be caught.
    ctx->fix.year = 2024;
    ctx->fix.magneticVariation = 5.0f;
    SCOPED_TRACE(std::string(c.legend) + ": " + c.message);
    EXPECT_EQ(rx_decode(decoder, ctx.get(), c.message.c_str()), c.result);
    EXPECT_EQ(ctx->fix.newData, c.result);
    EXPECT_EQ(ctx->fix.year, 2024);   // TAIP never carries a date
    if (!c.result) {
        EXPECT_EQ(ctx->fix.latitude, 0.0f);
        return;
    }
    EXPECT_EQ(ctx->fix.hour, c.hour);
    EXPECT_EQ(ctx->fix.minute, c.minute);
    EXPECT_EQ(ctx->fix.second, c.second);
    // A float near 7322 moves in steps of about 0.0005, so the tolerance allows roughly two steps.
    EXPECT_NEAR(ctx->fix.latitude, c.latitude, 1e-3);
    EXPECT_NEAR(ctx->fix.longitude, c.longitude, 1e-3);
    EXPECT_EQ(ctx->fix.trueCourse, c.heading);
    EXPECT_EQ(ctx->fix.magneticCourse, c.heading);
    EXPECT_EQ(ctx->fix.magneticVariation, 0.0f);
    EXPECT_NEAR(ctx->fix.speed, c.mph / 1.151, 1e-4);   // knots: the test context's unit
}

TEST(RxTaipRpv, Table)
{
    // The first row by hand: 15714 s is 4 h 21 min 54 s; +3739438 is 37.39438 degrees, times 60
    // gives 2243.6628 minutes; -12203846 is 122.03846 degrees west, stored as +7322.3076; then 015
    // mph, heading 120, source 1 and age 2.
    const TaipCase cases[] = {
        {"age 2", ">RPV15714+3739438-1220384601512012<", 1, 4, 21, 54, 2243.6628f, 7322.3076f, 120, 15},
        {"age 1", ">RPV15714+3739438-1220384601512011<", 1, 4, 21, 54, 2243.6628f, 7322.3076f, 120, 15},
        {"age 0", ">RPV15714+3739438-1220384601512010<", 0, 0, 0, 0, 0, 0, 0, 0},
        {"age 3", ">RPV15714+3739438-1220384601512013<", 0, 0, 0, 0, 0, 0, 0, 0},
        {"spaced fields", ">RPV 15714 +3739438 -12203846 015 120 1 2<", 1, 4, 21, 54, 2243.6628f, 7322.3076f,
         120, 15},
        {"zero degrees keep their sign: south and east", ">RPV00000-0030000+0000500000000012<", 1, 0, 0, 0, -18.0f,
         -3.0f, 0, 0},
        {"zero degrees keep their sign: north and west", ">RPV00000+0030000-0000500000000012<", 1, 0, 0, 0, 18.0f,
         3.0f, 0, 0},
        {"negative time becomes midnight", ">RPV-0001+3739438-1220384601512012<", 1, 0, 0, 0, 2243.6628f,
         7322.3076f, 120, 15},
        {"cut short", ">RPV15714+3739438-12203846015120<", 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const TaipCase& c : cases) check_taip(decode_taip_rpv, c);
}

// A long navigation report: the fixed part, then 4 characters per satellite,
// 10 reserved characters, the source and the age.
std::string rln(const std::string& latitude, const std::string& longitude, const std::string& altitude,
                const std::string& satellites, const std::string& groups, const std::string& tail)
{
    // The fixed part is 57 characters long. In it 0155 is 15.5 mph and 1205 is 120.5 degrees,
    // which the tables expect cut to 120.
    return ">RLN15714000" + latitude + longitude + altitude + "0155+0000" + "1205" + satellites + groups +
           "0123456789" + tail;
}

TEST(RxTaipRln, Table)
{
    const std::string fiveGroups = "01020304050607080910";
    // The age is looked for at 68 + 4 * count. A count of 06 with five groups puts it at 92, past
    // the 90 characters of the message, so the report is refused.
    const TaipCase cases[] = {
        {"five satellites", rln("+373943800", "-1220384600", "-00001250", "05", fiveGroups, "12<"), 1, 4, 21, 54,
         2243.6628f, 7322.3076f, 120, 15.5f},
        {"age 1", rln("+373943800", "-1220384600", "-00001250", "05", fiveGroups, "11<"), 1, 4, 21, 54,
         2243.6628f, 7322.3076f, 120, 15.5f},
        {"age 0", rln("+373943800", "-1220384600", "-00001250", "05", fiveGroups, "10<"), 0, 0, 0, 0, 0, 0, 0, 0},
        {"no satellites", rln("+373943800", "-1220384600", "-00001250", "00", "", "12<"), 1, 4, 21, 54,
         2243.6628f, 7322.3076f, 120, 15.5f},
        {"too short for its satellite count", rln("+373943800", "-1220384600", "-00001250", "06", fiveGroups, "12<"),
         0, 0, 0, 0, 0, 0, 0, 0},
        {"ends before the age", rln("+373943800", "-1220384600", "-00001250", "05", fiveGroups, "1"), 0, 0, 0, 0,
         0, 0, 0, 0},
        {"zero degrees keep their sign", rln("-005000000", "+0000600000", "+00001250", "00", "", "12<"), 1, 4, 21,
         54, -30.0f, -3.6f, 120, 15.5f},
        {"fields missing", ">RLN15714000+373943800-1220384600<", 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const TaipCase& c : cases) check_taip(decode_taip_rln, c);
}

TEST(RxTaipRln, AgeStandsAfterTheSatelliteGroups)
{
    const std::string message = rln("+373943800", "-1220384600", "-00001250", "05", "01020304050607080910", "12<");
    // 57 fixed characters, 5 * 4 for the groups and 10 reserved ones put the source at 87 and the
    // age at 88.
    ASSERT_EQ(message[88], '2');
    ASSERT_EQ(message[87], '1');
}

TEST(RxTaipRln, AltitudeAndSatellites)
{
    // Altitude is in hundredths of a metre: -00001250 gives -12.5. The rows of 50 have no whole
    // metres, so their sign has to come from the sign character.
    struct Case {
        const char* altitude;
        float metres;
    } cases[] = {
        {"-00001250", -12.5f},
        {"+00001250", 12.5f},
        {"+00000050", 0.5f},    // half a metre above, not below
        {"-00000050", -0.5f},
        {"+00000000", 0.0f},
    };
    for (const Case& c : cases) {
        auto ctx = rx_context();
        const std::string message = rln("+373943800", "-1220384600", c.altitude, "05", "01020304050607080910", "12<");
        SCOPED_TRACE(message);
        ASSERT_EQ(rx_decode(decode_taip_rln, ctx.get(), message.c_str()), 1);
        EXPECT_FLOAT_EQ(ctx->fix.altitude, c.metres);
        EXPECT_EQ(ctx->fix.satellitesUsed, 5);
    }
}

TEST(RxTaipStore, SpeedInTheChosenUnit)
{
    auto ctx = rx_context();
    ctx->settings.speedUnit = 0;   // MPH: back where it came from
    // 3661 s is 01:01:01, and 60 with 5 tenths is 60.5 mph. The 9 tenths after 359 are dropped, as
    // rounding would give a course of 360. One degree west comes in as -1 and is stored as +60
    // minutes.
    taip_store(rx_of(ctx.get()), &ctx->fix, 3661, {1, 0, false}, {-1, 0, true}, 60, 5, 359, 9);
    EXPECT_NEAR(ctx->fix.speed, 60.5f, 1e-3);
    EXPECT_EQ(ctx->fix.trueCourse, 359);
    EXPECT_EQ(ctx->fix.hour, 1);
    EXPECT_EQ(ctx->fix.minute, 1);
    EXPECT_EQ(ctx->fix.second, 1);
    EXPECT_FLOAT_EQ(ctx->fix.latitude, 60.0f);
    EXPECT_FLOAT_EQ(ctx->fix.longitude, 60.0f);
}

}  // namespace
