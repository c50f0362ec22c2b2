// The target table: one entry a vessel whatever its messages, named by its
// static data, reckoned on from its last position, stale and then forgotten
// by its class's times, and bounded under a flood.
#include <gtest/gtest.h>

#include <cmath>

#include "receiver/ais_targets.h"

namespace {

// Builds a report in the units of the message: positions in 1/600000 degree (44.1 becomes
// 26460000), speed and course in tenths, heading in whole degrees cut from the course. Rounding
// matters, as a product a hair below a whole number would lose a unit in a plain cast.
AisMessage position(uint8_t type, uint32_t mmsi, double lat, double lon, uint16_t speedTenths, uint16_t courseTenths)
{
    AisMessage m;
    m.type = type;
    m.mmsi = mmsi;
    m.hasPosition = true;
    m.lat = static_cast<int32_t>(std::lround(lat * 600000));
    m.lon = static_cast<int32_t>(std::lround(lon * 600000));
    m.speed = speedTenths;
    m.course = courseTenths;
    m.heading = static_cast<uint16_t>(courseTenths / 10);
    return m;
}

}  // namespace

// Static data and position may come in either order: the ferry sends its position first, the yacht
// its name first, and both must end as one entry with name and position.
TEST(AisTargets, OneEntryAVesselNamedByItsStaticData)
{
    AisTargets targets;
    ais_targets_take(&targets, position(1, 238000001, 44.1, 15.2, 100, 900), 1000);
    AisMessage voyage;
    voyage.type = 5;
    voyage.mmsi = 238000001;
    voyage.shipname = "JADROLINIJA";
    voyage.callsign = "9A7777";
    voyage.destination = "ZADAR";
    voyage.shiptype = 60;
    ais_targets_take(&targets, voyage, 2000);
    AisMessage partA;
    partA.type = 24;
    partA.mmsi = 238000002;
    partA.shipname = "SEA BREEZE";
    ais_targets_take(&targets, partA, 2000);
    ais_targets_take(&targets, position(18, 238000002, 44.0, 15.1, 55, 1800), 3000);
    AisMessage own = position(1, 238000003, 44.0, 15.0, 0, 0);
    // Three MMSIs are taken but two entries expected: a message marked as own ship must not become
    // a target.
    own.own = true;
    ais_targets_take(&targets, own, 3000);

    ASSERT_EQ(targets.list.size(), 2u);
    const AisTarget* ferry = ais_target_find(&targets, 238000001);
    ASSERT_NE(ferry, nullptr);
    EXPECT_EQ(ferry->name, "JADROLINIJA");
    EXPECT_EQ(ferry->callsign, "9A7777");
    EXPECT_EQ(ferry->kind, AisKind::ClassA);
    EXPECT_TRUE(ferry->hasPosition);
    const AisTarget* yacht = ais_target_find(&targets, 238000002);
    ASSERT_NE(yacht, nullptr);
    EXPECT_EQ(yacht->name, "SEA BREEZE");
    EXPECT_EQ(yacht->kind, AisKind::ClassB);
    EXPECT_DOUBLE_EQ(yacht->motion.speed, 5.5);
    EXPECT_DOUBLE_EQ(yacht->motion.course, 180.0);
}

// All three vessels are heard at time 0, so the times passed in below are also the ages of their
// reports.
TEST(AisTargets, ReckonedOnThenStaleThenForgotten)
{
    AisTargets targets;
    // Class A at 12 knots due north; class B still.
    ais_targets_take(&targets, position(1, 1, 44.0, 15.0, 120, 0), 0);
    ais_targets_take(&targets, position(18, 2, 44.0, 15.0, 0, 0), 0);
    AisMessage unknown = position(3, 3, 44.0, 15.0, AIS_SPEED_NOT_AVAILABLE, AIS_COURSE_NOT_AVAILABLE);
    ais_targets_take(&targets, unknown, 0);
    double lat = 0, lon = 0;
    // 12 knots for five minutes is 12 * 5 / 60 = 1 nautical mile, which due north is one minute of
    // latitude, 1/60 degree.
    ASSERT_TRUE(ais_target_now(*ais_target_find(&targets, 1), 5 * 60 * 1000, &lat, &lon));
    EXPECT_NEAR(lat, 44.0 + 1.0 / 60.0, 1e-9);   // a mile in five minutes
    // Reckoning still succeeds without speed and course; it must not take the "not available"
    // values for a real motion.
    ASSERT_TRUE(ais_target_now(*ais_target_find(&targets, 3), 5 * 60 * 1000, &lat, &lon));
    EXPECT_NEAR(lat, 44.0, 1e-9);                 // no course or speed: where it was

    // The limit itself is not yet stale; one millisecond more is. The class B vessel lying still
    // goes by the longer slow limit, so it is fresh at an age where the moving one is stale.
    EXPECT_FALSE(ais_target_stale(*ais_target_find(&targets, 1), AIS_STALE_MOVING_MS));
    EXPECT_TRUE(ais_target_stale(*ais_target_find(&targets, 1), AIS_STALE_MOVING_MS + 1));
    EXPECT_FALSE(ais_target_stale(*ais_target_find(&targets, 2), AIS_STALE_MOVING_MS + 1));
    EXPECT_TRUE(ais_target_stale(*ais_target_find(&targets, 2), AIS_STALE_SLOW_MS + 1));
    // Forgetting has the same edge: at exactly AIS_DROP_MS the entries stay, one millisecond later
    // they are gone.
    ais_targets_expire(&targets, AIS_DROP_MS);
    EXPECT_EQ(targets.list.size(), 3u);
    ais_targets_expire(&targets, AIS_DROP_MS + 1);
    EXPECT_TRUE(targets.list.empty());
}

TEST(AisTargets, AFloodKeepsTheTableBoundedDroppingTheLongestSilent)
{
    AisTargets targets;
    const uint32_t total = static_cast<uint32_t>(AIS_TARGETS_MAX) + 500;
    // Vessel i is heard at time i, so the lowest MMSI has been silent longest. With 500 more
    // vessels than fit, 500 must be dropped, the first vessel among them, and the newest kept.
    for (uint32_t i = 0; i < total; ++i) ais_targets_take(&targets, position(1, 100000 + i, 44.0, 15.0, 0, 0), i);
    EXPECT_EQ(targets.list.size(), AIS_TARGETS_MAX);
    EXPECT_EQ(targets.dropped, 500u);
    EXPECT_EQ(ais_target_find(&targets, 100000), nullptr);
    EXPECT_NE(ais_target_find(&targets, 100000 + total - 1), nullptr);
}
