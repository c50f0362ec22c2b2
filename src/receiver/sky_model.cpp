// Merging GSV and GSA frames into the sky. Each stream follows the message
// rules of a GSV set (message 1 starts it, the numbers follow in sequence,
// the total completes it); the sky in view is assembled from every stream's
// latest complete set whenever one completes.
#include "receiver/sky_model.h"

#include <cstring>

namespace {

struct TalkerSystem {
    const char* talker;
    SkySystem system;
};
// Talkers that name one constellation; GP and GN go by number ranges.
const TalkerSystem TALKER_SYSTEMS[] = {
    {"GL", SKY_GLONASS}, {"GA", SKY_GALILEO}, {"GB", SKY_BEIDOU}, {"BD", SKY_BEIDOU},
    {"GQ", SKY_QZSS},    {"QZ", SKY_QZSS},    {"GI", SKY_NAVIC},
};

// The NMEA numbering shared by GPS-centred receivers.
SkySystem system_by_range(int number)
{
    if (number >= 1 && number <= 32) return SKY_GPS;
    if (number >= 33 && number <= 64) return SKY_SBAS;
    if (number >= 65 && number <= 96) return SKY_GLONASS;
    if (number >= 193 && number <= 202) return SKY_QZSS;
    if (number >= 301 && number <= 336) return SKY_GALILEO;
    return SKY_OTHER;
}

bool same_talker(const char* a, const char* b) { return a[0] == b[0] && a[1] == b[1]; }

bool stale(uint32_t since, uint32_t now) { return now - since > SKY_STALE_TICKS; }

// A set whose numbers run on from another signal's ($GPGSV,4,1 and 4,2 of
// signal 1, then 4,3 and 4,4 of signal 6: one set numbered across both)
// goes on in the stream that began it.
SkyStream* continued_stream(SkyModel* sky, const GsvFrame& frame)
{
    if (frame.number == 1) return nullptr;
    for (SkyStream& s : sky->streams)
        if (s.inUse && same_talker(s.talker, frame.talker) && s.signalId != frame.signalId &&
            s.nextMessage == frame.number && s.total == frame.total)
            return &s;
    return nullptr;
}

SkyStream* stream_for(SkyModel* sky, const GsvFrame& frame, uint32_t now)
{
    SkyStream* reusable = nullptr;
    for (SkyStream& s : sky->streams) {
        if (s.inUse && same_talker(s.talker, frame.talker) && s.signalId == frame.signalId) {
            if (frame.number != 1 && s.nextMessage != frame.number)
                if (SkyStream* other = continued_stream(sky, frame)) return other;
            return &s;
        }
        if (!reusable && (!s.inUse || (s.nextMessage == 0 && (!s.hasComplete || stale(s.completedAt, now)))))
            reusable = &s;
    }
    if (SkyStream* other = continued_stream(sky, frame)) return other;
    // Only a first message opens a stream.
    if (!reusable || frame.number != 1) return nullptr;
    *reusable = SkyStream{};
    memcpy(reusable->talker, frame.talker, 2);
    reusable->signalId = static_cast<uint8_t>(frame.signalId);
    reusable->inUse = true;
    return reusable;
}

// Where each satellite of the sky in view stands, by system and number,
// so that assembling it from every stream stays linear in the satellites.
struct InViewIndex {
    static constexpr unsigned SLOTS = 256;   // a power of two well above SKY_CAPACITY
    uint16_t key[SLOTS] = {};                // system * 1024 + number + 1; 0 = free
    uint8_t at[SLOTS] = {};

    // The satellite's place in view, or -1 with *slot where it would go.
    int find(const SkySatellite& sat, unsigned* slot) const
    {
        const unsigned k = sat.system * 1024u + sat.number + 1u;
        unsigned h = (k * 40503u >> 8) & (SLOTS - 1);
        while (key[h] != 0 && key[h] != k) h = (h + 1) & (SLOTS - 1);
        *slot = h;
        return key[h] == k ? at[h] : -1;
    }
    void add(const SkySatellite& sat, unsigned slot, int place)
    {
        key[slot] = static_cast<uint16_t>(sat.system * 1024u + sat.number + 1u);
        at[slot] = static_cast<uint8_t>(place);
    }
};

// A satellite seen on two signals is one satellite: it keeps the stronger
// signal, and a place on the plot when either report gave one.
void add_in_view(SkyModel* sky, const SkySatellite& sat, InViewIndex* index)
{
    unsigned slot = 0;
    const int place = index->find(sat, &slot);
    if (place < 0) {
        if (sky->inViewCount >= SKY_CAPACITY) return;
        index->add(sat, slot, sky->inViewCount);
        sky->inView[sky->inViewCount++] = sat;
        return;
    }
    SkySatellite& known = sky->inView[place];
    if (sat.snr > known.snr) known.snr = sat.snr;
    if (!known.placed && sat.placed) {
        known.elevation = sat.elevation;
        known.azimuth = sat.azimuth;
        known.placed = true;
    }
}

void drop_stale_used_lists(SkyModel* sky, uint32_t now)
{
    for (SkyUsedList& list : sky->used)
        if (list.present && stale(list.updatedAt, now)) list = SkyUsedList{};
}

void assemble_in_view(SkyModel* sky, uint32_t now)
{
    sky->inViewCount = 0;
    InViewIndex index;
    for (SkyStream& s : sky->streams) {
        if (!s.inUse || !s.hasComplete) continue;
        if (stale(s.completedAt, now)) {
            s.hasComplete = false;
            continue;
        }
        for (int i = 0; i < s.completeCount; ++i) add_in_view(sky, s.complete[i], &index);
    }
    drop_stale_used_lists(sky, now);
}

// 4.11 system IDs 1..6, in SkySystem order.
bool system_from_id(int id, SkySystem* out)
{
    if (id < 1 || id > 6) return false;
    *out = static_cast<SkySystem>(id - 1);
    return true;
}

}  // namespace

