// The inverse of the decoder's bit fields, type by type.
#include "sim/ais_encoder.h"

#include <cstdio>

namespace {

// Collects a message bit by bit, highest bit of each field first. Fields have no separators, so a
// wrong width shifts everything after it.
struct BitWriter {
    std::vector<bool> bits;
    // Bits above width are dropped without notice: 5 in 4 bits gives 0101, but 17 gives 0001.
    void u(uint32_t value, int width)
    {
        for (int i = width - 1; i >= 0; --i) bits.push_back((value >> i) & 1u);
    }
    // The low bits of the two's complement form are kept, so -1 in 8 bits is eight ones.
    void s(int32_t value, int width) { u(static_cast<uint32_t>(value), width); }
    void b(bool value) { bits.push_back(value); }
    // Six-bit text padded with '@' to `chars` characters; characters the
    // armouring cannot carry become '?'.
    void text(const std::string& t, size_t chars)
    {
        for (size_t i = 0; i < chars; ++i) {
            unsigned c = i < t.size() ? static_cast<unsigned char>(t[i]) : '@';
            if (c >= 'a' && c <= 'z') c -= 32;
            if (c < 32 || c > 95) c = '?';
            // Codes 64 to 95 move down to 0 to 31 and 32 to 63 stay: 'A' (65) becomes 1, '0' (48)
            // stays 48 and the '@' padding becomes 0.
            u(c >= 64 ? c - 64 : c, 6);
        }
    }
    // The position report that class B's types 18 and 19 both begin with.
    void class_b_position(const AisMessage& m)
    {
        u(0, 8);
        u(m.speed, 10);
        b(m.accuracy);
        s(m.lon, 28);
        s(m.lat, 27);
        u(m.course, 12);
        u(m.heading, 9);
        u(m.second, 6);
    }
    void dimensions(const AisMessage& m)
    {
        u(m.toBow, 9);
        u(m.toStern, 9);
        u(m.toPort, 6);
        u(m.toStarboard, 6);
    }
};

}  // namespace

// Writes the 38 bits common to all types, then the fields of the given type. The order and widths
// are the message format itself, and the zero fields hold reserved places that must stay. Types 1
// to 3 come to 168 bits and type 5 to 424; a type without a case gets the 38 bits alone.
std::vector<bool> ais_message_bits(const AisMessage& m)
{
    BitWriter w;
    w.u(m.type, 6);
    w.u(m.repeat, 2);
    w.u(m.mmsi, 30);
    switch (m.type) {
    case 1:
    case 2:
    case 3:
        w.u(m.status, 4);
        w.s(m.turn, 8);
        w.u(m.speed, 10);
        w.b(m.accuracy);
        w.s(m.lon, 28);
        w.s(m.lat, 27);
        w.u(m.course, 12);
        w.u(m.heading, 9);
        w.u(m.second, 6);
        w.u(m.maneuver, 2);
        w.u(0, 3);
        w.b(m.raim);
        w.u(m.radio, 19);
        break;
    case 4:
        w.u(m.year, 14);
        w.u(m.month, 4);
        w.u(m.day, 5);
        w.u(m.hour, 5);
        w.u(m.minute, 6);
        w.u(m.second, 6);
        w.b(m.accuracy);
        w.s(m.lon, 28);
        w.s(m.lat, 27);
        w.u(m.epfd, 4);
        w.u(0, 10);
        w.b(m.raim);
        w.u(m.radio, 19);
        break;
    case 5:
        w.u(m.aisVersion, 2);
        w.u(m.imo, 30);
        w.text(m.callsign, 7);
        w.text(m.shipname, 20);
        w.u(m.shiptype, 8);
        w.dimensions(m);
        w.u(m.epfd, 4);
        w.u(m.etaMonth, 4);
        w.u(m.etaDay, 5);
        w.u(m.etaHour, 5);
        w.u(m.etaMinute, 6);
        w.u(m.draught, 8);
        w.text(m.destination, 20);
        w.b(m.dte);
        w.u(0, 1);
        break;
    case 9:
        w.u(m.altitude, 12);
        w.u(m.speed, 10);
        w.b(m.accuracy);
        w.s(m.lon, 28);
        w.s(m.lat, 27);
        w.u(m.course, 12);
        w.u(m.second, 6);
        w.u(0, 8);
        w.b(m.dte);
        w.u(0, 3);
        w.b(m.assigned);
        w.b(m.raim);
        w.u(m.radio, 20);
        break;
    case 18:
        w.class_b_position(m);
        w.u(0, 2);
        w.b(m.cs);
        w.b(m.display);
        w.b(m.dsc);
        w.b(m.band);
        w.b(m.msg22);
        w.b(m.assigned);
        w.b(m.raim);
        w.u(m.radio, 20);
        break;
    case 19:
        w.class_b_position(m);
        w.u(0, 4);
        w.text(m.shipname, 20);
        w.u(m.shiptype, 8);
        w.dimensions(m);
        w.u(m.epfd, 4);
        w.b(m.raim);
        w.b(m.dte);
        w.b(m.assigned);
        w.u(0, 4);
        break;
    case 21: {
        w.u(m.aidType, 5);
        w.text(m.shipname.substr(0, 20), 20);
        w.b(m.accuracy);
        w.s(m.lon, 28);
        w.s(m.lat, 27);
        w.dimensions(m);
        w.u(m.epfd, 4);
        w.u(m.second, 6);
        w.b(m.offPosition);
        w.u(0, 8);
        w.b(m.raim);
        w.b(m.virtualAid);
        w.b(m.assigned);
        w.u(0, 1);
        // Characters 21 to 34 of a long name go at the end without padding, so a name of 20 or
        // fewer adds nothing and one of 25 adds 30 bits. Anything beyond 34 is cut.
        const std::string extension = m.shipname.size() > 20 ? m.shipname.substr(20, 14) : "";
        w.text(extension, extension.size());
        break;
    }
    case 24:
        w.u(m.partno, 2);
        // Part 0 carries only the name; any other part number is written in the second layout.
        if (m.partno == 0) {
            w.text(m.shipname, 20);
            break;
        }
        w.u(m.shiptype, 8);
        w.text(m.vendorid, 3);
        w.u(m.model, 4);
        w.u(m.serial, 20);
        w.text(m.callsign, 7);
        // A nine-digit number starting with 98, such as 982345678, carries the mother ship's
        // number in place of the dimensions. Both take 30 bits, so the length stays 168.
        if (m.mmsi / 10000000 == 98) w.u(m.mothershipMmsi, 30);
        else w.dimensions(m);
        w.u(0, 6);
        break;
    default:
        break;
    }
    return w.bits;
}

