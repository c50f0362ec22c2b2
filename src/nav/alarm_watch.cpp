/*
 * Turns positions, elapsed time and closest-approach figures into alarm events, and words each
 * alarm for display. The state lives in the caller's AlarmWatch, and each step returns just the
 * alarms that went off in that step. Four kinds share one test for a condition's rise; arrival is
 * judged by which waypoint was reached. Sounding outlasts the condition that caused it, until it
 * is acknowledged or, for the anchor, cleared. Lost fixes are timed once alarm_tracking or an
 * accepted position has started the clock.
 */
#include "nav/alarm_watch.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "nav/coordinates.h"
#include "nav/great_circle.h"

namespace {
constexpr double METRES_PER_NM = 1852.0;

double metres_between(float lat1, float lon1, float lat2, float lon2)
{
    if (lat1 == lat2 && lon1 == lon2) return 0;
    const double angle = central_angle(minutes_to_radians(lat1), minutes_to_radians(lon1), minutes_to_radians(lat2),
                                       minutes_to_radians(lon2));
    // Radians become degrees, then minutes of arc, and a minute of a great circle counts as one
    // nautical mile: 0.001 rad is about 3.438 minutes, or 6367 m.
    return angle * 60.0 * 180.0 / std::numbers::pi * METRES_PER_NM;
}

// The enum's value is both the array index here and the shift in alarm_bit, so the order of the
// kinds must match the ALARM_ON_* bits.
AlarmState& state_of(AlarmWatch* watch, AlarmKind kind) { return watch->alarms[static_cast<int>(kind)]; }

// The condition as it stands now; its rise is an event.
void update(AlarmWatch* watch, const AlarmLimits& limits, AlarmKind kind, bool holds, double figure,
            AlarmEvents* events)
{
    AlarmState& state = state_of(watch, kind);
    // An alarm switched off counts as a condition that does not hold, so switching it on while the
    // cause lasts makes a fresh rise at the next update.
    if (!(limits.on & alarm_bit(kind))) holds = false;
    // The figure follows the condition while it holds and then keeps its last value, which a still
    // sounding alarm goes on showing.
    if (holds) state.figure = figure;
    if (holds && !state.condition) {
        state.sounding = true;
        events->went |= alarm_bit(kind);
    }
    // Stored after the comparison above, which needs the previous value. The end of a condition
    // leaves sounding alone.
    state.condition = holds;
}

std::string distance_text(double metres, double unitFactor, const char* unitLabel)
{
    char text[48];
    // Short distances in metres, where the anchor's radius is set; longer
    // ones in the chosen unit.
    if (metres < 1000) snprintf(text, sizeof text, "%.0f m", metres);
    else snprintf(text, sizeof text, "%.2f %s", metres / METRES_PER_NM * unitFactor, unitLabel);
    return text;
}
}  // namespace

AlarmEvents alarm_position(AlarmWatch* watch, const AlarmLimits& limits, const PositionStep& step)
{
    AlarmEvents events;
    watch->lastPositionMs = step.nowMs;
    watch->linesSincePosition = false;
    // Ends the condition so that a later loss is a new event; an alarm already sounding stays on.
    update(watch, limits, AlarmKind::FixLost, false, 0, &events);

    // Anchor: one fix outside starts the grace period, one fix back inside
    // ends it; only fixes that stay outside past it sound the alarm.
    bool dragging = false;
    double fromAnchor = 0;
    if (watch->anchorSet) {
        fromAnchor = metres_between(step.latitude, step.longitude, watch->anchorLatitude, watch->anchorLongitude);
        if (fromAnchor > limits.anchorRadiusMetres) {
            // Only the first fix outside sets the time. With 20000 ms of grace and that fix at
            // 100000, one at 119000 is still quiet and one at 120000 counts as dragging.
            if (watch->outsideSinceMs < 0) watch->outsideSinceMs = step.nowMs;
            dragging = step.nowMs - watch->outsideSinceMs >= limits.anchorGraceMs;
        } else {
            watch->outsideSinceMs = -1;
        }
    }
    update(watch, limits, AlarmKind::Anchor, dragging, fromAnchor, &events);

    update(watch, limits, AlarmKind::OffCourse, step.offCourseMetres > limits.offCourseMetres, step.offCourseMetres,
           &events);

    // Arrival: once for each waypoint reached, however long the boat stays there.
    const bool sameWaypoint = watch->arrivedSet && watch->arrivedName == step.arrived &&
                              watch->arrivedLatitude == step.arrivedLatitude &&
                              watch->arrivedLongitude == step.arrivedLongitude;
    // Compared with the last waypoint sounded for, not with the previous step: reaching A, then B,
    // then A again gives three events.
    const bool arrived = !step.arrived.empty() && !sameWaypoint;
    AlarmState& arrival = state_of(watch, AlarmKind::Arrival);
    // The waypoint is remembered only while the alarm is on, so switching it on while still there
    // sounds it then.
    if (arrived && (limits.on & ALARM_ON_ARRIVAL)) {
        watch->arrivedSet = true;
        watch->arrivedName = step.arrived;
        watch->arrivedLatitude = step.arrivedLatitude;
        watch->arrivedLongitude = step.arrivedLongitude;
        arrival.name = step.arrived;
        arrival.sounding = true;
        events.went |= ALARM_ON_ARRIVAL;
    }
    arrival.condition = !step.arrived.empty();
    return events;
}