SkySystem sky_system_of(const char* talker, int number)
{
    for (const TalkerSystem& row : TALKER_SYSTEMS)
        if (same_talker(talker, row.talker)) return row.system;
    return system_by_range(number);
}

int sky_number_in_system(SkySystem system, int number)
{
    return system == SKY_GALILEO && number >= 301 && number <= 336 ? number - 300 : number;
}

char sky_system_letter(SkySystem system)
{
    static const char LETTERS[SKY_SYSTEMS] = {0, 'R', 'E', 'C', 'J', 'I', 'S', '?'};
    return system < SKY_SYSTEMS ? LETTERS[system] : '?';
}

SkyMerge sky_merge_gsv(SkyModel* sky, const GsvFrame& frame, uint32_t now)
{
    SkyStream* s = stream_for(sky, frame, now);
    if (!s) return SkyMerge::Refused;
    if (frame.number == 1) {
        s->assembled = 0;
        s->nextMessage = 2;
        s->total = frame.total;
    } else {
        // With no set in progress only a first message can start one.
        if (s->nextMessage == 0 || frame.number != s->nextMessage) return SkyMerge::Refused;
        s->nextMessage++;
    }
    // A set larger than the sky can hold keeps its first satellites.
    for (int i = 0; i < frame.count && s->assembled < SKY_CAPACITY; ++i) s->assembly[s->assembled++] = frame.satellites[i];
    if (frame.badGroup) {
        s->nextMessage = 0;
        return SkyMerge::Refused;
    }
    if (frame.number != frame.total) return SkyMerge::Stored;

    memcpy(s->complete, s->assembly, sizeof(SkySatellite) * static_cast<size_t>(s->assembled));
    s->completeCount = s->assembled;
    s->hasComplete = true;
    s->completedAt = now;
    s->nextMessage = 0;
    assemble_in_view(sky, now);
    return SkyMerge::Completed;
}

bool sky_merge_gsa(SkyModel* sky, const GsaFrame& frame, uint32_t now)
{
    sky->dop.selectionMode = frame.mode;
    sky->dop.fixDimension = static_cast<uint8_t>(frame.fixDimension);
    sky->dop.pdop = frame.pdop;
    sky->dop.hdop = frame.hdop;
    sky->dop.vdop = frame.vdop;
    sky->dop.valid = 1;
    // Without a fix nothing is used, whatever lists came before (a receiver
    // may still name the satellites it would use).
    if (frame.fixDimension == 1) {
        for (SkyUsedList& list : sky->used) list = SkyUsedList{};
        return false;
    }

    // Which constellation each number is, and which lists this GSA renews:
    // the one its system ID names, else the talker's, else (GN) those its
    // numbers fall in. GPS numbering keeps SBAS and QZSS in their ranges.
    SkySystem described = SKY_GPS;
    bool describes = true;
    SkySystem bySystemId;
    const bool hasSystemId = system_from_id(frame.systemId, &bySystemId);
    if (hasSystemId) described = bySystemId;
    else if (same_talker(frame.talker, "GN")) describes = false;
    else described = sky_system_of(frame.talker, 0) == SKY_OTHER ? SKY_GPS : sky_system_of(frame.talker, 0);

    SkyUsedList lists[SKY_SYSTEMS];
    bool renewed[SKY_SYSTEMS] = {};
    if (describes) {
        renewed[described] = true;
        lists[described].present = true;
    }
    for (int i = 0; i < frame.count; ++i) {
        const int n = frame.numbers[i];
        SkySystem system = described;
        if (!describes || described == SKY_GPS) system = system_by_range(n);
        SkyUsedList& list = lists[system];
        list.present = true;
        renewed[system] = true;
        if (list.count < SKY_USED_MAX) list.numbers[list.count++] = static_cast<uint16_t>(sky_number_in_system(system, n));
    }
    for (int system = 0; system < SKY_SYSTEMS; ++system) {
        if (!renewed[system]) continue;
        sky->used[system] = lists[system];
        sky->used[system].updatedAt = now;
    }
    drop_stale_used_lists(sky, now);
    return true;
}

int sky_in_view_count(const SkyModel* sky) { return sky->inViewCount; }

const SkySatellite& sky_in_view(const SkyModel* sky, int index) { return sky->inView[index]; }

const SkySatellite* sky_find(const SkyModel* sky, SkySystem system, int number)
{
    for (int i = 0; i < sky->inViewCount; ++i)
        if (sky->inView[i].system == system && sky->inView[i].number == number) return &sky->inView[i];
    return nullptr;
}

bool sky_is_used(const SkyModel* sky, const SkySatellite& sat)
{
    const SkyUsedList& list = sky->used[sat.system < SKY_SYSTEMS ? sat.system : static_cast<uint8_t>(SKY_OTHER)];
    if (!list.present) return false;
    for (int i = 0; i < list.count; ++i)
        if (list.numbers[i] == sat.number) return true;
    return false;
}
