// The AIS sentence layer (fields, checksum, fragments) and the message
// layer (six-bit armouring, the bit fields of each type). Field positions
// are those of ITU-R M.1371.
#include "receiver/ais.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The line's fields between '!' and '*', its checksum checked: false for a
// line that is no good AIS sentence.
struct AisLine {
    // Two bytes without a terminator, so they are compared with memcmp.
    char talker[2];
    bool own;
    int total, number;
    // Either is 0 when its field is empty.
    char sequence, channel;
    // Points into the caller's line and is valid only as long as that line; fragments are copied
    // out of it into the pending slot.
    const char* payload;
    size_t payloadLength;
    int fill;
};

// Fills *out step by step, so its content counts only when the result is true.
bool parse_line(const char* line, size_t length, AisLine* out)
{
    // "!AIVDM,1,1,,A,<payload>,0*hh": 6 for the tag, 6 separators, the fill and the checksum.
    if (length < 20 || line[0] != '!') return false;
    const char* star = static_cast<const char*>(memchr(line, '*', length));
    // The '*' and both checksum digits must lie inside the line before they are read.
    if (!star || line + length - star < 3) return false;
    const int hi = hex_digit(star[1]), lo = hex_digit(star[2]);
    if (hi < 0 || lo < 0) return false;
    // Blanks or a carriage return may follow the checksum, nothing else.
    for (const char* p = star + 3; p < line + length; ++p)
        if (*p != ' ' && *p != '\r' && *p != '\t') return false;
    unsigned sum = 0;
    // The checksum is the XOR of the characters between '!' and '*', both left out. Digits "5C"
    // stand for 5 * 16 + 12 = 92.
    for (const char* p = line + 1; p < star; ++p) sum ^= static_cast<unsigned char>(*p);
    if (sum != static_cast<unsigned>(hi * 16 + lo)) return false;

    // Only the sentence kind is checked; the two talker characters before it may be anything.
    if (memcmp(line + 3, "VDM,", 4) == 0) out->own = false;
    else if (memcmp(line + 3, "VDO,", 4) == 0) out->own = true;
    else return false;
    out->talker[0] = line[1];
    out->talker[1] = line[2];

    // The six fields after the tag.
    const char* field[6];
    size_t fieldLength[6];
    const char* p = line + 7;
    for (int i = 0; i < 6; ++i) {
        const char* end = p;
        while (end < star && *end != ',') ++end;
        // The first five fields must each end at a comma, while the sixth may run up to the '*'.
        // In a good line the last step therefore leaves p one past the '*'; a comma after the
        // sixth field leaves it at or before the '*', which the test after the loop refuses.
        if (i < 5 && end >= star) return false;
        field[i] = p;
        fieldLength[i] = static_cast<size_t>(end - p);
        p = end + 1;
    }
    if (p <= star) return false;   // more fields than an AIS sentence has
    // Accepts exactly one decimal digit within the given range, so "01" and an empty field fail.
    auto digit = [](const char* f, size_t n, int low, int high, int* value) {
        if (n != 1 || f[0] < '0' || f[0] > '9') return false;
        *value = f[0] - '0';
        return *value >= low && *value <= high;
    };
    if (!digit(field[0], fieldLength[0], 1, 9, &out->total)) return false;
    // The total just read is the upper limit, so the order of these two lines matters: fragment 3
    // of 2 is refused.
    if (!digit(field[1], fieldLength[1], 1, out->total, &out->number)) return false;
    if (fieldLength[2] > 1 || fieldLength[3] > 1) return false;
    out->sequence = fieldLength[2] ? field[2][0] : 0;
    out->channel = fieldLength[3] ? field[3][0] : 0;
    out->payload = field[4];
    out->payloadLength = fieldLength[4];
    // A character carries six bits, so at most five of them can be filler.
    if (!digit(field[5], fieldLength[5], 0, 5, &out->fill)) return false;
    return true;
}

// The payload's bits, six a character.
struct Bits {
    // Not initialised: only the first `count` bits mean anything, and dearmour sets both together.
    uint8_t sextet[AIS_PAYLOAD_MAX];
    size_t count = 0;   // bits

