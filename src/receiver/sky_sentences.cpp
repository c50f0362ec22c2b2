// The satellite sentences, GSV and GSA: each is read into a frame, then
// merged into the sky (sky_model.cpp); and the receiver's $PRWIZCH channel
// report, which also asks for the receiver's initialisation.
#include "receiver/sky_sentences.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/host/host.h"
#include "receiver/field_scan.h"
#include "receiver/nmea_decoders.h"
#include "receiver/receiver_init.h"
#include "receiver/reception.h"

namespace {

constexpr int MAX_NUMBER = 999;

// One numeric field at text: its value, or -1 when it is empty or does not
// read as a number. Leaves *pos at the comma (or the end) after the field.
int number_field(const char* text, size_t* pos)
{
    int value = -1, used = 0;
    const char* field = text + *pos;
    // Up to nine digits, as receivers send them, read directly: the same
    // value and end as the scan's.
    if (field[0] >= '0' && field[0] <= '9') {
        int digits = 0, number = 0;
        while (digits < 9 && field[digits] >= '0' && field[digits] <= '9') number = number * 10 + (field[digits++] - '0');
        if (field[digits] == ',' || field[digits] == '\0') {
            *pos += static_cast<size_t>(digits);
            return number;
        }
    }
    if (*field != ',' && *field != '\0' && field_scan_int(field, &value, &used) != 1) {
        value = -1;
        used = 0;
    }
    // Most fields end where their number does.
    const char* end = field + used;
    if (*end != ',' && *end != '\0') end += strcspn(end, ",");
    *pos += static_cast<size_t>(end - field);
    return value;
}

// A single hexadecimal digit standing alone as the last field; 0 is "all
// signals", as good a signal as any.
bool signal_id_field(const char* field, int* id)
{
    if (strlen(field) != 1) return false;
    unsigned value = 0;
    if (field_scan(field, "%1x", &value) != 1) return false;
    *id = static_cast<int>(value);
    return true;
}

// The scan's ",%d" and ",%f": a comma, then the number; false where the
// scan would stop. On success *p is past the number.
bool comma_then_int(const char** p, int* value)
{
    int used = 0;
    if (**p != ',' || field_scan_int(*p + 1, value, &used) != 1) return false;
    *p += 1 + used;
    return true;
}

bool float_at(const char** p, float* value)
{
    int used = 0;
    if (field_scan_float(*p, value, &used) != 1) return false;
    *p += used;
    return true;
}

void copy_talker(const char* sentence, char* talker)
{
    talker[0] = sentence[1];
    talker[1] = sentence[2];
    talker[2] = '\0';
}

}  // namespace

// $GPGSV,3,3,10,16,24,180,,30,00,300,,1
//   total messages, message number, satellites in view, then per satellite
//   number, elevation, azimuth, SNR (each may be empty); NMEA 4.10 adds the
//   signal ID as one field after the last group
bool gsv_parse(const char* sentence, GsvFrame* frame)
{
    *frame = GsvFrame{};
    // ",%d,%d,%d" as the scan reads it, one number at a time.
    const char* rest = sentence + 6;
    if (!nmea_sentence_is(sentence, "GSV") || !comma_then_int(&rest, &frame->total) ||
        !comma_then_int(&rest, &frame->number) || !comma_then_int(&rest, &frame->inView))
        return false;
    copy_talker(sentence, frame->talker);

    // Four fields a satellite; one field over means a signal ID.
    const size_t length = strlen(rest);
    size_t fields = static_cast<size_t>(std::count(rest, rest + length, ','));
    const char* lastField = static_cast<const char*>(memrchr(rest, ',', length));
    if (fields % 4 == 1 && signal_id_field(lastField + 1, &frame->signalId)) fields--;

    size_t pos = 0;
    for (size_t read = 0; read < fields; read += 4) {
        int values[4] = {-1, -1, -1, -1};
        for (size_t i = 0; i < 4; ++i) {
            if (read + i >= fields || rest[pos] != ',') break;   // a short last group: the rest is empty
            pos++;
            values[i] = number_field(rest, &pos);
        }
        const bool empty = values[0] == -1 && values[1] == -1 && values[2] == -1 && values[3] == -1;
        if (empty) continue;   // padding: receivers fill the last message with empty groups
        if (values[0] < 1 || values[0] > MAX_NUMBER) {
            frame->badGroup = true;
            return true;
        }
        if (frame->count >= GSV_FRAME_MAX) continue;
        // An empty field or a value out of range keeps the satellite in
        // view but off the plot.
        const int elevation = values[1] == -1 ? 0 : values[1];
        const int azimuth = values[2] == -1 ? 0 : values[2];
        SkySatellite& sat = frame->satellites[frame->count++];
        const SkySystem system = sky_system_of(frame->talker, values[0]);
        sat.number = static_cast<uint16_t>(sky_number_in_system(system, values[0]));
        sat.system = system;
        // A satellite the receiver searches for has a channel but no place.
        sat.placed = values[1] != -1 && values[2] != -1 && elevation >= 0 && elevation <= 90 && azimuth >= 0 &&
                     azimuth <= 360;
        sat.elevation = static_cast<uint8_t>(sat.placed ? elevation : 0);
        sat.azimuth = static_cast<uint16_t>(sat.placed ? azimuth : 0);
        sat.snr = static_cast<uint8_t>(values[3] < 0 ? 0 : values[3] > 255 ? 255 : values[3]);
    }
    return true;
}