// Packs the bits into six-bit characters, cuts them into fragments and wraps each as a sentence
// with its checksum. A type 5 message of 424 bits needs 71 characters with 2 fill bits, and so two
// sentences of 60 and 11 characters.
std::vector<std::string> ais_sentences(const std::vector<bool>& bits, const char* talker, bool own, char channel,
                                       int sequence)
{
    std::string armoured;
    const size_t chars = (bits.size() + 5) / 6;
    for (size_t c = 0; c < chars; ++c) {
        unsigned v = 0;
        for (size_t i = 0; i < 6; ++i) {
            const size_t at = 6 * c + i;
            // Places past the end read as zero, which fills up the last character.
            v = (v << 1) | (at < bits.size() && bits[at] ? 1u : 0u);
        }
        // Values 0 to 39 become '0' to 'W' and 40 to 63 become '`' to 'w', skipping the characters
        // between.
        armoured += static_cast<char>(v < 40 ? v + 48 : v + 56);
    }
    const int fill = static_cast<int>(6 * chars - bits.size());
    constexpr size_t PER_FRAGMENT = 60;
    // Empty input still gives one sentence, with an empty payload.
    const size_t total = armoured.empty() ? 1 : (armoured.size() + PER_FRAGMENT - 1) / PER_FRAGMENT;
    std::vector<std::string> sentences;
    for (size_t part = 0; part < total; ++part) {
        // The sequence digit links the fragments of one message, so a single sentence leaves it
        // empty. Only the last fragment gives the real fill count. A zero channel leaves that
        // field empty.
        std::string body = std::string(talker).substr(0, 2) + (own ? "VDO," : "VDM,") + std::to_string(total) + "," +
                           std::to_string(part + 1) + "," + (total > 1 ? std::to_string(sequence % 10) : "") + "," +
                           (channel ? std::string(1, channel) : "") + "," +
                           armoured.substr(part * PER_FRAGMENT, PER_FRAGMENT) + "," +
                           std::to_string(part + 1 == total ? fill : 0);
        // The checksum covers what lies between '!' and '*', so body is built without either.
        unsigned sum = 0;
        for (char c : body) sum ^= static_cast<unsigned char>(c);
        char tail[8];
        snprintf(tail, sizeof tail, "*%02X", sum);
        sentences.push_back("!" + body + tail);
    }
    return sentences;
}
