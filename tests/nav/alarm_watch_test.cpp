// The alarm rules on values: each alarm goes off at its event, once, and
// comes back only for a new one.
#include <gtest/gtest.h>

#include "nav/alarm_watch.h"

namespace {
// Minutes of latitude: one is 1852 m.
constexpr float METRE = 1.0f / 1852.0f;

// Steps a boat due north of 600, 300, the spot where the tests drop the anchor, so the distance
// from the anchor is just `northMetres`. For example at(80, ...) gives a latitude of 600 + 80 /
// 1852 = 600.0432 minutes. Fields not set here keep their defaults.
PositionStep at(float northMetres, int64_t ms)
{
    PositionStep step;
    step.latitude = 600.0f + northMetres * METRE;
    step.longitude = 300.0f;
    step.nowMs = ms;
    return step;
}

// The times and distances in the tests below are worked out from these figures, so changing one
// here moves the expected moment of its alarm.
AlarmLimits all_on()
{
    AlarmLimits limits;
    limits.on = ALARM_ON_ARRIVAL | ALARM_ON_ANCHOR | ALARM_ON_FIX_LOST | ALARM_ON_OFF_COURSE;
    limits.anchorRadiusMetres = 50;
    limits.anchorGraceMs = 20000;
    limits.fixLostMs = 5000;
    limits.offCourseMetres = 100;
    return limits;
}
}  // namespace

TEST(AlarmWatch, AnchorGoesOffOnlyAfterTheGracePeriodOutside)
{
    AlarmWatch w;
    const AlarmLimits limits = all_on();
    alarm_anchor_set(&w, 600.0f, 300.0f);
    EXPECT_FALSE(alarm_position(&w, limits, at(10, 0)).any());
    // One stray fix outside, then back inside: the grace period starts over.
    EXPECT_FALSE(alarm_position(&w, limits, at(200, 1000)).any());
    // This comes 29 s after the stray fix, longer than the 20 s grace, so it would go off if the
    // fix back inside did not count.
    EXPECT_FALSE(alarm_position(&w, limits, at(10, 30000)).any());
    // Outside from 31 s: not yet at 50 s, at 51 s it goes off.
    EXPECT_FALSE(alarm_position(&w, limits, at(80, 31000)).any());
    // 50000 - 31000 = 19000 ms is short of the grace; 51000 makes it exactly 20000, so the limit
    // itself already counts.
    EXPECT_FALSE(alarm_position(&w, limits, at(80, 50000)).any());
    const AlarmEvents off = alarm_position(&w, limits, at(80, 51000));
    EXPECT_TRUE(off.has(AlarmKind::Anchor));
    // The figure is the distance from the anchor in metres. Float minutes near 600 come in steps
    // of about 0.11 m, hence the tolerance.
    EXPECT_NEAR(w.alarms[static_cast<int>(AlarmKind::Anchor)].figure, 80, 1);
    // Acknowledged, still outside: it stays quiet.
    EXPECT_TRUE(alarm_acknowledge(&w));
    EXPECT_FALSE(alarm_position(&w, limits, at(90, 60000)).any());
    EXPECT_FALSE(alarm_sounding(w));
    // Back inside, out again past the grace: a new event.
    alarm_position(&w, limits, at(0, 61000));
    // The new grace period starts here, not at the first time outside: 82000 - 62000 is again
    // exactly 20000 ms.
    alarm_position(&w, limits, at(70, 62000));
    EXPECT_TRUE(alarm_position(&w, limits, at(70, 82000)).has(AlarmKind::Anchor));
}

TEST(AlarmWatch, FixLostAfterItsTimeAndAgainOnlyAfterAPosition)
{
    AlarmWatch w;
    const AlarmLimits limits = all_on();
    EXPECT_FALSE(alarm_time(&w, limits, 99000, false).any()) << "not tracking";
    alarm_tracking(&w, true, 1000);
    // The wait is counted from the start of tracking at 1000 while no position has come: 4999 ms
    // is quiet, 5000 ms goes off.
    EXPECT_FALSE(alarm_time(&w, limits, 5999, true).any());
    EXPECT_TRUE(alarm_time(&w, limits, 6000, true).has(AlarmKind::FixLost));
    EXPECT_FALSE(alarm_time(&w, limits, 9000, true).any()) << "the same loss";
    alarm_acknowledge(&w);
    // A position ends the loss and restarts the count, so the next alarm is due at 10000 + 5000 =
    // 15000.
    alarm_position(&w, limits, at(0, 10000));
    EXPECT_FALSE(alarm_time(&w, limits, 14000, false).any());
    EXPECT_TRUE(alarm_time(&w, limits, 15000, false).has(AlarmKind::FixLost));
    // The slot is given by number here, not by a cast from the kind, so it depends on the order of
    // AlarmKind.
    EXPECT_NE(alarm_text(AlarmKind::FixLost, w.alarms[2], limits, 1, "NM").find("silent"), std::string::npos);
    alarm_tracking(&w, false, 16000);
    alarm_acknowledge(&w);
    EXPECT_FALSE(alarm_time(&w, limits, 99000, false).any()) << "stopped on purpose";
}

TEST(AlarmWatch, OffCourseAndArrivalOncePerEvent)
{
    AlarmWatch w;
    const AlarmLimits limits = all_on();
    PositionStep step = at(0, 0);
    step.offCourseMetres = 90;
    EXPECT_FALSE(alarm_position(&w, limits, step).any());
    step.offCourseMetres = 150;
    EXPECT_TRUE(alarm_position(&w, limits, step).has(AlarmKind::OffCourse));
    // Nothing was acknowledged in between: going off once does not depend on the user's answer.
    EXPECT_FALSE(alarm_position(&w, limits, step).any());

    step.offCourseMetres = -1;
    step.arrived = "BUOY";
    step.arrivedLatitude = 1;
    EXPECT_TRUE(alarm_position(&w, limits, step).has(AlarmKind::Arrival));
    alarm_acknowledge(&w);
    EXPECT_FALSE(alarm_position(&w, limits, step).any()) << "still there";
    step.arrived.clear();
    EXPECT_FALSE(alarm_position(&w, limits, step).any()) << "left and came back to the same one";
    step.arrived = "BUOY";
    // The last arrival is remembered across the empty step, so a boat drifting in and out of the
    // circle does not set it off again.
    EXPECT_FALSE(alarm_position(&w, limits, step).any());
    step.arrived = "HARBOUR";
    // Name and latitude both change, so this step does not show which of the two makes an arrival
    // new.
    step.arrivedLatitude = 2;
    EXPECT_TRUE(alarm_position(&w, limits, step).has(AlarmKind::Arrival));
}

TEST(AlarmWatch, AnAlarmSwitchedOffNeverGoesOff)
{
    AlarmWatch w;
    AlarmLimits limits = all_on();
    // The limits keep their values and only the bits go, so each condition below is met and the
    // switch alone keeps it quiet.
    limits.on = 0;
    alarm_anchor_set(&w, 600.0f, 300.0f);
    alarm_tracking(&w, true, 0);
    PositionStep step = at(500, 0);
    step.offCourseMetres = 1e6;
    step.arrived = "X";
    EXPECT_FALSE(alarm_position(&w, limits, step).any());
    EXPECT_FALSE(alarm_position(&w, limits, at(500, 100000)).any());
    EXPECT_FALSE(alarm_time(&w, limits, 900000, false).any());
}
