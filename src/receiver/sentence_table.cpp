// The sentences the program understands, in the order they are searched,
// and the two tests the intake runs around each decoder: the checksum
// before it, the position jump filter after it.
#include "receiver/sentence_table.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include "receiver/field_scan.h"
#include "receiver/nmea_checksum.h"
#include "receiver/receiver_init.h"
#include "receiver/serial_port.h"
#include "receiver/taip_decoders.h"
#include "shell/app_context.h"

SentenceEntry SentenceTable[] = {
    // tag        compared  decoder               log  position  last logged
    {"$GPRMC",    6,        decode_gprmc,         1,   1,        0},
    {"$GPGGA",    6,        decode_gpgga,         1,   1,        0},
    {"$GPVTG",    6,        decode_gpvtg,         1,   0,        0},
    {"$GPGLL",    6,        decode_gpgll,         1,   1,        0},
    {">RLN",      4,        decode_taip_rln,      1,   1,        0},
    {">RPV",      4,        decode_taip_rpv,      1,   1,        0},
    {"$GPGSV",    6,        decode_gpgsv,         0,   0,        0},
    {"$GPGSA",    6,        decode_gpgsa,         0,   0,        0},
    {"$PRWIZCH",  8,        decode_prwizch,       0,   0,        0},
    {"ASTRAL",    6,        answer_astral_banner, 0,   0,        0},
};
const size_t SentenceTableRows = std::size(SentenceTable);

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

SentenceEntry* sentence_lookup(const char* sentence)
{
    for (SentenceEntry& row : SentenceTable)
        if (row_matches(row, sentence)) return &row;
    return nullptr;
}

bool sentence_checksum_ok(AppContext* ctx, char* sentence)
{
    const size_t length = strlen(sentence);
    const bool carriesChecksum = sentence[0] == '$' && length >= 3 && sentence[length - 3] == '*';
    if (!carriesChecksum) {
        const bool required = ctx->settings.flags & FLAG_REQUIRE_CHECKSUMS;
        return !(serial_is_live(ctx->receiver.port) && required && sentence[0] == '$');
    }
    char* star = sentence + length - 3;
    *star = '\0';
    unsigned stated = 0;
    field_scan(star + 1, "%x", &stated);
    return nmea_checksum(sentence + 1) == stated;
}

bool sentence_checksum_ok(AppContext* ctx, char* sentence, size_t length)
{
    // The common line, "$...*hh" with no NUL byte in it, without measuring
    // it again; any other goes the way of the text up to its first NUL.
    if (length < 4 || sentence[0] != '$' || sentence[length - 3] != '*') return sentence_checksum_ok(ctx, sentence);
    const int high = hex_digit(sentence[length - 2]), low = hex_digit(sentence[length - 1]);
    if (high < 0 || low < 0 || memchr(sentence, 0, length)) return sentence_checksum_ok(ctx, sentence);
    sentence[length - 3] = '\0';
    return nmea_checksum(std::string_view(sentence + 1, length - 4)) == static_cast<unsigned>(high * 16 + low);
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
