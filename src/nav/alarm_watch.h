// The navigator's watch: which alarm is due, from values alone. The shell
// hands it the settings, each accepted position and the time, and acts on
// what it returns (the status line, the tone, the lines on standard error).
//
// An alarm goes off once for each event: when its condition becomes true
// (the anchor dragging, the fix lost, the boat off course, a waypoint
// reached). It sounds until acknowledged; the same condition lasting does
// not bring it back, only the condition ending and coming again does.
#pragma once

#include <cstdint>
#include <string>

enum class AlarmKind : int { Arrival, Anchor, FixLost, OffCourse, Collision };
constexpr int ALARM_KINDS = 5;

// Bits of the alarms switched on (the settings' AlarmsOn).
constexpr int ALARM_ON_ARRIVAL = 0x01;
constexpr int ALARM_ON_ANCHOR = 0x02;
constexpr int ALARM_ON_FIX_LOST = 0x04;
constexpr int ALARM_ON_OFF_COURSE = 0x08;
constexpr int ALARM_ON_COLLISION = 0x10;
inline int alarm_bit(AlarmKind kind) { return 1 << static_cast<int>(kind); }

struct AlarmLimits {
    int on = 0;                      // ALARM_ON_* bits
    double anchorRadiusMetres = 50;
    int64_t anchorGraceMs = 20000;   // outside the radius this long, fix after fix
    int64_t fixLostMs = 30000;       // no position this long while tracking
    double offCourseMetres = 185;    // cross-track error beyond this
    double cpaMetres = 926;          // an AIS vessel's closest approach within this ...
    double tcpaMinutes = 10;         // ... no later than this from now
};

struct AlarmState {
    bool condition = false;          // holds now (an event is its rise)
    bool sounding = false;           // went off and is not acknowledged
    double figure = 0;               // metres (anchor, off course), seconds (fix lost)
    std::string name;                // arrival: the waypoint reached; collision: the vessel
    double tcpaMinutes = 0;          // collision: the time to the closest approach
};

struct AlarmWatch {
    AlarmState alarms[ALARM_KINDS];
    // The anchor, in minutes (north and west positive), when one is set.
    bool anchorSet = false;
    float anchorLatitude = 0, anchorLongitude = 0;
    int64_t outsideSinceMs = -1;     // first fix of the current run outside the radius; -1 inside
    // Tracking's clock for the fix-lost alarm.
    int64_t lastPositionMs = -1;     // -1: not tracking
    bool linesSincePosition = false; // the receiver still sends, without a position
    // The waypoint the arrival alarm last went off for.
    std::string arrivedName;
    float arrivedLatitude = 0, arrivedLongitude = 0;
    bool arrivedSet = false;
};

// What one step found: the alarms that went off now (bits by kind).
struct AlarmEvents {
    int went = 0;
    bool any() const { return went != 0; }
    bool has(AlarmKind kind) const { return (went & alarm_bit(kind)) != 0; }
};

// One accepted position at nowMs. offCourseMetres is the cross-track error
// off the active leg, negative when no leg is followed; arrived names the
// goto waypoint when the position is within its proximity ("" otherwise),
// with the waypoint's position to tell two of the same name apart.
struct PositionStep {
    float latitude = 0, longitude = 0;
    int64_t nowMs = 0;
    double offCourseMetres = -1;
    std::string arrived;
    float arrivedLatitude = 0, arrivedLongitude = 0;
};
AlarmEvents alarm_position(AlarmWatch* watch, const AlarmLimits& limits, const PositionStep& step);

// The time passing while tracking, with no position: the fix-lost alarm.
// linesCame: the receiver sent something since the last position.
AlarmEvents alarm_time(AlarmWatch* watch, const AlarmLimits& limits, int64_t nowMs, bool linesCame);

// The AIS vessel of the closest approach among those closing, from our fix
// (none: vessel empty): the collision alarm goes off when its CPA and TCPA
// are within the limits, naming the vessel; another vessel coming within
// them while the first still is does not sound again until none is.
AlarmEvents alarm_collision(AlarmWatch* watch, const AlarmLimits& limits, const std::string& vessel, double cpaMetres,
                            double tcpaMinutes);

// Tracking starts (the fix-lost clock runs from here) or stops (it does not run).
void alarm_tracking(AlarmWatch* watch, bool running, int64_t nowMs);

// The anchor is dropped at a position, or weighed.
void alarm_anchor_set(AlarmWatch* watch, float latitude, float longitude);
void alarm_anchor_clear(AlarmWatch* watch);

// Acknowledges every sounding alarm; true when one was sounding.
bool alarm_acknowledge(AlarmWatch* watch);
bool alarm_sounding(const AlarmWatch& watch);
// The sounding alarm to show: the latest kind that went off, -1 when none.
int alarm_shown(const AlarmWatch& watch, int lastWent);

// The alarm's words for the status line and standard error, with its
// figure in the distance unit of unitFactor (nautical miles to it) and the
// unit's label: "ANCHOR WATCH: 63 m from the anchor (radius 50 m)".
std::string alarm_text(AlarmKind kind, const AlarmState& state, const AlarmLimits& limits, double unitFactor,
                       const char* unitLabel);
const char* alarm_name(AlarmKind kind);
