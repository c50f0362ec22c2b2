// The simulator's traffic: every fourth vessel meets the simulated ship if
// both hold their course, the others keep near, and each vessel reports at
// its class's rate with its static data every minute.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "nav/collision.h"
#include "receiver/ais.h"
#include "sim/ais_traffic.h"

TEST(AisTraffic, AQuarterOnACollisionCourseTheRestNearby)
{
    const Motion own{44.12, 15.2, 10, 135};
    const AisTraffic traffic = ais_traffic_make(20, own.latitude, own.longitude, own.course, own.speed);
    ASSERT_EQ(traffic.vessels.size(), 20u);
    int colliding = 0;
    for (const SimVessel& v : traffic.vessels) {
        SCOPED_TRACE(v.name);
        const Encounter e = encounter(own, Motion{v.latitude, v.longitude, v.speed, v.course});
        if (v.collision) {
            ++colliding;
            EXPECT_LT(e.cpa, 0.01);
            EXPECT_GE(e.tcpa, 7.9);
            EXPECT_LE(e.tcpa, 20.1);
        } else {
            EXPECT_LE(e.range, 6.01);
        }
        // A vessel that turns back is where it started after two turns.
        double lat = 0, lon = 0, course = 0;
        ais_vessel_at(v, 2 * v.turnEvery, &lat, &lon, &course);
        if (v.turnEvery > 0) {
            EXPECT_NEAR(range_nm(lat, lon, v.latitude, v.longitude), 0, 1e-6);
        }
    }
    EXPECT_EQ(colliding, 5);
}

TEST(AisTraffic, EachVesselAtItsClasssRate)
{
    const AisTraffic traffic = ais_traffic_make(6, 44.12, 15.2, 90, 8);
    std::map<uint32_t, int> positions, statics;
    AisDecoder ais;
    for (long second = 0; second < 120; ++second)
        for (const std::string& line : ais_traffic_second(traffic, second)) {
            AisMessage m;
            if (!ais_take_line(&ais, line.c_str(), line.size(), static_cast<uint32_t>(second * 1000), &m)) continue;
            (m.type == 1 || m.type == 18 ? positions : statics)[m.mmsi]++;
        }
    EXPECT_EQ(ais.counts.badLines + ais.counts.badFragments + ais.counts.badPayloads + ais.counts.timedOut, 0u);
    for (const SimVessel& v : traffic.vessels) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(positions[v.mmsi], v.classB ? 4 : 24);   // every 30 s or every 5 s
        EXPECT_EQ(statics[v.mmsi], v.classB ? 4 : 2);      // parts A and B, or a type 5, each minute
    }
}
