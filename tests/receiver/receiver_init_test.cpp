/*
 * Checks what the program sends to the receiver: the PRWIINIT initialisation sentence and the
 * reply to the ASTRAL banner. A fixture opens queues on a pseudo-terminal and holds the clock at a
 * fixed instant, so the bytes that arrive can be compared exactly. The sky-set flag links the
 * steps: the banner clears it, and channel reports send PRWIINIT only while it is clear.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "platform/host/host.h"
#include "receiver/receiver_init.h"
#include "receiver/source_queues.h"
#include "rx_support.h"
#include "support/fake_receiver.h"

namespace {

// The clock shows 12:34:56 UTC on 21 December 2026.
time_t december_morning()
{
    struct tm utc {};
    // tm_year counts from 1900 and tm_mon from 0, hence 126 and 11; timegm reads the fields as
    // UTC, whatever zone the machine has.
    utc.tm_year = 126;
    utc.tm_mon = 11;
    utc.tm_mday = 21;
    utc.tm_hour = 12;
    utc.tm_min = 34;
    utc.tm_sec = 56;
    return timegm(&utc);
}

struct RxReceiverInit : ::testing::Test {
    FakeReceiver pty;
    std::unique_ptr<AppContext> ctx = rx_context();

    void SetUp() override
    {
        host_clock_inject(december_morning, nullptr);
        // Eight hours off UTC: if the zone leaked into the sentence, hour 12 would come out as 4
        // or 20.
        ctx->settings.timezoneMinutes = -480;
        ctx->settings.flags = 0;
        std::string reason;
        ctx->receiver.queues = queues_open(pty.device.c_str(), serial_line_from_control(10), &reason);
        ASSERT_NE(ctx->receiver.queues, nullptr) << reason;
    }
    void TearDown() override
    {
        queues_close(ctx->receiver.queues);
        host_clock_inject(nullptr, nullptr);
    }
};

TEST_F(RxReceiverInit, PrwiinitCarriesUtcTimeAndDate)
{
    send_prwiinit(rx_of(ctx.get()));
    EXPECT_EQ(pty.receive(100, 300), "$PRWIINIT,V,,,,,,,100.0,0.0,M,0.0,T,123456,211226*65\r\n");
    // The host's UTC does not depend on the configured zone or summer time.
    ctx->settings.flags = FLAG_DAYLIGHT_SAVING;
    send_prwiinit(rx_of(ctx.get()));
    EXPECT_EQ(pty.receive(100, 300).substr(0, 50), "$PRWIINIT,V,,,,,,,100.0,0.0,M,0.0,T,123456,211226*");
}

TEST_F(RxReceiverInit, PrwiinitWithLastLocation)
{
    // Stored positions are in minutes, north and west positive: -7322.3076 is 122 degrees 2.3076
    // minutes east, sent as 12202.308,E. With the flag set, zeros are sent as a position too, as N
    // and W.
    struct Case {
        float latitude, longitude;
        const char* position;
    } cases[] = {
        {0.0f, 0.0f, "0.000,N,0.000,W"},
        {300.0f, -7322.3076f, "500.000,N,12202.308,E"},
        {-2887.038f, 691.0f, "4807.038,S,1131.000,W"},
    };
    ctx->settings.flags = FLAG_USE_LAST_LOCATION;
    for (const Case& c : cases) {
        ctx->settings.lastLatitude = c.latitude;
        ctx->settings.lastLongitude = c.longitude;
        send_prwiinit(rx_of(ctx.get()));
        const std::string sent = pty.receive(120, 300);
        SCOPED_TRACE(sent);
        EXPECT_EQ(sent.rfind(std::string("$PRWIINIT,V,,,") + c.position + ",100.0,0.0,M,0.0,T,123456,211226*", 0), 0u);
        EXPECT_EQ(sent.substr(sent.size() - 2), "\r\n");
    }
}

TEST_F(RxReceiverInit, BannerIsAnsweredAndChannelReportsAskForInitialisation)
{
    ctx->decoded.skySetComplete = 1;
    EXPECT_EQ(rx_decode(answer_astral_banner, ctx.get(), "ASTRAL"), 1);
    EXPECT_EQ(ctx->decoded.astralSeen, 1);
    // Raised above, so a 0 here shows that the banner cleared it.
    EXPECT_EQ(ctx->decoded.skySetComplete, 0);
    EXPECT_EQ(ctx->fix.newData, 0);
    EXPECT_EQ(pty.receive(18, 300), "$IIGPQ,ASTRAL*73\r\n");

    // Valid or not, each channel report asks again until a sky set arrives.
    EXPECT_EQ(rx_decode(decode_prwizch, ctx.get(), "$PRWIZCH,01,8"), 0);
    EXPECT_EQ(pty.receive(100, 300).substr(0, 10), "$PRWIINIT,");
    ctx->decoded.skySetComplete = 1;
    // The sentence is refused as before, so the flag alone accounts for the silence.
    EXPECT_EQ(rx_decode(decode_prwizch, ctx.get(), "$PRWIZCH,01,8"), 0);
    EXPECT_EQ(pty.receive(100, 300), "");
}

TEST(RxReceiverInitPlayback, BannerWithoutPortSetsTheFlagOnly)
{
    auto ctx = rx_context();
    EXPECT_EQ(rx_decode(answer_astral_banner, ctx.get(), "ASTRAL"), 1);
    EXPECT_EQ(ctx->decoded.astralSeen, 1);
    rx_decode(decode_prwizch, ctx.get(), "$PRWIZCH,01,8");   // nothing to send to; must not fail
}

}  // namespace