    // Reads an unsigned number, highest bit first, of up to 32 bits. Bits past the end read as 0,
    // so a short message gives zeros rather than stale data. With sextets 000101 and 100000, u(4,
    // 4) takes 0 and 1 from the first and 1 and 0 from the second: 0110, or 6.
    uint32_t u(size_t start, size_t width) const
    {
        uint32_t value = 0;
        for (size_t i = start; i < start + width; ++i) {
            const uint8_t six = i < count ? sextet[i / 6] : 0;
            value = (value << 1) | ((six >> (5 - i % 6)) & 1u);
        }
        return value;
    }
    // Two's complement of the given width: flipping the sign bit and subtracting its weight
    // extends the sign. For width 8, raw 255 gives 127 - 128 = -1 and raw 128 gives 0 - 128 =
    // -128.
    int32_t s(size_t start, size_t width) const
    {
        const uint32_t value = u(start, width);
        const uint32_t sign = 1u << (width - 1);
        return static_cast<int32_t>(value ^ sign) - static_cast<int32_t>(sign);
    }
    bool b(size_t start) const { return u(start, 1) != 0; }
    // Six-bit text up to the first '@'; *whole when no '@' cut it short.
    std::string raw_text(size_t start, size_t chars, bool* whole) const
    {
        std::string t;
        *whole = true;
        // A character whose six bits are not all there is left out. Read through u it would be
        // padded with zeros and could turn into a wrong letter or a false '@'.
        for (size_t i = 0; i < chars && start + 6 * i + 6 <= count; ++i) {
            const uint32_t v = u(start + 6 * i, 6);
            // Values 1 to 26 become 'A' to 'Z' and 0 becomes '@', while 32 to 63 are already the
            // ASCII blank, digits and signs.
            const char c = static_cast<char>(v < 32 ? v + 64 : v);
            if (c == '@') {
                *whole = false;
                break;
            }
            t += c;
        }
        return t;
    }
    // The same, blanks at its end removed.
    std::string text(size_t start, size_t chars) const
    {
        bool whole;
        return trimmed(raw_text(start, chars, &whole));
    }
    static std::string trimmed(std::string t)
    {
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    }
};

// Turns payload characters into six-bit values; *bits is usable only when this returns true. The
// length test also keeps the writes inside the sextet array.
bool dearmour(const char* payload, size_t length, int fill, Bits* bits)
{
    if (length == 0 || length > AIS_PAYLOAD_MAX) return false;
    for (size_t i = 0; i < length; ++i) {
        const int c = static_cast<unsigned char>(payload[i]);
        // Two ranges are legal, '0' to 'W' and '`' to 'w'. The gap between them is closed by the
        // subtraction below: 'W' gives 39, '`' gives 48 - 8 = 40 and 'w' gives 71 - 8 = 63, so
        // every value fits six bits.
        if (c < 48 || (c > 87 && c < 96) || c > 119) return false;
        int v = c - 48;
        if (v > 40) v -= 8;
        bits->sextet[i] = static_cast<uint8_t>(v);
    }
    // Cannot go below 1, as there is at least one character and fill is at most 5. For example, 71
    // characters with fill 2 make 424 bits.
    bits->count = 6 * length - static_cast<size_t>(fill);
    return true;
}

// Stores the raw signed numbers in 1/600000 degree. hasPosition says only that the type carries a
// position; whether the values are usable is decided by ais_latitude and ais_longitude.
void position_at(const Bits& bits, size_t lon, size_t lat, AisMessage* m)
{
    m->hasPosition = true;
    m->lon = bits.s(lon, 28);
    m->lat = bits.s(lat, 27);
}

// The position report that class B's types 18 and 19 both begin with.
void class_b_position_at(const Bits& bits, AisMessage* m)
{
    m->speed = static_cast<uint16_t>(bits.u(46, 10));
    m->accuracy = bits.b(56);
    position_at(bits, 57, 85, m);
    m->course = static_cast<uint16_t>(bits.u(112, 12));
    m->heading = static_cast<uint16_t>(bits.u(124, 9));
    m->second = static_cast<uint8_t>(bits.u(133, 6));
}

