/*
 * Keeps a table of AIS targets keyed by MMSI, filled from messages that each carry only part of
 * what is known. Taking a message finds or creates the entry, merges the static fields, then
 * replaces position and motion when the message has a position. Ages come from two stored times:
 * heardMs decides forgetting, positionMs decides staleness and reckoning.
 */
#include "receiver/ais_targets.h"

#include <algorithm>

namespace {

bool is_fixed(AisKind kind) { return kind == AisKind::BaseStation || kind == AisKind::AidToNavigation; }

uint32_t drop_after(const AisTarget& t) { return is_fixed(t.kind) ? AIS_DROP_FIXED_MS : AIS_DROP_MS; }

AisKind kind_of(const AisMessage& m)
{
    switch (m.type) {
    case 4: return AisKind::BaseStation;
    case 9: return AisKind::SarAircraft;
    case 18:
    case 19:
    case 24: return AisKind::ClassB;
    case 21: return AisKind::AidToNavigation;
    default: return AisKind::ClassA;
    }
}

AisTarget* target_for(AisTargets* targets, uint32_t mmsi, uint32_t nowMs)
{
    for (AisTarget& t : targets->list)
        if (t.mmsi == mmsi) return &t;
    if (targets->list.size() >= AIS_TARGETS_MAX) {
        // The comparison is reversed, so the minimum is the greatest age. Ages are unsigned
        // differences, which stay right when the millisecond clock wraps: heard at 4294967000 and
        // now 704 gives 1000 ms.
        auto oldest = std::min_element(targets->list.begin(), targets->list.end(), [nowMs](const AisTarget& a, const AisTarget& b) {
            return nowMs - a.heardMs > nowMs - b.heardMs;
        });
        targets->list.erase(oldest);
        targets->dropped++;
    }
    targets->list.push_back(AisTarget{});
    targets->list.back().mmsi = mmsi;
    return &targets->list.back();
}

}  // namespace

void ais_targets_take(AisTargets* targets, const AisMessage& m, uint32_t nowMs)
{
    if (m.own || m.mmsi == 0) return;
    AisTarget* t = target_for(targets, m.mmsi, nowMs);
    targets->changes++;
    // Static data (5, 24) names the vessel without saying what sent it; a
    // position report says which kind it is.
    if (m.type != 5 && m.type != 24) t->kind = kind_of(m);
    else if (t->positionMs == 0 && m.type == 24) t->kind = AisKind::ClassB;
    t->heardMs = nowMs;

    // Empty text leaves a name learnt earlier in place.
    if (m.type == 5 || m.type == 19 || m.type == 21 || (m.type == 24 && m.partno == 0))
        if (!m.shipname.empty()) t->name = m.shipname;
    if ((m.type == 5 || (m.type == 24 && m.partno == 1)) && !m.callsign.empty()) t->callsign = m.callsign;
    if (m.type == 5 && !m.destination.empty()) t->destination = m.destination;
    if (m.type == 5 || m.type == 19 || (m.type == 24 && m.partno == 1)) t->shiptype = m.shiptype;

    double lat, lon;
    // A message without a usable position leaves here with the old position and motion kept, so a
    // target still being heard can go stale.
    if (!ais_latitude(m, &lat) || !ais_longitude(m, &lon)) return;
    t->hasPosition = true;
    t->motion.latitude = lat;
    t->motion.longitude = lon;
    t->positionMs = nowMs;
    double value;
    t->hasSpeed = ais_speed_knots(m, &value);
    t->motion.speed = t->hasSpeed ? value : 0;
    t->hasCourse = ais_course_degrees(m, &value);
    t->motion.course = t->hasCourse ? value : 0;
    t->hasHeading = ais_heading_degrees(m, &value);
    t->heading = t->hasHeading ? value : 0;
}

void ais_targets_expire(AisTargets* targets, uint32_t nowMs)
{
    auto& list = targets->list;
    const size_t before = list.size();
    // The limit itself still counts as alive: a class A target silent for exactly 600000 ms stays.
    list.erase(std::remove_if(list.begin(), list.end(), [nowMs](const AisTarget& t) { return nowMs - t.heardMs > drop_after(t); }),
               list.end());
    if (list.size() != before) targets->changes++;
}

bool ais_target_stale(const AisTarget& t, uint32_t nowMs)
{
    const uint32_t limit = t.kind == AisKind::ClassA || t.kind == AisKind::SarAircraft ? AIS_STALE_MOVING_MS : AIS_STALE_SLOW_MS;
    return !t.hasPosition || nowMs - t.positionMs > limit;
}

bool ais_target_now(const AisTarget& t, uint32_t nowMs, double* latitude, double* longitude)
{
    if (!t.hasPosition) return false;
    if (!t.hasSpeed || !t.hasCourse || is_fixed(t.kind)) {
        *latitude = t.motion.latitude;
        *longitude = t.motion.longitude;
        return true;
    }
    // Dividing by 1000.0 keeps fractions, so 2500 ms is 2.5 s. nowMs must not precede positionMs,
    // or the unsigned difference wraps to a huge age.
    dead_reckon(t.motion, (nowMs - t.positionMs) / 1000.0, latitude, longitude);
    return true;
}

// The pointer goes into the vector, so use it before the next take or expire, which may move or
// erase entries.
const AisTarget* ais_target_find(const AisTargets* targets, uint32_t mmsi)
{
    for (const AisTarget& t : targets->list)
        if (t.mmsi == mmsi) return &t;
    return nullptr;
}
