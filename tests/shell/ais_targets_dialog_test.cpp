// The target list's rows: by CPA the vessels closing come first, the nearest
// approach first, then the opening ones by range; by range all by range; a
// target without a position last; each row with its range, bearing, CPA and
// TCPA.
#include <gtest/gtest.h>

#include <cmath>

#include "shell/ais_targets_dialog.h"

namespace {

AisMessage report(uint32_t mmsi, double east, double north, double speed, double course)
{
    AisMessage m;
    m.type = 1;
    m.mmsi = mmsi;
    m.hasPosition = true;
    m.lat = static_cast<int32_t>(std::lround((44.0 + north / 60.0) * 600000));
    m.lon = static_cast<int32_t>(std::lround((15.0 + east / 60.0 / std::cos(44.0 * M_PI / 180)) * 600000));
    m.speed = static_cast<uint16_t>(std::lround(speed * 10));
    m.course = static_cast<uint16_t>(std::lround(course * 10));
    m.heading = static_cast<uint16_t>(std::lround(course));
    return m;
}

}  // namespace

TEST(AisTargetRows, ByCpaAndByRange)
{
    AisTargets targets;
    ais_targets_take(&targets, report(1, 0, 2, 10, 180), 0);     // head on: meets us in 6 min
    ais_targets_take(&targets, report(2, 1, 0, 10, 270), 0);     // crossing: 0.71 NM in 3 min
    ais_targets_take(&targets, report(3, 0, -0.5, 10, 180), 0);  // astern, going away
    AisMessage named;
    named.type = 5;
    named.mmsi = 4;
    named.shipname = "NO POSITION";
    ais_targets_take(&targets, named, 0);
    const Motion own{44.0, 15.0, 10, 0};

    const std::vector<AisTargetRow> byCpa = ais_target_rows(targets, &own, true, 0);
    ASSERT_EQ(byCpa.size(), 4u);
    EXPECT_EQ(byCpa[0].text, "1                2.0 NM 000  0.00 NM    6 min");
    EXPECT_EQ(byCpa[1].text, "2                1.0 NM 090  0.71 NM    3 min");
    EXPECT_EQ(byCpa[2].text, "3                0.5 NM 180  opening");
    EXPECT_EQ(byCpa[3].text, "NO POSITION       --      --     --     --");

    const std::vector<AisTargetRow> byRange = ais_target_rows(targets, &own, false, 0);
    ASSERT_EQ(byRange.size(), 4u);
    EXPECT_EQ(byRange[0].mmsi, 3u);
    EXPECT_EQ(byRange[1].mmsi, 2u);
    EXPECT_EQ(byRange[2].mmsi, 1u);
    EXPECT_EQ(byRange[3].mmsi, 4u);

    // Without a fix nothing is known but the names.
    for (const AisTargetRow& row : ais_target_rows(targets, nullptr, true, 0))
        EXPECT_NE(row.text.find("--"), std::string::npos) << row.text;
}