namespace {

// A DOP field: empty (or missing at the end) is unknown.
bool dop_at(const char** p, float* value)
{
    if (**p == ',' || **p == '\0') {
        *value = DOP_UNKNOWN;
        return true;
    }
    return float_at(p, value);
}

// How many fields the used list has from `list` on: twelve, as the
// sentence defines it, unless more stand before the DOPs (and a system ID,
// a lone digit) than twelve leave room for.
int used_list_fields(const char* list)
{
    const int fields = static_cast<int>(std::count(list, list + strlen(list), ',')) + 1;
    if (fields <= 12 + 4) return 12;
    const char* last = strrchr(list, ',') + 1;
    const bool systemId = last[0] >= '0' && last[0] <= '9' && last[1] == '\0';
    return std::min(fields - (systemId ? 4 : 3), SKY_USED_MAX);
}

}  // namespace

// $GNGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1,1
//   selection mode, fix dimension (1 none, 2 2D, 3 3D), 12 satellite
//   numbers used in the solution (empty when unused; some receivers send
//   more), PDOP, HDOP, VDOP (empty when unknown); NMEA 4.11 adds the system
//   ID after VDOP
bool gsa_parse(const char* sentence, GsaFrame* frame)
{
    *frame = GsaFrame{};
    // ",%c,%d,%n" as the scan reads it: the count after the last comma only
    // when that comma is there, else none.
    const char* header = sentence + 6;
    if (!nmea_sentence_is(sentence, "GSA") || header[0] != ',' || header[1] == '\0') return false;
    frame->mode = header[1];
    header += 2;
    if (!comma_then_int(&header, &frame->fixDimension)) return false;
    const int used = *header == ',' ? static_cast<int>(header + 1 - (sentence + 6)) : 0;
    if ((frame->mode != 'A' && frame->mode != 'M') || frame->fixDimension < 1 || frame->fixDimension > 3) return false;
    copy_talker(sentence, frame->talker);

    size_t pos = 6 + static_cast<size_t>(used);
    // A header read only in part leaves the list where the scan puts it.
    const int listFields = used ? used_list_fields(sentence + pos) : 12;
    for (int field = 0; field < listFields && sentence[pos] != '\0'; field++) {
        if (sentence[pos] != ',') {
            int number = 0, length = 0;
            if (field_scan_int(sentence + pos, &number, &length) == 1) {
                if (number < 0 || number > MAX_NUMBER) return false;
                frame->numbers[frame->count++] = static_cast<uint16_t>(number);
            }
            pos += strcspn(sentence + pos, ",");
        }
        if (sentence[pos] == ',') pos++;
    }
    // "%f,%f,%f" as the scan reads it, each DOP possibly empty.
    const char* after = sentence + pos;
    if (!dop_at(&after, &frame->pdop)) return false;
    for (float* dop : {&frame->hdop, &frame->vdop}) {
        if (*after == ',') ++after;
        else if (*after != '\0') return false;
        if (!dop_at(&after, dop)) return false;
    }
    // The system ID only when it stands alone as a whole number.
    int id = 0;
    if (comma_then_int(&after, &id) && *after == '\0') frame->systemId = id;
    return true;
}

// A set spans several messages; its stream's set becomes part of the sky
// in view when its last message arrives.
int16_t decode_gpgsv(Reception* rx, char* sentence, GpsFix*)
{
    GsvFrame frame;
    if (!gsv_parse(sentence, &frame)) return 0;
    const SkyMerge merged = sky_merge_gsv(rx->sky, frame, host_ticks());
    if (merged == SkyMerge::Refused) return 0;
    if (merged == SkyMerge::Completed) {
        rx->decoded->satellitesChanged = 1;
        rx->decoded->skySetComplete = 1;
    }
    return 1;
}

// The used lists and the DOP are replaced only by an accepted report.
int16_t decode_gpgsa(Reception* rx, char* sentence, GpsFix*)
{
    GsaFrame frame;
    if (!gsa_parse(sentence, &frame)) return 0;
    sky_merge_gsa(rx->sky, frame, host_ticks());
    return 1;
}

// $PRWIZCH,01,8,03,7,06,9,09,5,14,9,17,0,19,8,21,9,22,9,23,7,26,2,28,6
//   twelve channels of PRN and signal quality 0..15
int16_t decode_prwizch(Reception* rx, char* sentence, GpsFix*)
{
    // The receiver asks for its initialisation until it has a sky set.
    if (rx->decoded->skySetComplete == 0 && rx->decoded->astralSeen) send_prwiinit(rx);
    if (strncmp(sentence, "$PRWIZCH", 8) != 0) return 0;

    ChannelQuality channels;
    const char* p = sentence + 8;
    int pairs = 0;
    for (; pairs < 12; pairs++) {
        int prn = 0, quality = 0, used = 0;
        if (*p != ',' || field_scan(p + 1, "%d,%d%n", &prn, &quality, &used) != 2) break;
        if (prn < 0 || prn > 31 || quality < 0 || quality > 15) return 0;
        channels.quality[prn] = static_cast<uint8_t>(quality);
        p += 1 + used;
    }
    if (pairs < 12) return 0;
    rx->decoded->channelQuality = channels;
    rx->decoded->satellitesChanged = 1;
    return 1;
}