// The four sizes lie back to back in 30 bits. For type 5 they start at 240 and end just before
// 270, where the next field begins.
void dimensions_at(const Bits& bits, size_t at, AisMessage* m)
{
    m->toBow = static_cast<uint16_t>(bits.u(at, 9));
    m->toStern = static_cast<uint16_t>(bits.u(at + 9, 9));
    m->toPort = static_cast<uint8_t>(bits.u(at + 18, 6));
    m->toStarboard = static_cast<uint8_t>(bits.u(at + 24, 6));
}

// decode_payload counts each outcome separately, so an unsupported type is not taken for a damaged
// one.
enum class Decoded { Yes, OtherType, BadLength };

// The message's fields by its type; a length the type cannot have is refused.
Decoded decode_bits(const Bits& bits, AisMessage* m)
{
    // The type, repeat and MMSI that all types begin with take 6 + 2 + 30 = 38 bits.
    if (bits.count < 38) return Decoded::BadLength;
    m->type = static_cast<uint8_t>(bits.u(0, 6));
    m->repeat = static_cast<uint8_t>(bits.u(6, 2));
    m->mmsi = bits.u(8, 30);
    const size_t n = bits.count;
    switch (m->type) {
    case 1:
    case 2:
    case 3:
        // 168 bits come only from 28 characters with no fill. The exact test matters because reads
        // past the end would give zeros instead of failing.
        if (n != 168) return Decoded::BadLength;
        m->status = static_cast<uint8_t>(bits.u(38, 4));
        // Signed, unlike the speed and course around it; the eight bits fit int8_t exactly.
        m->turn = static_cast<int8_t>(bits.s(42, 8));
        m->speed = static_cast<uint16_t>(bits.u(50, 10));
        m->accuracy = bits.b(60);
        position_at(bits, 61, 89, m);
        m->course = static_cast<uint16_t>(bits.u(116, 12));
        m->heading = static_cast<uint16_t>(bits.u(128, 9));
        m->second = static_cast<uint8_t>(bits.u(137, 6));
        m->maneuver = static_cast<uint8_t>(bits.u(143, 2));
        m->raim = bits.b(148);
        m->radio = bits.u(149, 19);
        return Decoded::Yes;
    case 4:
        if (n != 168) return Decoded::BadLength;
        m->year = static_cast<uint16_t>(bits.u(38, 14));
        m->month = static_cast<uint8_t>(bits.u(52, 4));
        m->day = static_cast<uint8_t>(bits.u(56, 5));
        m->hour = static_cast<uint8_t>(bits.u(61, 5));
        m->minute = static_cast<uint8_t>(bits.u(66, 6));
        m->second = static_cast<uint8_t>(bits.u(72, 6));
        m->accuracy = bits.b(78);
        position_at(bits, 79, 107, m);
        m->epfd = static_cast<uint8_t>(bits.u(134, 4));
        m->raim = bits.b(148);
        m->radio = bits.u(149, 19);
        return Decoded::Yes;
    case 5:
        // Some transmitters leave off the last bits (the spare and more).
        if (n < 420 || n > 424) return Decoded::BadLength;
        m->aisVersion = static_cast<uint8_t>(bits.u(38, 2));
        m->imo = bits.u(40, 30);
        m->callsign = bits.text(70, 7);
        m->shipname = bits.text(112, 20);
        m->shiptype = static_cast<uint8_t>(bits.u(232, 8));
        dimensions_at(bits, 240, m);
        m->epfd = static_cast<uint8_t>(bits.u(270, 4));
        m->etaMonth = static_cast<uint8_t>(bits.u(274, 4));
        m->etaDay = static_cast<uint8_t>(bits.u(278, 5));
        m->etaHour = static_cast<uint8_t>(bits.u(283, 5));
        m->etaMinute = static_cast<uint8_t>(bits.u(288, 6));
        m->draught = static_cast<uint8_t>(bits.u(294, 8));
        // The text ends at bit 422. In a message of 420 or 421 bits its twentieth character is
        // incomplete and is left off, and the dte flag after it reads as false.
        m->destination = bits.text(302, 20);
        m->dte = bits.b(422);
        return Decoded::Yes;
    case 9:
        if (n != 168) return Decoded::BadLength;
        m->altitude = static_cast<uint16_t>(bits.u(38, 12));
        // Same width and place as in types 1 to 3, but in whole knots rather than tenths. The raw
        // value is kept, so each reader of `speed` has to look at the type.
        m->speed = static_cast<uint16_t>(bits.u(50, 10));
        m->accuracy = bits.b(60);
        position_at(bits, 61, 89, m);
        m->course = static_cast<uint16_t>(bits.u(116, 12));
        m->second = static_cast<uint8_t>(bits.u(128, 6));
        m->dte = bits.b(142);
        m->assigned = bits.b(146);
        m->raim = bits.b(147);
        // One bit wider than in types 1 to 4 and starting one bit earlier, which is why raim sits
        // at 147 here and at 148 there.
        m->radio = bits.u(148, 20);
        return Decoded::Yes;
    case 18:
        if (n != 168) return Decoded::BadLength;
        class_b_position_at(bits, m);
        m->cs = bits.b(141);
        m->display = bits.b(142);
        m->dsc = bits.b(143);
        m->band = bits.b(144);
        m->msg22 = bits.b(145);
        m->assigned = bits.b(146);
        m->raim = bits.b(147);
        m->radio = bits.u(148, 20);
        return Decoded::Yes;
    case 19:
        if (n != 312) return Decoded::BadLength;
        class_b_position_at(bits, m);
        m->shipname = bits.text(143, 20);
        m->shiptype = static_cast<uint8_t>(bits.u(263, 8));
        dimensions_at(bits, 271, m);
        m->epfd = static_cast<uint8_t>(bits.u(301, 4));
        m->raim = bits.b(305);
        m->dte = bits.b(306);
        m->assigned = bits.b(307);
        return Decoded::Yes;
    case 21: {
        // Everything up to the name extension takes 272 bits; the 88 beyond it hold at most 14
        // whole characters.
        if (n < 272 || n > 360) return Decoded::BadLength;
        m->aidType = static_cast<uint8_t>(bits.u(38, 5));
        bool whole = false;
        // The untrimmed text is needed here: a blank in the twentieth place may stand between two
        // words when an extension follows. The blanks at the end are removed once the parts are
        // joined.
        m->shipname = bits.raw_text(43, 20, &whole);
        m->accuracy = bits.b(163);
        position_at(bits, 164, 192, m);
        dimensions_at(bits, 219, m);
        m->epfd = static_cast<uint8_t>(bits.u(249, 4));
        m->second = static_cast<uint8_t>(bits.u(253, 6));
        m->offPosition = bits.b(259);
        m->raim = bits.b(268);
        m->virtualAid = bits.b(269);
        m->assigned = bits.b(270);
        // The name's extension, when the full name had more than 20 characters.
        if (n > 272 && whole) m->shipname += bits.raw_text(272, (n - 272) / 6, &whole);
        m->shipname = Bits::trimmed(m->shipname);
        return Decoded::Yes;
    }
    case 24:
        // Part 0 needs only its name, which ends at bit 160, so shorter forms pass. Part 1 uses
        // the bits beyond that and must have all 168.
        if (n < 160 || n > 168) return Decoded::BadLength;
        m->partno = static_cast<uint8_t>(bits.u(38, 2));
        if (m->partno == 0) {
            m->shipname = bits.text(40, 20);
            return Decoded::Yes;
        }
        // Part numbers 2 and 3 are refused in the same way as a wrong length.
        if (m->partno != 1 || n != 168) return Decoded::BadLength;
        m->shiptype = static_cast<uint8_t>(bits.u(40, 8));
        m->vendorid = bits.text(48, 3);
        m->model = static_cast<uint8_t>(bits.u(66, 4));
        // Vendor, model and serial fill bits 48 to 89 without a gap, and the callsign's seven
        // characters then run to 131. What starts at 132 depends on the kind of MMSI.
        m->serial = bits.u(70, 20);
        m->callsign = bits.text(90, 7);
        // An auxiliary craft names its mother ship where the others give their size.
        if (m->mmsi / 10000000 == 98) m->mothershipMmsi = bits.u(132, 30);
        else dimensions_at(bits, 132, m);
        return Decoded::Yes;
    default:
        return Decoded::OtherType;
    }
}

