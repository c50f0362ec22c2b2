// The vessels, aids and stations AIS reports, by MMSI: what each last said
// of itself and where it was, aged by the host's time. Class A vessels
// report every 2 to 10 s under way and every 3 min at anchor, class B every
// 30 s to 3 min, aids and base stations every few minutes at most; a target
// is stale (drawn as such) after STALE and forgotten after DROP of silence.
// The table is bounded: when full, the target heard from longest ago goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nav/collision.h"
#include "receiver/ais.h"

enum class AisKind : uint8_t { ClassA, ClassB, BaseStation, AidToNavigation, SarAircraft };

struct AisTarget {
    uint32_t mmsi = 0;
    AisKind kind = AisKind::ClassA;
    std::string name, callsign, destination;
    uint8_t shiptype = 0;
    bool hasPosition = false;
    Motion motion;                 // position, and speed and course where known
    bool hasSpeed = false, hasCourse = false, hasHeading = false;
    double heading = 0;
    uint32_t positionMs = 0;       // host time of the last position report
    uint32_t heardMs = 0;          // host time of the last message of any kind
};

constexpr size_t AIS_TARGETS_MAX = 1000;
constexpr uint32_t AIS_STALE_MOVING_MS = 3 * 60 * 1000;     // class A and SAR
constexpr uint32_t AIS_STALE_SLOW_MS = 6 * 60 * 1000;       // class B, aids, stations
constexpr uint32_t AIS_DROP_MS = 10 * 60 * 1000;
constexpr uint32_t AIS_DROP_FIXED_MS = 30 * 60 * 1000;      // aids and stations

struct AisTargets {
    std::vector<AisTarget> list;
    uint32_t dropped = 0;          // forgotten to make room
    uint32_t changes = 0;          // counts every change, for those who draw the table
};

// Takes a decoded message of another station (VDM); own-ship reports (VDO)
// are not targets and are passed over.
void ais_targets_take(AisTargets* targets, const AisMessage& m, uint32_t nowMs);

// Forgets the targets silent for longer than their DROP time.
void ais_targets_expire(AisTargets* targets, uint32_t nowMs);

bool ais_target_stale(const AisTarget& t, uint32_t nowMs);

// Where the target is now, reckoned from its last report on its course and
// speed (as reported when they are unknown); false without a position.
bool ais_target_now(const AisTarget& t, uint32_t nowMs, double* latitude, double* longitude);

const AisTarget* ais_target_find(const AisTargets* targets, uint32_t mmsi);
