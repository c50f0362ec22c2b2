// The sentences the program understands, in the order they are searched,
// and the two tests the intake runs around each decoder: the checksum
// before it, the position jump filter after it.
#include "receiver/sentence_table.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "receiver/field_scan.h"
#include "receiver/nmea_checksum.h"
#include "receiver/receiver_init.h"
#include "receiver/reception.h"
#include "receiver/source_queues.h"
#include "receiver/taip_decoders.h"

// A new sentence is a row here and its decoder: the intake, the recording,
// the track export and the simulator's log all read what a row says.
const SentenceEntry SentenceTable[] = {
    // tag        compared  decoder               log  position  date   altitude
    {"$GPRMC",    6,        decode_gprmc,         1,   1,        true,  false},
    {"$GPGGA",    6,        decode_gpgga,         1,   1,        false, true},
    {"$GPVTG",    6,        decode_gpvtg,         1,   0,        false, false},
    {"$GPGLL",    6,        decode_gpgll,         1,   1,        false, false},
    {">RLN",      4,        decode_taip_rln,      1,   1,        false, false},
    {">RPV",      4,        decode_taip_rpv,      1,   1,        false, false},
    {"$GPGSV",    6,        decode_gpgsv,         0,   0,        false, false},
    {"$GPGSA",    6,        decode_gpgsa,         0,   0,        false, false},
    {"$GPZDA",    6,        decode_gpzda,         0,   0,        false, false},
    {"$PRWIZCH",  8,        decode_prwizch,       0,   0,        false, false},
    {"ASTRAL",    6,        answer_astral_banner, 0,   0,        false, false},
};
const size_t SentenceTableRows = std::size(SentenceTable);
static_assert(std::size(SentenceTable) <= SENTENCE_TABLE_ROWS_MAX, "LogFiles keeps a last recording per row");

namespace {

// "$GP" rows stand for every satellite system's talker: "$GNGGA" is read
// exactly as "$GPGGA".
// Like strncmp(text, tag, length) == 0, for the short tags of the table.
bool starts_with(const char* text, const char* tag, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (text[i] != tag[i] || tag[i] == '\0') return text[i] == tag[i];
    return true;
}

bool row_matches(const SentenceEntry& row, const char* sentence)
{
    const size_t length = static_cast<size_t>(row.compareLength);
    if (row.tag[0] == '$' && row.tag[1] == 'G' && row.tag[2] == 'P')
        return sentence[0] == '$' && nmea_talker_known(sentence + 1) &&
               starts_with(sentence + 3, row.tag + 3, length - 3);
    return starts_with(sentence, row.tag, length);
}

// Ten degrees in minutes of arc: a position that far from the last accepted
// one is taken for a receiver glitch, not for movement.
constexpr float JUMP_LIMIT = 600.0f;

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

const SentenceEntry* sentence_lookup(const char* sentence)
{
    for (const SentenceEntry& row : SentenceTable)
        if (row_matches(row, sentence)) return &row;
    return nullptr;
}

size_t sentence_row_index(const SentenceEntry* entry) { return static_cast<size_t>(entry - SentenceTable); }

bool sentence_checksum_ok(const Reception* rx, char* sentence)
{
    const size_t length = strlen(sentence);
    const bool carriesChecksum = sentence[0] == '$' && length >= 3 && sentence[length - 3] == '*';
    if (!carriesChecksum) {
        const bool required = rx->options.requireChecksums;
        return !(queues_live(rx->queues) && required && sentence[0] == '$');
    }
    char* star = sentence + length - 3;
    *star = '\0';
    unsigned stated = 0;
    field_scan(star + 1, "%x", &stated);
    return nmea_checksum(sentence + 1) == stated;
}

bool sentence_checksum_ok(const Reception* rx, char* sentence, size_t length)
{
    // The common line, "$...*hh" with no NUL byte in it, without measuring
    // it again; any other goes the way of the text up to its first NUL.
    if (length < 4 || sentence[0] != '$' || sentence[length - 3] != '*') return sentence_checksum_ok(rx, sentence);
    const int high = hex_digit(sentence[length - 2]), low = hex_digit(sentence[length - 1]);
    if (high < 0 || low < 0 || memchr(sentence, 0, length)) return sentence_checksum_ok(rx, sentence);
    sentence[length - 3] = '\0';
    return nmea_checksum(std::string_view(sentence + 1, length - 4)) == static_cast<unsigned>(high * 16 + low);
}

bool sentence_recognised(const char* line, size_t length)
{
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
    while (length > 0 && *line == ' ') ++line, --length;
    if (length >= 2 && line[0] == '$' && line[1] == '$') ++line, --length;
    if (length < 4 || length > 255) return false;
    for (size_t i = 0; i < length; ++i)
        if (line[i] < 0x20 || line[i] > 0x7e) return false;
    if (line[0] == '$' && line[length - 3] == '*') {
        const int high = hex_digit(line[length - 2]), low = hex_digit(line[length - 1]);
        return high >= 0 && low >= 0 &&
               nmea_checksum(std::string_view(line + 1, length - 4)) == static_cast<unsigned>(high * 16 + low);
    }
    const std::string text(line, length);
    return sentence_lookup(text.c_str()) != nullptr;
}

bool position_jump_filter(GpsFix* fix, bool broughtPosition)
{
    const bool noReference = fix->acceptedLatitude == 0.0f || fix->acceptedLongitude == 0.0f;
    if (noReference && !broughtPosition) return true;
    if (noReference || (std::fabs(fix->latitude - fix->acceptedLatitude) < JUMP_LIMIT &&
                        std::fabs(fix->longitude - fix->acceptedLongitude) < JUMP_LIMIT)) {
        fix->acceptedLatitude = fix->latitude;
        fix->acceptedLongitude = fix->longitude;
        return true;
    }
    fix->newData = 0;
    return false;
}