AisPending* pending_for(AisDecoder* ais, const AisLine& line)
{
    // Sequence, channel, own flag and talker together are the key, so messages from different
    // sources can be assembled side by side. A freed slot keeps its old key, hence the inUse test.
    // A key has at most one slot, because a first fragment takes over the one already there.
    for (AisPending& p : ais->pending)
        if (p.inUse && p.sequence == line.sequence && p.channel == line.channel && p.own == line.own &&
            memcmp(p.talker, line.talker, 2) == 0)
            return &p;
    return nullptr;
}

// A free slot, else the oldest message's (dropped as timed out).
AisPending* free_pending(AisDecoder* ais)
{
    AisPending* oldest = &ais->pending[0];
    for (AisPending& p : ais->pending) {
        if (!p.inUse) return &p;
        // Taking the difference as a signed number keeps the order right when the millisecond
        // clock wraps: a start at 0xFFFFFFF0 compared with one at 0x10 gives -32 and is the older.
        if (static_cast<int32_t>(p.startedMs - oldest->startedMs) < 0) oldest = &p;
    }
    ais->counts.timedOut++;
    oldest->inUse = false;
    // The slot comes back not in use; the caller fills in its key and marks it.
    return oldest;
}

// Shared by single sentences and assembled messages. Each call raises exactly one of the counters
// for decoded messages, other types and bad payloads. For an assembled message `line` is the last
// fragment, whose fill applies to the whole payload.
bool decode_payload(AisDecoder* ais, const AisLine& line, const char* payload, size_t length, AisMessage* out)
{
    Bits bits;
    if (!dearmour(payload, length, line.fill, &bits)) {
        ais->counts.badPayloads++;
        return false;
    }
    // Decoding goes into a local message, so *out stays untouched unless the result is true.
    AisMessage m;
    m.own = line.own;
    m.channel = line.channel;
    switch (decode_bits(bits, &m)) {
    case Decoded::Yes:
        ais->counts.decoded++;
        *out = m;
        return true;
    case Decoded::OtherType:
        ais->counts.otherTypes++;
        return false;
    case Decoded::BadLength:
        break;
    }
    ais->counts.badPayloads++;
    return false;
}

