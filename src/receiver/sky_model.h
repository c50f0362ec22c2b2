// The sky: every satellite in view, keyed by constellation and number, the
// ones used in the solution and the dilutions of precision. GSV and GSA
// sentences are parsed into frames (sky_sentences.cpp); the model merges
// them. Each GSV stream (a talker, and a signal within it) assembles its own
// sets; what is shown is the union of each stream's latest complete set.
// The Satellites view reads only this model.
#pragma once

#include <cstddef>
#include <cstdint>

#include "receiver/gps_fix.h"

constexpr int SKY_CAPACITY = 128;       // satellites held per stream and in view
constexpr int SKY_STREAMS = 16;         // talker and signal pairs assembled apart
constexpr int SKY_USED_MAX = 32;        // a GSA lists twelve, some receivers more
constexpr int GSV_FRAME_MAX = 32;       // groups one GSV message may carry
// A stream with no complete set, or a used list not renewed, for this long
// no longer describes the sky (10 s of 18.2 ticks).
constexpr uint32_t SKY_STALE_TICKS = 182;

// Constellations, in the order of the 4.11 system IDs where they have one.
enum SkySystem : uint8_t {
    SKY_GPS,
    SKY_GLONASS,
    SKY_GALILEO,
    SKY_BEIDOU,
    SKY_QZSS,
    SKY_NAVIC,
    SKY_SBAS,
    SKY_OTHER,
    SKY_SYSTEMS
};

struct SkySatellite {
    uint16_t number = 0;     // as the receiver numbers it, 1..999
    uint16_t azimuth = 0;    // degrees 0..360
    uint8_t system = SKY_GPS;
    uint8_t elevation = 0;   // degrees 0..90
    uint8_t snr = 0;         // dB; 0 when not tracked
    // Elevation and azimuth given and in range: a place on the plot. A
    // satellite without (one the receiver searches for) has its channel only.
    bool placed = false;
};

// One GSV message as read.
struct GsvFrame {
    char talker[3] = {};
    int total = 0, number = 0, inView = 0;
    int signalId = 0;        // the 4.10 signal ID; 0 = none, or all signals
    int count = 0;           // satellites read, empty groups left out
    bool badGroup = false;   // a group after those read has no valid number: the set is abandoned
    SkySatellite satellites[GSV_FRAME_MAX];
};

// One GSA sentence as read.
struct GsaFrame {
    char talker[3] = {};
    char mode = 0;
    int fixDimension = 0;
    int systemId = 0;        // the 4.11 system ID; 0 = none
    int count = 0;
    uint16_t numbers[SKY_USED_MAX] = {};
    float pdop = 0, hdop = 0, vdop = 0;
};

// One talker's (and signal's) satellites, as the message rules assemble them.
struct SkyStream {
    char talker[3] = {};
    uint8_t signalId = 0;
    bool inUse = false;
    bool hasComplete = false;
    int nextMessage = 0;     // 0 = no set in progress
    int total = 0;           // messages in the set in progress
    int assembled = 0;
    int completeCount = 0;
    uint32_t completedAt = 0;
    SkySatellite assembly[SKY_CAPACITY];
    SkySatellite complete[SKY_CAPACITY];
};

struct SkyUsedList {
    bool present = false;
    uint8_t count = 0;
    uint32_t updatedAt = 0;
    uint16_t numbers[SKY_USED_MAX] = {};
};

struct SkyModel {
    SkyStream streams[SKY_STREAMS];
    SkyUsedList used[SKY_SYSTEMS];
    int inViewCount = 0;
    SkySatellite inView[SKY_CAPACITY];   // streams in the order they first came, each in arrival order
    DopStatus dop;                       // the latest accepted GSA's
};

// Which constellation a number belongs to under a talker: the talker's own,
// or the NMEA number ranges under GP and GN.
SkySystem sky_system_of(const char* talker, int number);
// The satellite's number within its constellation: Galileo numbered
// 301-336 (after the 300 some receivers add) is E01-E36.
int sky_number_in_system(SkySystem system, int number);
// The letter that tells a constellation on the screen; 0 for GPS, whose
// satellites keep their bare numbers.
char sky_system_letter(SkySystem system);

enum class SkyMerge { Refused, Stored, Completed };
// A GSV message into its stream. Completed: a set is complete and the sky in
// view was assembled anew.
SkyMerge sky_merge_gsv(SkyModel* sky, const GsvFrame& frame, uint32_t nowTicks);
// A GSA into the used lists and the DOP: its mode and used list whatever
// its DOPs. False for mode 1 (no fix), which leaves no satellite used.
bool sky_merge_gsa(SkyModel* sky, const GsaFrame& frame, uint32_t nowTicks);

int sky_in_view_count(const SkyModel* sky);
const SkySatellite& sky_in_view(const SkyModel* sky, int index);
const SkySatellite* sky_find(const SkyModel* sky, SkySystem system, int number);
bool sky_is_used(const SkyModel* sky, const SkySatellite& satellite);
