/*
 * Feeds single sentences to the NMEA decoders and field helpers and checks the return value
 * together with what is left in the fix. Most tests are tables whose rows each start from a new
 * context, so a leftover value can only come from that row's sentence. The return value and
 * newData are checked apart, because a void sentence can be accepted without giving a position.
 * Refused rows also pin how far a decoder had stored its fields before it gave up, so moving a
 * check or a store inside a decoder can break them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "receiver/nmea_decoders.h"
#include "rx_support.h"

namespace {

constexpr int ANY = -1;   // field not checked

// What a position sentence leaves in the fix, starting from a zeroed one.
struct PositionCase {
    const char* legend;
    const char* sentence;
    // 1 means the sentence was accepted, which a void one can be too; newData is 1 only where a
    // usable position was stored.
    int16_t result;
    int16_t newData;
    int hour, minute, second;
    // Signed minutes, with north and west positive: 4807.038,N is 48 * 60 + 7.038 = 2887.038 and
    // 01131.000,E is -(11 * 60 + 31) = -691. In a refused row 0 means the field was not reached.
    float latitude, longitude;
};

// With astral set, the context behaves as if an Astral receiver had been seen, which makes the
// decoders stricter about the time field. The flag applies to the whole table, so rows with and
// without it need separate calls.
void check_position_cases(SentenceDecoder decoder, const PositionCase* cases, size_t count, bool astral = false)
{
    for (size_t i = 0; i < count; i++) {
        const PositionCase& c = cases[i];
        auto ctx = rx_context();
        ctx->decoded.astralSeen = astral;
        SCOPED_TRACE(std::string(c.legend) + ": " + c.sentence);
        EXPECT_EQ(rx_decode(decoder, ctx.get(), c.sentence), c.result);
        EXPECT_EQ(ctx->fix.newData, c.newData);
        if (c.hour != ANY) {
            EXPECT_EQ(ctx->fix.hour, c.hour);
            EXPECT_EQ(ctx->fix.minute, c.minute);
            EXPECT_EQ(ctx->fix.second, c.second);
        }
        // A float near 7391 minutes has steps of about 0.0005, so the tolerance of 0.001 leaves
        // room for the rounding of the conversion and little more.
        EXPECT_NEAR(ctx->fix.latitude, c.latitude, 1e-3);
        EXPECT_NEAR(ctx->fix.longitude, c.longitude, 1e-3);
    }
}

// The letter chooses both the limit and the sign. Exactly 90 degrees of latitude and 180 of
// longitude pass while 91 and 181 do not, and the minutes must be below 60, so 4760.0 is refused
// although 47 degrees is in range. Lower case letters, a stray comma, NaN and infinity are refused
// as well.
TEST(RxFieldHelpers, PositionField)
{
    struct Case {
        float value;
        char letter;
        bool ok;
        float minutes;
    } cases[] = {
        {4807.038f, 'N', true, 2887.038f},   {4759.9990f, 'N', true, 2879.999f},
        {4760.0f, 'N', false, 0},             {9000.0f, 'S', true, -5400.0f},
        {9100.0f, 'N', false, 0},             {18000.0f, 'E', true, -10800.0f},
        {18100.0f, 'W', false, 0},            {12311.12f, 'W', true, 7391.12f},
        {4807.038f, 'n', false, 0},           {4807.038f, ',', false, 0},
        {NAN, 'N', false, 0},                 {INFINITY, 'E', false, 0},
    };
    for (const Case& c : cases) {
        float out = 0.0f;
        SCOPED_TRACE(std::to_string(c.value) + " " + c.letter);
        EXPECT_EQ(nmea_position_field(c.value, c.letter, &out), c.ok);
        EXPECT_NEAR(out, c.minutes, 1e-3);   // a refusal writes nothing
    }
}

// Both helpers write the fields first and check them afterwards, so a caller that gets false finds
// the bad values in the fix. The last time, 2600000, has hour 260, which would become 4 in eight
// bits: the range check has to use the value before it is narrowed.
TEST(RxFieldHelpers, TimeAndDateStoreBeforeTheyTest)
{
    GpsFix fix;
    EXPECT_FALSE(nmea_time_field(&fix, 235960));
    EXPECT_EQ(fix.hour, 23);
    EXPECT_EQ(fix.minute, 59);
    EXPECT_EQ(fix.second, 60);
    EXPECT_TRUE(nmea_time_field(&fix, 0));
    // An hour that wraps in eight bits is still out of range.
    EXPECT_FALSE(nmea_time_field(&fix, 2600000));

    // The numbers have lost their leading zero, so 10150 is 01-01-50. Two-digit years from 50 up
    // belong to 1950 onwards and those up to 49 to the 2000s. The refused rows expect the bare 49
    // or 99, since the century is added only to a date that passed.
    struct DateCase {
        uint32_t ddmmyy;
        bool ok;
        int day, month, year;
    } dates[] = {
        {230394, true, 23, 3, 1994}, {10150, true, 1, 1, 1950},   {311249, true, 31, 12, 2049},
        {11349, false, 1, 13, 49},   {3299, false, 0, 32, 99},    {320199, false, 32, 1, 99},
    };
    for (const DateCase& d : dates) {
        SCOPED_TRACE(d.ddmmyy);
        EXPECT_EQ(nmea_date_field(&fix, d.ddmmyy), d.ok);
        EXPECT_EQ(fix.day, d.day);
        EXPECT_EQ(fix.month, d.month);
        EXPECT_EQ(fix.year, d.year);
    }
}

// The field lies between the first and the second comma and must have exactly six characters.
// Without a second comma, as in the fourth line, the answer is false even when six digits are
// there.
TEST(RxFieldHelpers, TimeFieldIsSixChars)
{
    EXPECT_TRUE(time_field_is_six_chars("$GPRMC,123519,A"));
    EXPECT_FALSE(time_field_is_six_chars("$GPRMC,123519.00,A"));
    EXPECT_FALSE(time_field_is_six_chars("$GPRMC,,A"));
    EXPECT_FALSE(time_field_is_six_chars("$GPRMC,123519"));
    EXPECT_FALSE(time_field_is_six_chars("no commas"));
}

// Read together, the refused rows give the order of the work: date, time, latitude, longitude,
// then course and variation. A bad date leaves even the time at 0, second 60 leaves only the time,
// longitude 181 leaves the latitude as well, and course 360 leaves the full position. Status V and
// mode N return 1 with newData 0, but a void sentence with all its fields empty returns 0.
TEST(RxRmc, Table)
{
    const PositionCase cases[] = {
        {"complete", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", 1, 1, 12, 35, 19,
         2887.038f, -691.0f},
        {"other talker", "$GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", 1, 1, 12, 35, 19,
         2887.038f, -691.0f},
        {"mode field after the variation", "$GPRMC,123519.00,A,4807.038,S,01131.000,W,0.0,0.0,230394,3.1,W,A", 1,
         1, 12, 35, 19, -2887.038f, 691.0f},
        {"void: accepted without data", "$GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", 1,
         0, 0, 0, 0, 0, 0},
        {"empty variation and letter", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,,", 1, 1, 12,
         35, 19, 2887.038f, -691.0f},
        {"empty course, NMEA 4.10 mode and status",
         "$GPRMC,123519.00,A,4807.038,N,01131.000,E,0.0,,230394,1.7,W,A,V", 1, 1, 12, 35, 19, 2887.038f, -691.0f},
        {"no variation fields at all", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394", 1, 1, 12, 35,
         19, 2887.038f, -691.0f},
        {"mode N: accepted without data", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W,N", 1,
         0, 0, 0, 0, 0, 0},
        {"mode N, empty variation: accepted without data",
         "$GPRMC,105025.80,A,5612.9999,N,00306.7096,W,0.0,,081009,,W,N", 1, 0, 0, 0, 0, 0, 0},
        {"empty void sentence", "$GPRMC,,V,,,,,,,,,", 0, 0, 0, 0, 0, 0, 0},
        {"empty speed refused", "$GPRMC,123519,A,4807.038,N,01131.000,E,,,230394,,", 0, 0, 0, 0, 0, 0, 0},
        {"date not a number", "$GPRMC,000231.099,A,4829.0005,N,00022.0015,E,0.15,212.28,2208-1,,,A", 0, 0, 0, 0, 0,
         0, 0},
        {"empty variation, bad date: nothing further", "$GPRMC,123519,A,4807.038,N,01131.000,E,1.0,,231394,,", 0,
         0, 0, 0, 0, 0, 0},
        {"empty variation, course 360: position left behind",
         "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,360.0,230394,,", 0, 0, 12, 35, 19, 2887.038f, -691.0f},
        {"bad date: nothing further", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,231394,003.1,W", 0, 0,
         0, 0, 0, 0, 0},
        {"second 60: time left behind", "$GPRMC,235960,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", 0, 0,
         23, 59, 60, 0, 0},
        {"bad longitude: latitude left behind",
         "$GPRMC,123519,A,4807.038,N,18100.000,E,022.4,084.4,230394,003.1,W", 0, 0, 12, 35, 19, 2887.038f, 0},
        {"course 360: position left behind", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,360.0,230394,003.1,W",
         0, 0, 12, 35, 19, 2887.038f, -691.0f},
        {"variation letter neither E nor W",
         "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,A", 0, 0, 12, 35, 19, 2887.038f,
         -691.0f},
        {"tag followed by a further letter", "$GPRMCX,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W",
         0, 0, 0, 0, 0, 0, 0},
    };
    check_position_cases(decode_gprmc, cases, std::size(cases));
}

TEST(RxRmc, CourseSpeedVariationAndDate)
{
    auto ctx = rx_context();
    ctx->settings.speedUnit = 0;   // MPH
    ASSERT_EQ(rx_decode(decode_gprmc, ctx.get(), "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
              1);
    EXPECT_EQ(ctx->fix.trueCourse, 84);
    EXPECT_EQ(ctx->fix.magneticCourse, 87);   // 84.4 + 3.1 west, truncated
    EXPECT_FLOAT_EQ(ctx->fix.magneticVariation, 3.1f);
    // The sentence gives knots, and the fix holds the chosen unit: 22.4 knots become about 25.78
    // miles an hour.
    EXPECT_NEAR(ctx->fix.speed, 22.4 * 1.151, 1e-4);
    EXPECT_EQ(ctx->fix.day, 23);
    EXPECT_EQ(ctx->fix.month, 3);
    EXPECT_EQ(ctx->fix.year, 1994);

    // The same context is used again, so the west variation of 3.1 must be replaced by an east
    // one, which is stored as negative.
    ASSERT_EQ(rx_decode(decode_gprmc, ctx.get(), "$GPRMC,123519,A,4807.038,N,01131.000,E,0,10.9,010150,003.5,E"),
              1);
    EXPECT_FLOAT_EQ(ctx->fix.magneticVariation, -3.5f);
    // 10.9 - 3.5 is 7.4, truncated to 7.
    EXPECT_EQ(ctx->fix.magneticCourse, 7);
    EXPECT_EQ(ctx->fix.year, 1950);
}

// Receivers that leave the variation or the course empty: an unknown
// variation keeps the fix's (a VTG's), a receiver at rest keeps its courses.
TEST(RxRmc, EmptyFieldsKeepWhatTheFixHas)
{
    struct Case {
        const char* legend;
        // The variation already in the fix before the sentence, in degrees with west positive. It
        // stays when the sentence has no variation or lacks its letter.
        float variationBefore;
        const char* sentence;
        float variation;
        int trueCourse, magneticCourse;
        float speed;
    } cases[] = {
        {"empty variation: the fix's, plus the course", 20.0f,
         "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,,,A", 20.0f, 84, 104, 22.4f},
        {"kept variation added as floats", 1.3f, "$GPRMC,123519,A,4807.038,N,01131.000,E,1.0,161.7,230394,,,A", 1.3f,
         161, 163, 1.0f},
        {"variation without its letter is unknown", 20.0f,
         "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,,A", 20.0f, 84, 104, 22.4f},
        {"empty course keeps the courses, the variation is stored", 20.0f,
         "$GPRMC,123519,A,4807.038,N,01131.000,E,0.0,,230394,003.1,E", -3.1f, 100, 120, 0.0f},
        {"empty course and variation", 20.0f, "$GPRMC,123519,A,4807.038,N,01131.000,E,0.5,,230394,,,A", 20.0f, 100,
         120, 0.5f},
        {"variation letter neither E nor W: refused", 20.0f,
         "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,,230394,003.1,A", 20.0f, 100, 120, 9.0f},
    };
    for (const Case& c : cases) {
        auto ctx = rx_context();
        ctx->settings.speedUnit = 1;   // KTS
        ctx->fix.magneticVariation = c.variationBefore;
        // Values that the accepted rows with a course do not produce, so a course or speed that
        // was kept can be told from one that was written.
        ctx->fix.trueCourse = 100;
        ctx->fix.magneticCourse = 120;
        ctx->fix.speed = 9.0f;
        SCOPED_TRACE(std::string(c.legend) + ": " + c.sentence);
        // A row expects refusal exactly when its speed is the 9.0 set above. An accepted row must
        // therefore not use a sentence whose speed is 9 knots.
        const bool refused = c.speed == 9.0f;
        EXPECT_EQ(rx_decode(decode_gprmc, ctx.get(), c.sentence), refused ? 0 : 1);
        EXPECT_EQ(ctx->fix.newData, refused ? 0 : 1);
        EXPECT_FLOAT_EQ(ctx->fix.magneticVariation, c.variation);
        EXPECT_EQ(ctx->fix.trueCourse, c.trueCourse);
        // The sum is made in float and then truncated. 161.7 + 1.3 rounds to 163.0 as a float and
        // gives 163, while the same two floats added in double come out just under 163 and would
        // give 162. Truncating the course first would give 162 too.
        EXPECT_EQ(ctx->fix.magneticCourse, c.magneticCourse);
        EXPECT_FLOAT_EQ(ctx->fix.speed, c.speed);
        // This holds for the refused row as well, because the date is stored before the variation
        // letter is looked at.
        EXPECT_EQ(ctx->fix.year, 1994);
    }
}

TEST(RxRmc, DoubleDotVariationIsRepaired)
{
    auto ctx = rx_context();
    // A writable array given straight to the decoder, since the repair changes the sentence in
    // place and the test wants to see the changed text.
    char line[] = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,..,E";
    EXPECT_EQ(decode_gprmc(rx_of(ctx.get()), line, &ctx->fix), 1);
    // The second dot becomes a 0, so the line keeps its length and the field reads as the number
    // .0.
    EXPECT_STREQ(line, "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,.0,E");
    EXPECT_EQ(ctx->fix.magneticVariation, 0.0f);
    EXPECT_EQ(ctx->fix.magneticCourse, 84);
    EXPECT_EQ(ctx->fix.newData, 1);
}

// The decimals are refused only because of the Astral flag: the same time, 123519.00, is accepted
// in the RMC table above. The check comes after the position has been stored, so time, latitude
// and longitude remain while newData stays 0.
TEST(RxRmc, AstralReceiverNeedsSixCharacterTime)
{
    const PositionCase cases[] = {
        {"six characters", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", 1, 1, 12, 35, 19,
         2887.038f, -691.0f},
        {"decimals: refused after the position",
         "$GPRMC,123519.00,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", 0, 0, 12, 35, 19, 2887.038f,
         -691.0f},
    };
    check_position_cases(decode_gprmc, cases, std::size(cases), true);
}

// Quality 0 and a sentence that ends before the quality leave the fix untouched. After that the
// time is stored first, then the latitude, then the longitude, and a failure keeps what came
// before it. Near 235959 a float has steps of about 0.016, so 235959.999 would round to 235960 and
// be refused for its second 60; the whole seconds have to be taken without that rounding.
TEST(RxGga, Table)
{
    const PositionCase cases[] = {
        {"complete", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", 1, 1, 12, 35, 19, 2887.038f,
         -691.0f},
        {"other talker", "$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", 1, 1, 12, 35, 19,
         2887.038f, -691.0f},
        {"quality 6", "$GPGGA,123519,4807.038,N,01131.000,E,6,08,0.9,545.4,M,46.9,M,,", 1, 1, 12, 35, 19,
         2887.038f, -691.0f},
        {"quality 0", "$GPGGA,123519,4807.038,N,01131.000,E,0,08,0.9,545.4,M,46.9,M,,", 0, 0, 0, 0, 0, 0, 0},
        {"five fields", "$GPGGA,123519,4807.038,N,01131.000,E", 0, 0, 0, 0, 0, 0, 0},
        {"bad latitude: time left behind", "$GPGGA,123519,4760.000,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", 0, 0,
         12, 35, 19, 0, 0},
        {"bad longitude letter: latitude left behind",
         "$GPGGA,123519,4807.038,N,01131.000,X,1,08,0.9,545.4,M,46.9,M,,", 0, 0, 12, 35, 19, 2887.038f, 0},
        {"bad time", "$GPGGA,126019,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", 0, 0, 12, 60, 19, 0, 0},
        // Milliseconds are in the second they belong to, which a float
        // rounds away.
        {"milliseconds", "$GPGGA,135651.997,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", 1, 1, 13, 56, 51,
         2887.038f, -691.0f},
        {"last millisecond of the day", "$GPGGA,235959.999,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", 1, 1,
         23, 59, 59, 2887.038f, -691.0f},
        {"inertial talker", "$INGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", 1, 1, 12, 35, 19,
         2887.038f, -691.0f},
    };
    check_position_cases(decode_gpgga, cases, std::size(cases));
}

// The position is enough for acceptance here, and the fields after the quality are optional. A
// sentence cut off behind the satellites or the dilution still sets the satellites but leaves the
// altitude alone.
TEST(RxGga, SatellitesAndAltitudeOnlyWhenPresent)
{
    struct Case {
        const char* sentence;
        int satellites;
        float altitude;
    } cases[] = {
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", 8, 545.4f},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08", 8, -1.0f},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9", 8, -1.0f},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1", 5, -1.0f},
        // "%c" takes the comma of an empty quality field; the scan ends there.
        {"$GPGGA,123519,4807.038,N,01131.000,E,,08,0.9,545.4,M,46.9,M,,", 5, -1.0f},
    };
    for (const Case& c : cases) {
        auto ctx = rx_context();
        // Starting values that the full sentence would overwrite with 8 and 545.4, so finding 5 or
        // -1 afterwards means the field was not stored.
        ctx->fix.satellitesUsed = 5;
        ctx->fix.altitude = -1.0f;
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(rx_decode(decode_gpgga, ctx.get(), c.sentence), 1);
        EXPECT_EQ(ctx->fix.satellitesUsed, c.satellites);
        EXPECT_FLOAT_EQ(ctx->fix.altitude, c.altitude);
        EXPECT_NEAR(ctx->fix.latitude, 2887.038f, 1e-3);
    }
}

TEST(RxGga, AstralReceiverNeedsSixCharacterTime)
{
    auto ctx = rx_context();
    ctx->decoded.astralSeen = 1;
    // The time 123519.5 has eight characters, which is refused once an Astral receiver has been
    // seen.
    EXPECT_EQ(rx_decode(decode_gpgga, ctx.get(), "$GPGGA,123519.5,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,,,"), 0);
    EXPECT_EQ(ctx->fix.satellitesUsed, 8);   // stored before the test
    EXPECT_EQ(ctx->fix.newData, 0);
}

TEST(RxVtg, Table)
{
    struct Case {
        const char* sentence;
        int16_t result;
        int trueCourse, magneticCourse;
        // The variation is magnetic minus true course, brought into the range of half a circle. 10
        // - 350 is -340 and becomes 20, 350 - 10 is 340 and becomes -20, and 34.4 - 54.7 stays
        // -20.3.
        float variation, speed;
    } cases[] = {
        {"$GPVTG,350.0,T,10.0,M,5.5,N,10.2,K", 1, 350, 10, 20.0f, 5.5f},
        {"$GPVTG,10.0,T,350.0,M,5.5,N,10.2,K", 1, 10, 350, -20.0f, 5.5f},
        {"$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A", 1, 54, 34, -20.3f, 5.5f},
        {"$GNVTG,054.7,T,034.4,M,005.5,N,010.2,K", 1, 54, 34, -20.3f, 5.5f},
        {"$GPVTG,054.7,T,034.4,M,005.5,N", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto ctx = rx_context();
        // Set beforehand so that a decoder touching time or position would show.
        ctx->fix.hour = 7;
        ctx->fix.latitude = 100.0f;
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(rx_decode(decode_gpvtg, ctx.get(), c.sentence), c.result);
        EXPECT_EQ(ctx->fix.newData, c.result);
        EXPECT_EQ(ctx->fix.trueCourse, c.trueCourse);
        EXPECT_EQ(ctx->fix.magneticCourse, c.magneticCourse);
        EXPECT_NEAR(ctx->fix.magneticVariation, c.variation, 1e-4);
        // No unit is set in this test, and the expected speed is the knots field unchanged, so it
        // relies on rx_context starting with knots.
        EXPECT_FLOAT_EQ(ctx->fix.speed, c.speed);
        EXPECT_EQ(ctx->fix.hour, 7);               // never time
        EXPECT_EQ(ctx->fix.latitude, 100.0f);      // nor position
    }
}

// A course may be empty: without the magnetic one the fix's variation
// gives it; without the true one both courses stay. Mode 'N' refuses.
TEST(RxVtg, EmptyCoursesAndTheModeIndicator)
{
    // Unlike RMC and GLL, where mode N is accepted without data, VTG returns 0 for it and leaves
    // courses and speed as they were. An empty true course keeps both courses even when a magnetic
    // one is given, as in the row with 1.7, but the speed is still taken.
    struct Case {
        const char* legend;
        float variationBefore;
        const char* sentence;
        int16_t result;
        int trueCourse, magneticCourse;
        float speed;
    } cases[] = {
        {"empty magnetic: variation plus true", 20.0f, "$GPVTG,054.7,T,,M,005.5,N,010.2,K", 1, 54, 74, 5.5f},
        {"empty magnetic and its letter", 20.0f, "$GPVTG,133.96,T,,,1.93,N,3.57,K,A", 1, 133, 153, 1.93f},
        {"kept variation added as floats", 1.3f, "$GPVTG,161.7,T,,M,1.0,N,1.9,K,A", 1, 161, 163, 1.0f},
        {"empty true keeps both courses", 20.0f, "$GPVTG,,T,1.7,M,0.0,N,0.0,K,A", 1, 100, 120, 0.0f},
        {"both empty, no letters", 20.0f, "$GPVTG,,,,,0.5,N,0.9,K", 1, 100, 120, 0.5f},
        {"mode N refuses", 20.0f, "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,N", 0, 100, 120, 9.0f},
        {"mode N refuses an empty course too", 20.0f, "$GPVTG,,T,,M,0.0,N,0.0,K,N", 0, 100, 120, 9.0f},
        {"speed in knots required", 20.0f, "$GPVTG,054.7,T,,M,,N,010.2,K", 0, 100, 120, 9.0f},
        {"a course without its letter", 20.0f, "$GPVTG,054.7,,,M,005.5,N,010.2,K", 0, 100, 120, 9.0f},
        {"another type", 20.0f, "$GPVTGX,,T,,M,0.0,N,0.0,K", 0, 100, 120, 9.0f},
    };
    for (const Case& c : cases) {
        auto ctx = rx_context();
        ctx->settings.speedUnit = 1;   // KTS
        ctx->fix.magneticVariation = c.variationBefore;
        ctx->fix.trueCourse = 100;
        ctx->fix.magneticCourse = 120;
        ctx->fix.speed = 9.0f;
        SCOPED_TRACE(std::string(c.legend) + ": " + c.sentence);
        EXPECT_EQ(rx_decode(decode_gpvtg, ctx.get(), c.sentence), c.result);
        EXPECT_EQ(ctx->fix.newData, c.result);
        // The variation stays in all these rows, since it is computed only when both courses are
        // present. It is used, though: 133.96 + 20 is 153.96, truncated to a magnetic course of
        // 153.
        EXPECT_FLOAT_EQ(ctx->fix.magneticVariation, c.variationBefore);
        EXPECT_EQ(ctx->fix.trueCourse, c.trueCourse);
        EXPECT_EQ(ctx->fix.magneticCourse, c.magneticCourse);
        EXPECT_FLOAT_EQ(ctx->fix.speed, c.speed);
    }
}

TEST(RxVtg, SpeedUnitAppliesToTheNextSentence)
{
    auto ctx = rx_context();
    ASSERT_EQ(rx_decode(decode_gpvtg, ctx.get(), "$GPVTG,0,T,0,M,10.0,N,18.5,K"), 1);
    ctx->settings.speedUnit = 2;   // KMH
    // Changing the unit does not convert the speed already stored; it counts from the next decoded
    // sentence on.
    EXPECT_FLOAT_EQ(ctx->fix.speed, 10.0f);
    ASSERT_EQ(rx_decode(decode_gpvtg, ctx.get(), "$GPVTG,0,T,0,M,10.0,N,18.5,K"), 1);
    // 10 knots times 1.852 is 18.52. The sentence's own km/h field says 18.5, so this also shows
    // that the speed is converted from knots and not copied.
    EXPECT_NEAR(ctx->fix.speed, 18.52f, 1e-4);
}

// The time is stored and checked before the position although it comes after it in the sentence.
// Hour 24 therefore leaves 24:54:44 and no position, while longitude 181 leaves the time and the
// latitude. Both poles of the ranges are covered, with 90 south and 180 east accepted. The old
// form without time and status is refused and leaves nothing.
TEST(RxGll, Table)
{
    const PositionCase cases[] = {
        {"complete", "$GPGLL,4916.45,N,12311.12,W,225444,A", 1, 1, 22, 54, 44, 2956.45f, 7391.12f},
        {"other talker, NMEA 2.3 mode", "$GLGLL,4916.45,N,12311.12,W,225444.00,A,A", 1, 1, 22, 54, 44, 2956.45f,
         7391.12f},
        {"south pole, 180 east", "$GPGLL,9000.0000,S,18000.0000,E,000000,A", 1, 1, 0, 0, 0, -5400.0f, -10800.0f},
        {"last minute below 60", "$GPGLL,4759.9990,N,00000.0000,E,000000,A", 1, 1, 0, 0, 0, 2879.999f, 0.0f},
        {"void: accepted without data", "$GPGLL,4916.45,N,12311.12,W,225444,V", 1, 0, 0, 0, 0, 0, 0},
        {"mode N: accepted without data", "$GPGLL,4916.45,N,12311.12,W,225444,A,N", 1, 0, 0, 0, 0, 0, 0},
        {"old form without time and status", "$GPGLL,4916.45,N,12311.12,W", 0, 0, 0, 0, 0, 0, 0},
        {"bad time left behind", "$GPGLL,4916.45,N,12311.12,W,245444,A", 0, 0, 24, 54, 44, 0, 0},
        {"longitude 181: latitude left behind", "$GPGLL,4916.45,N,18100.0,W,225444,A", 0, 0, 22, 54, 44,
         2956.45f, 0},
        {"milliseconds", "$ECGLL,4916.45,N,12311.12,W,135651.997,A", 1, 1, 13, 56, 51, 2956.45f, 7391.12f},
    };
    check_position_cases(decode_gpgll, cases, std::size(cases));
}

// RMC has to cut the fraction off as GGA and GLL do. Read as a float, 135651.997 would round to
// 135652 and show second 52. The empty course and variation are there as well, so the sentence
// takes the path for missing fields.
TEST(RxRmc, MillisecondsStayInTheirSecond)
{
    auto ctx = rx_context();
    EXPECT_EQ(rx_decode(decode_gprmc, ctx.get(), "$GNRMC,135651.997,A,4807.038,N,01131.000,E,0.0,,230394,,,A"), 1);
    EXPECT_EQ(ctx->fix.newData, 1);
    EXPECT_EQ(ctx->fix.hour, 13);
    EXPECT_EQ(ctx->fix.minute, 56);
    EXPECT_EQ(ctx->fix.second, 51);
}

// ---- Date without RMC ------------------------------------------------------

TEST(RxZda, DatesTheFixWhenNoRmcDoes)
{
    // The date must be complete and in range, with a year of four digits, so 02 is refused. The
    // time may be empty. In contrast to nmea_date_field, a refused date leaves day, month and year
    // at 0.
    struct Case {
        const char* sentence;
        int16_t result;
        int day, month, year;
    } cases[] = {
        {"$GPZDA,201530.00,04,07,2002,00,00", 1, 4, 7, 2002},
        {"$GNZDA,201530.00,31,12,2025,,", 1, 31, 12, 2025},
        {"$GPZDA,,04,07,2002,,", 1, 4, 7, 2002},
        {"$GPZDA,201530.00,,,,00,00", 0, 0, 0, 0},   // a receiver without a date yet
        {"$GPZDA,201530.00,32,07,2002,00,00", 0, 0, 0, 0},
        {"$GPZDA,201530.00,04,13,2002,00,00", 0, 0, 0, 0},
        {"$GPZDA,201530.00,04,07,02,00,00", 0, 0, 0, 0},
        {"$GPZDA,201530.00,04,x7,2002,00,00", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        auto ctx = rx_context();
        EXPECT_EQ(rx_decode(decode_gpzda, ctx.get(), c.sentence), c.result);
        EXPECT_EQ(ctx->fix.day, c.day);
        EXPECT_EQ(ctx->fix.month, c.month);
        EXPECT_EQ(ctx->fix.year, c.year);
        EXPECT_EQ(ctx->fix.newData, 0);   // a date is no position
    }
    // A receiver that dates its RMC keeps that date.
    auto ctx = rx_context();
    // The RMC has to come first, because it is what marks the fix as dated before the ZDA with
    // another date arrives.
    ASSERT_EQ(rx_decode(decode_gprmc, ctx.get(), "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"), 1);
    // The sentence is still accepted with 1; it just does not replace the date, which stays at 23
    // March 1994.
    EXPECT_EQ(rx_decode(decode_gpzda, ctx.get(), "$GPZDA,123519.00,04,07,2002,00,00"), 1);
    EXPECT_EQ(ctx->fix.day, 23);
    EXPECT_EQ(ctx->fix.year, 1994);
}

// ---- Channel quality -------------------------------------------------------

TEST(RxPrwizch, Table)
{
    // Twelve pairs of PRN and quality are required, with the PRN at most 31 and the quality at
    // most 15. PRN 0 with quality 0 is a valid pair and fills an unused channel, but an empty pair
    // ends the scan and refuses the whole sentence.
    struct Case {
        const char* legend;
        const char* sentence;
        int16_t result;
    } cases[] = {
        {"twelve pairs, PRN 0 quality 0 valid", "$PRWIZCH,00,0,03,7,06,9,09,5,14,9,17,0,19,8,21,9,22,9,23,7,26,2,31,15",
         1},
        {"eleven pairs", "$PRWIZCH,01,8,03,7,06,9,09,5,14,9,17,0,19,8,21,9,22,9,23,7,26,2", 0},
        {"quality 16", "$PRWIZCH,01,16,03,7,06,9,09,5,14,9,17,0,19,8,21,9,22,9,23,7,26,2,28,6", 0},
        {"PRN 32", "$PRWIZCH,32,8,03,7,06,9,09,5,14,9,17,0,19,8,21,9,22,9,23,7,26,2,28,6", 0},
        {"empty pair stops early", "$PRWIZCH,01,8,,,06,9,09,5,14,9,17,0,19,8,21,9,22,9,23,7,26,2,28,6", 0},
    };
    for (const Case& c : cases) {
        auto ctx = rx_context();
        // PRN 5 is in none of the sentences, so its old quality of 3 shows whether the array was
        // replaced or left alone.
        ctx->decoded.channelQuality.quality[5] = 3;
        SCOPED_TRACE(std::string(c.legend) + ": " + c.sentence);
        EXPECT_EQ(rx_decode(decode_prwizch, ctx.get(), c.sentence), c.result);
        // The flag is raised only with an accepted sentence, so a refused one does not announce a
        // change.
        EXPECT_EQ(ctx->decoded.satellitesChanged, c.result);
        if (c.result) {
            EXPECT_EQ(ctx->decoded.channelQuality.quality[5], 0);   // a new array: unreported PRNs are 0
            // The array is indexed by PRN and not by channel: the pair 03,7 is the second one sent
            // and lands at index 3.
            EXPECT_EQ(ctx->decoded.channelQuality.quality[3], 7);
            // The last pair, 31,15, has both values at their upper limit and must still be stored.
            EXPECT_EQ(ctx->decoded.channelQuality.quality[31], 15);
        } else {
            EXPECT_EQ(ctx->decoded.channelQuality.quality[5], 3);
        }
    }
}

}  // namespace