// The attribute lets the compiler check the arguments against the format, as it does for printf.
bool json_append(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool json_append(std::string* out, const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return false;
    // vsnprintf returns the length the full text would have had, so a result of 300 means that
    // only 255 characters are in the buffer, and just those are appended. Free text goes through
    // json_text instead, which has no such limit.
    out->append(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
    return true;
}

void json_text(std::string* out, const char* name, const std::string& text)
{
    *out += ",\"";
    *out += name;
    *out += "\":\"";
    for (char c : text) {
        // Six-bit text decodes to characters 32 to 95 only, so there are no control characters,
        // and these two are all that JSON needs escaped.
        if (c == '"' || c == '\\') *out += '\\';
        *out += c;
    }
    *out += '"';
}

const char* json_bool(bool value) { return value ? "true" : "false"; }

void json_position(std::string* out, const AisMessage& m)
{
    // The raw unit is 1/600000 degree: -73407500 becomes -122.345833. Values that mean "not
    // available" are written as numbers too, while ais_latitude and ais_longitude refuse them.
    json_append(out, ",\"lon\":%.6f,\"lat\":%.6f", m.lon / 600000.0, m.lat / 600000.0);
}

void json_dimensions(std::string* out, const AisMessage& m)
{
    json_append(out, ",\"to_bow\":%u,\"to_stern\":%u,\"to_port\":%u,\"to_starboard\":%u", m.toBow, m.toStern,
                m.toPort, m.toStarboard);
}

// Tenths of a knot, scaled as gpsd does: for class A "not available" and
// 102.2 knots or more are words, for class B numbers (102.3 and 102.2).
void json_speed_tenths(std::string* out, const AisMessage& m)
{
    const bool classA = m.type >= 1 && m.type <= 3;
    if (classA && m.speed == AIS_SPEED_NOT_AVAILABLE) *out += ",\"speed\":\"nan\"";
    else if (classA && m.speed == 1022) *out += ",\"speed\":\"fast\"";
    else json_append(out, ",\"speed\":%.1f", m.speed / 10.0);
}

// The special values come first, because the formula would turn them into ordinary rates.
void json_turn(std::string* out, int8_t turn)
{
    if (turn == AIS_TURN_NOT_AVAILABLE) *out += ",\"turn\":\"nan\"";
    else if (turn == -127) *out += ",\"turn\":\"fastleft\"";
    else if (turn == 127) *out += ",\"turn\":\"fastright\"";
    else {
        // The sentence carries 4.733 times the square root of the rate, so the rate is the square
        // of the quotient. A turn of 20 gives 4.226 squared, printed as 18. Squaring loses the
        // sign, which is put back from `turn`: -20 prints -18.
        double rate = turn / 4.733;
        rate *= rate;
        json_append(out, ",\"turn\":%.0f", turn < 0 ? -rate : rate);
    }
}

}  // namespace

bool ais_is_sentence(const char* line, size_t length)
{
    // A quick look at the tag only; the checksum and fields are left to parse_line. Six characters
    // are needed because indexes 3 to 5 are read.
    return length >= 6 && line[0] == '!' && (memcmp(line + 3, "VDM", 3) == 0 || memcmp(line + 3, "VDO", 3) == 0);
}

void ais_expire(AisDecoder* ais, uint32_t nowMs)
{
    // The unsigned difference stays right when the clock wraps. Age counts from the first
    // fragment, so later ones do not prolong the wait, and a message exactly at the limit is still
    // kept.
    for (AisPending& p : ais->pending)
        if (p.inUse && nowMs - p.startedMs > AIS_FRAGMENT_TIMEOUT_MS) {
            p.inUse = false;
            ais->counts.timedOut++;
        }
}

// Takes one line and returns true only when it completes a message that could be decoded. False is
// no sure sign of an error: a fragment that was accepted but is not the last also gives it, with
// no error counter raised for it.
bool ais_take_line(AisDecoder* ais, const char* line, size_t length, uint32_t nowMs, AisMessage* out)
{
    // Runs before the lookup so that a late fragment cannot join a message that has already timed
    // out.
    ais_expire(ais, nowMs);
    AisLine parsed;
    if (!parse_line(line, length, &parsed)) {
        ais->counts.badLines++;
        return false;
    }
    // A message in one sentence needs no slot and leaves the pending ones alone.
    if (parsed.total == 1) return decode_payload(ais, parsed, parsed.payload, parsed.payloadLength, out);

    AisPending* p = pending_for(ais, parsed);
    if (parsed.number == 1) {
        // A first fragment starts the message again, whatever was pending under its key.
        if (p) ais->counts.badFragments++;
        else p = free_pending(ais);
        p->inUse = true;
        memcpy(p->talker, parsed.talker, 2);
        p->own = parsed.own;
        p->sequence = parsed.sequence;
        p->channel = parsed.channel;
        p->total = static_cast<uint8_t>(parsed.total);
        // The number of the fragment that must come next; fragments are accepted only in order.
        p->next = 2;
        p->startedMs = nowMs;
        p->length = 0;
    } else if (!p || p->next != parsed.number || p->total != parsed.total) {
        // One gap gives up the whole message. If 3 of 3 follows 1 of 3, `next` is still 2, so the
        // slot is freed, and a 2 of 3 arriving afterwards finds no slot and is counted here as
        // well.
        ais->counts.badFragments++;
        if (p) p->inUse = false;
        return false;
    } else {
        p->next++;
    }
    // Only the last fragment's fill counts; the others must end on a whole character.
    if ((parsed.number != parsed.total && parsed.fill != 0) || p->length + parsed.payloadLength > AIS_PAYLOAD_MAX) {
        // Reached by first and later fragments alike, before anything is copied, so the slot's
        // buffer cannot overflow.
        ais->counts.badPayloads++;
        p->inUse = false;
        return false;
    }
    memcpy(p->payload + p->length, parsed.payload, parsed.payloadLength);
    p->length = static_cast<uint16_t>(p->length + parsed.payloadLength);
    if (parsed.number != parsed.total) return false;
    // Only the flag is cleared. The payload stays in the slot and is still intact for the decoding
    // that follows, which takes no slot itself.
    p->inUse = false;
    return decode_payload(ais, parsed, p->payload, p->length, out);
}

bool ais_latitude(const AisMessage& m, double* degrees)
{
    // The limits are in raw units: 90 degrees is 54000000, and the poles themselves pass. When the
    // result is false, *degrees is not written; the other getters keep to this as well.
    if (!m.hasPosition || m.lat == AIS_LAT_NOT_AVAILABLE || m.lat > 90 * 600000 || m.lat < -90 * 600000) return false;
    *degrees = m.lat / 600000.0;
    return true;
}

bool ais_longitude(const AisMessage& m, double* degrees)
{
    if (!m.hasPosition || m.lon == AIS_LON_NOT_AVAILABLE || m.lon > 180 * 600000 || m.lon < -180 * 600000)
        return false;
    *degrees = m.lon / 600000.0;
    return true;
}

bool ais_speed_knots(const AisMessage& m, double* knots)
{
    // Type 9 counts whole knots, so its value is not divided by ten.
    if (m.type == 9) {
        if (m.speed == AIS_SPEED_NOT_AVAILABLE) return false;
        *knots = m.speed;
        return true;
    }
    // Other types carry no speed field, so whatever the message holds there must not be reported
    // as one.
    if (m.type != 1 && m.type != 2 && m.type != 3 && m.type != 18 && m.type != 19) return false;
    if (m.speed == AIS_SPEED_NOT_AVAILABLE) return false;
    *knots = m.speed / 10.0;
    return true;
}

bool ais_course_degrees(const AisMessage& m, double* degrees)
{
    // With >=, raw values above the "not available" one are refused as well.
    if (m.course >= AIS_COURSE_NOT_AVAILABLE) return false;
    if (m.type != 1 && m.type != 2 && m.type != 3 && m.type != 9 && m.type != 18 && m.type != 19) return false;
    *degrees = m.course / 10.0;
    return true;
}

bool ais_heading_degrees(const AisMessage& m, double* degrees)
{
    if (m.heading >= 360) return false;
    // Type 9 is missing here, though it has a course, because decode_bits reads no heading for it.
    if (m.type != 1 && m.type != 2 && m.type != 3 && m.type != 18 && m.type != 19) return false;
    *degrees = m.heading;
    return true;
}

// Builds one object as text. The opening part has no closing brace, and every later piece starts
// with its own comma, so fields can be added or moved without touching their neighbours. The
// fields written for a type should match those decode_bits fills for it.
std::string ais_json(const AisMessage& m)
{
    std::string j;
    json_append(&j, "{\"class\":\"AIS\",\"type\":%u,\"repeat\":%u,\"mmsi\":%u,\"scaled\":true", m.type, m.repeat,
                m.mmsi);
    switch (m.type) {
    case 1:
    case 2:
    case 3:
        json_append(&j, ",\"status\":%u", m.status);
        json_turn(&j, m.turn);
        json_speed_tenths(&j, m);
        json_append(&j, ",\"accuracy\":%s", json_bool(m.accuracy));
        json_position(&j, m);
        json_append(&j, ",\"course\":%.1f,\"heading\":%u,\"second\":%u,\"maneuver\":%u,\"raim\":%s,\"radio\":%u",
                    m.course / 10.0, m.heading, m.second, m.maneuver, json_bool(m.raim), m.radio);
        break;
    case 4:
        json_append(&j, ",\"timestamp\":\"%04u-%02u-%02uT%02u:%02u:%02uZ\",\"accuracy\":%s", m.year, m.month, m.day,
                    m.hour, m.minute, m.second, json_bool(m.accuracy));
        json_position(&j, m);
        json_append(&j, ",\"epfd\":%u,\"raim\":%s,\"radio\":%u", m.epfd, json_bool(m.raim), m.radio);
        break;
    case 5:
        json_append(&j, ",\"imo\":%u,\"ais_version\":%u", m.imo, m.aisVersion);
        json_text(&j, "callsign", m.callsign);
        json_text(&j, "shipname", m.shipname);
        json_append(&j, ",\"shiptype\":%u", m.shiptype);
        json_dimensions(&j, m);
        // The arrival time has no year because the message carries none. Draught is in tenths: raw
        // 85 prints 8.5.
        json_append(&j, ",\"epfd\":%u,\"eta\":\"%02u-%02uT%02u:%02uZ\",\"draught\":%.1f", m.epfd, m.etaMonth,
                    m.etaDay, m.etaHour, m.etaMinute, m.draught / 10.0);
        json_text(&j, "destination", m.destination);
        // dte is written as 0 or 1 here and in types 9 and 19, while the other flags are written
        // as true or false.
        json_append(&j, ",\"dte\":%u", m.dte ? 1u : 0u);
        break;
    case 9:
        json_append(&j, ",\"alt\":%u", m.altitude);
        if (m.speed == AIS_SPEED_NOT_AVAILABLE) j += ",\"speed\":\"nan\"";
        else json_append(&j, ",\"speed\":%u", m.speed);
        json_append(&j, ",\"accuracy\":%s", json_bool(m.accuracy));
        json_position(&j, m);
        json_append(&j, ",\"course\":%.1f,\"second\":%u,\"dte\":%u,\"raim\":%s,\"radio\":%u", m.course / 10.0, m.second,
                    m.dte ? 1u : 0u, json_bool(m.raim), m.radio);
        break;
    case 18:
        json_speed_tenths(&j, m);
        json_append(&j, ",\"accuracy\":%s", json_bool(m.accuracy));
        json_position(&j, m);
        json_append(&j,
                    ",\"course\":%.1f,\"heading\":%u,\"second\":%u,\"cs\":%s,\"display\":%s,\"dsc\":%s,\"band\":%s,"
                    "\"msg22\":%s,\"raim\":%s,\"radio\":%u",
                    m.course / 10.0, m.heading, m.second, json_bool(m.cs), json_bool(m.display), json_bool(m.dsc),
                    json_bool(m.band), json_bool(m.msg22), json_bool(m.raim), m.radio);
        break;
    case 19:
        json_speed_tenths(&j, m);
        json_append(&j, ",\"accuracy\":%s", json_bool(m.accuracy));
        json_position(&j, m);
        json_append(&j, ",\"course\":%.1f,\"heading\":%u,\"second\":%u", m.course / 10.0, m.heading, m.second);
        json_text(&j, "shipname", m.shipname);
        json_append(&j, ",\"shiptype\":%u", m.shiptype);
        json_dimensions(&j, m);
        json_append(&j, ",\"epfd\":%u,\"raim\":%s,\"dte\":%u,\"assigned\":%s", m.epfd, json_bool(m.raim),
                    m.dte ? 1u : 0u, json_bool(m.assigned));
        break;
    case 21:
        json_append(&j, ",\"aid_type\":%u", m.aidType);
        json_text(&j, "name", m.shipname);
        json_position(&j, m);
        json_append(&j, ",\"accuracy\":%s", json_bool(m.accuracy));
        json_dimensions(&j, m);
        json_append(&j, ",\"epfd\":%u,\"second\":%u,\"off_position\":%s,\"raim\":%s,\"virtual_aid\":%s", m.epfd,
                    m.second, json_bool(m.offPosition), json_bool(m.raim), json_bool(m.virtualAid));
        break;
    case 24:
        // The two parts of type 24 are separate messages and separate objects; nothing here joins
        // them.
        if (m.partno == 0) {
            json_text(&j, "shipname", m.shipname);
            break;
        }
        json_append(&j, ",\"shiptype\":%u", m.shiptype);
        json_text(&j, "vendorid", m.vendorid);
        json_append(&j, ",\"model\":%u,\"serial\":%u", m.model, m.serial);
        json_text(&j, "callsign", m.callsign);
        // Mirrors the choice in decode_bits, where one set of bits is either a mother ship's
        // number or the dimensions. A number of 0 falls back to the dimensions.
        if (m.mothershipMmsi) json_append(&j, ",\"mothership_mmsi\":%u", m.mothershipMmsi);
        else json_dimensions(&j, m);
        break;
    // Any other type yields only the opening fields, still as a complete object.
    default:
        break;
    }
    j += '}';
    return j;
}