AlarmEvents alarm_time(AlarmWatch* watch, const AlarmLimits& limits, int64_t nowMs, bool linesCame)
{
    AlarmEvents events;
    // Not tracking: there is no start time to measure from.
    if (watch->lastPositionMs < 0) return events;
    if (linesCame) watch->linesSincePosition = true;
    const int64_t waited = nowMs - watch->lastPositionMs;
    // The name field carries the reason for alarm_text here, and empties once the receiver sends
    // lines.
    state_of(watch, AlarmKind::FixLost).name = watch->linesSincePosition ? "" : "the receiver is silent";
    // Whole seconds, rounded down: 30999 ms waited shows as 30.
    update(watch, limits, AlarmKind::FixLost, waited >= limits.fixLostMs, static_cast<double>(waited / 1000),
           &events);
    return events;
}

void alarm_tracking(AlarmWatch* watch, bool running, int64_t nowMs)
{
    // Starting counts as a position, so a receiver that never gets a fix still raises the alarm
    // after fixLostMs.
    watch->lastPositionMs = running ? nowMs : -1;
    watch->linesSincePosition = false;
    // Stopped on purpose: no fix is lost.
    if (!running) state_of(watch, AlarmKind::FixLost).condition = false;
}

void alarm_anchor_set(AlarmWatch* watch, float latitude, float longitude)
{
    watch->anchorSet = true;
    watch->anchorLatitude = latitude;
    watch->anchorLongitude = longitude;
    // The grace period and the condition start afresh, so dragging from the new spot is a new
    // event.
    watch->outsideSinceMs = -1;
    state_of(watch, AlarmKind::Anchor).condition = false;
}

void alarm_anchor_clear(AlarmWatch* watch)
{
    watch->anchorSet = false;
    watch->outsideSinceMs = -1;
    AlarmState& anchor = state_of(watch, AlarmKind::Anchor);
    anchor.condition = false;
    // Clearing the anchor also silences its alarm, which setting a new one does not.
    anchor.sounding = false;
}

bool alarm_acknowledge(AlarmWatch* watch)
{
    bool was = false;
    for (AlarmState& state : watch->alarms) {
        // Read before it is cleared. The conditions stay as they are, so a lasting cause does not
        // sound again.
        was = was || state.sounding;
        state.sounding = false;
    }
    return was;
}

bool alarm_sounding(const AlarmWatch& watch)
{
    for (const AlarmState& state : watch.alarms)
        if (state.sounding) return true;
    return false;
}

int alarm_shown(const AlarmWatch& watch, int lastWent)
{
    // lastWent is a kind's index, not a bit mask. Once that kind is quiet, the first sounding one
    // in enum order is shown.
    if (lastWent >= 0 && lastWent < ALARM_KINDS && watch.alarms[lastWent].sounding) return lastWent;
    for (int kind = 0; kind < ALARM_KINDS; ++kind)
        if (watch.alarms[kind].sounding) return kind;
    return -1;
}

AlarmEvents alarm_collision(AlarmWatch* watch, const AlarmLimits& limits, const std::string& vessel, double cpaMetres,
                            double tcpaMinutes)
{
    AlarmEvents events;
    // Both limits are inclusive, and a negative time, an approach already past, does not count. By
    // default 900 m in 10 minutes holds and 900 m in 10.1 does not.
    const bool holds = !vessel.empty() && cpaMetres <= limits.cpaMetres && tcpaMinutes >= 0 && tcpaMinutes <= limits.tcpaMinutes;
    AlarmState& state = state_of(watch, AlarmKind::Collision);
    // update stores only the distance, so the name and time are set here under the same conditions
    // to keep all three about one vessel.
    if (holds && (limits.on & ALARM_ON_COLLISION)) {
        // The text names the vessel of the latest figures.
        state.name = vessel;
        state.tcpaMinutes = tcpaMinutes;
    }
    update(watch, limits, AlarmKind::Collision, holds, cpaMetres, &events);
    return events;
}

const char* alarm_name(AlarmKind kind)
{
    switch (kind) {
    case AlarmKind::Arrival: return "arrival";
    case AlarmKind::Anchor: return "anchor";
    case AlarmKind::FixLost: return "fix-lost";
    case AlarmKind::OffCourse: return "off-course";
    case AlarmKind::Collision: return "collision";
    }
    return "";
}

std::string alarm_text(AlarmKind kind, const AlarmState& state, const AlarmLimits& limits, double unitFactor,
                       const char* unitLabel)
{
    char text[120];
    switch (kind) {
    case AlarmKind::Arrival:
        snprintf(text, sizeof text, "ARRIVAL: %.40s reached", state.name.c_str());
        break;
    case AlarmKind::Anchor:
        // The temporary strings last until snprintf returns, so their c_str() pointers stay valid
        // for the call.
        snprintf(text, sizeof text, "ANCHOR WATCH: %s from the anchor (radius %s)",
                 distance_text(state.figure, unitFactor, unitLabel).c_str(),
                 distance_text(limits.anchorRadiusMetres, unitFactor, unitLabel).c_str());
        break;
    case AlarmKind::FixLost:
        snprintf(text, sizeof text, "FIX LOST: no position for %.0f s%s%s", state.figure, state.name.empty() ? "" : ", ",
                 state.name.c_str());
        break;
    case AlarmKind::OffCourse: {
        // Stays in the chosen unit even below 1000 m: a 185 m limit with a factor of 1 reads 0.10.
        snprintf(text, sizeof text, "OFF COURSE: %.2f %s off the leg (limit %.2f %s)",
                 state.figure / METRES_PER_NM * unitFactor, unitLabel,
                 limits.offCourseMetres / METRES_PER_NM * unitFactor, unitLabel);
        break;
    }
    case AlarmKind::Collision:
        // Minutes are rounded up, so 4.2 reads as 5 and 0 appears only when no time is left.
        snprintf(text, sizeof text, "COLLISION: %.20s closest %s in %.0f min", state.name.c_str(),
                 distance_text(state.figure, unitFactor, unitLabel).c_str(), std::ceil(state.tcpaMinutes));
        break;
    }
    return text;
}
