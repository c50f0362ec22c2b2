/*
 * XORs a sentence body down to one byte, which the framing function then appends as two uppercase
 * hex digits.
 */
#include "receiver/nmea_checksum.h"

#include <cstdio>

uint8_t nmea_checksum(std::string_view body)
{
    uint8_t sum = 0;
    for (char c : body) sum ^= static_cast<uint8_t>(c);
    return sum;
}

std::string nmea_sentence_text(std::string_view body)
{
    char tail[4];
    snprintf(tail, sizeof tail, "%02X", nmea_checksum(body));
    std::string out;
    // The extra four are '$', '*' and two digits.
    out.reserve(body.size() + 4);
    out += '$';
    out += body;
    out += '*';
    out += tail;
    return out;
}
