// AIS from the receiver's stream: !xxVDM (other vessels) and !xxVDO (own
// ship) lines, any talker. A line is checked, joined with the other
// fragments of its message (by sequence ID and channel, within a time
// limit), de-armoured into bits and decoded for the message types a chart
// shows: class A positions (1, 2, 3), base stations (4), static and voyage
// data (5), SAR aircraft (9), class B (18, 19), aids to navigation (21) and
// class B static data (24). Anything wrong is dropped and counted, never
// half used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// "Not available" as the messages send it; such a field stays unknown.
constexpr int32_t AIS_LAT_NOT_AVAILABLE = 91 * 600000;
constexpr int32_t AIS_LON_NOT_AVAILABLE = 181 * 600000;
constexpr uint16_t AIS_SPEED_NOT_AVAILABLE = 1023;     // tenths of a knot
constexpr uint16_t AIS_COURSE_NOT_AVAILABLE = 3600;    // tenths of a degree
constexpr uint16_t AIS_HEADING_NOT_AVAILABLE = 511;
constexpr int8_t AIS_TURN_NOT_AVAILABLE = -128;

// One decoded message; which fields mean something follows from its type.
// Positions, speeds and courses are kept as sent (the message's units) so
// that nothing is rounded twice; the ais_* functions below scale them.
struct AisMessage {
    bool own = false;          // VDO: the ship carrying the receiver
    char channel = 0;          // 'A', 'B' or 0
    uint8_t type = 0, repeat = 0;
    uint32_t mmsi = 0;

    // Position reports (1-4, 9, 18, 19, 21).
    bool hasPosition = false;  // a position field is in the message
    int32_t lat = AIS_LAT_NOT_AVAILABLE, lon = AIS_LON_NOT_AVAILABLE;   // 1/10000 minute
    bool accuracy = false, raim = false;
    uint16_t speed = AIS_SPEED_NOT_AVAILABLE;      // tenths of a knot (type 9: knots)
    uint16_t course = AIS_COURSE_NOT_AVAILABLE;    // tenths of a degree
    uint16_t heading = AIS_HEADING_NOT_AVAILABLE;  // degrees
    int8_t turn = AIS_TURN_NOT_AVAILABLE;          // type 1-3's rate of turn indicator
    uint8_t status = 15;                            // type 1-3's navigational status (15: not defined)
    uint8_t second = 60;                            // UTC second of the report (60: not available)
    uint8_t maneuver = 0;
    uint32_t radio = 0;
    uint16_t altitude = 4095;                       // type 9, metres (4095: not available)

    // Base station (4): the station's UTC.
    uint16_t year = 0;
    uint8_t month = 0, day = 0, hour = 24, minute = 60;

    // Static data (5, 19, 21, 24).
    uint8_t aisVersion = 0;
    uint32_t imo = 0;
    std::string shipname, callsign, destination, vendorid;
    uint8_t shiptype = 0;
    uint16_t toBow = 0, toStern = 0;
    uint8_t toPort = 0, toStarboard = 0;
    uint8_t epfd = 0;
    uint8_t draught = 0;                            // tenths of a metre
    uint8_t etaMonth = 0, etaDay = 0, etaHour = 24, etaMinute = 60;
    bool dte = false;
    uint8_t partno = 0;                             // type 24: 0 = A (name), 1 = B (type, call sign, size)
    uint32_t mothershipMmsi = 0;                    // type 24 B of an auxiliary craft
    uint8_t model = 0;
    uint32_t serial = 0;

    // Aid to navigation (21).
    uint8_t aidType = 0;
    bool offPosition = false, virtualAid = false;

    // Class B flags (18).
    bool cs = false, display = false, dsc = false, band = false, msg22 = false, assigned = false;
};

// What the decoder threw away, by reason, and what it took.
struct AisCounts {
    uint32_t decoded = 0;
    uint32_t otherTypes = 0;      // well-formed messages of types not decoded here
    uint32_t badLines = 0;        // a wrong checksum, a field out of its range
    uint32_t badFragments = 0;    // out of order, or the message's fragments disagree
    uint32_t timedOut = 0;        // fragments whose message never completed
    uint32_t badPayloads = 0;     // a character outside the armouring, a length wrong for the type
};

constexpr int AIS_PENDING_MAX = 8;          // messages being joined at once
constexpr int AIS_PAYLOAD_MAX = 171;        // characters of one message: 1008 bits and the fill
constexpr uint32_t AIS_FRAGMENT_TIMEOUT_MS = 5000;

// A message whose fragments are still arriving.
struct AisPending {
    bool inUse = false;
    char talker[2] = {};
    bool own = false;
    char sequence = 0, channel = 0;
    uint8_t total = 0, next = 0;
    uint32_t startedMs = 0;
    uint16_t length = 0;
    char payload[AIS_PAYLOAD_MAX];
};

struct AisDecoder {
    AisPending pending[AIS_PENDING_MAX];
    AisCounts counts;
};

// True when the line is an AIS sentence (!..VDM or !..VDO), whatever its state.
bool ais_is_sentence(const char* line, size_t length);

// Takes one line (without its line end) at the host's time nowMs. True when
// it completed a message of a decoded type, in *out; false when it was a
// fragment kept for later, or dropped (and counted).
bool ais_take_line(AisDecoder* ais, const char* line, size_t length, uint32_t nowMs, AisMessage* out);

// Drops the fragments older than the time limit (counted as timed out).
void ais_expire(AisDecoder* ais, uint32_t nowMs);

// The scaled values; false when the message says "not available".
bool ais_latitude(const AisMessage& m, double* degrees);
bool ais_longitude(const AisMessage& m, double* degrees);
bool ais_speed_knots(const AisMessage& m, double* knots);
bool ais_course_degrees(const AisMessage& m, double* degrees);
bool ais_heading_degrees(const AisMessage& m, double* degrees);

// The message as one JSON object with gpsd's field names and scaling
// (class "AIS", scaled true), one line without its line feed.
std::string ais_json(const AisMessage& m);
