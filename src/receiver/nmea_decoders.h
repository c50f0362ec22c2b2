// The NMEA 0183 decoders and the field helpers they share. Each decoder
// reads its sentence (checksum already cut off) with one fixed scan format
// (RMC and VTG with empty optional fields field by field) and writes the fix
// or the satellite data in place; a refused sentence can leave behind the
// fields stored before the refusal.
#pragma once

#include <cstdint>

struct Reception;
struct GpsFix;

// The decoder form of the sentence table: non-zero = accepted. A decoder may
// write into the sentence text.
using SentenceDecoder = int16_t (*)(Reception* rx, char* sentence, GpsFix* fix);

int16_t decode_gprmc(Reception* rx, char* sentence, GpsFix* fix);
int16_t decode_gpgga(Reception* rx, char* sentence, GpsFix* fix);
int16_t decode_gpvtg(Reception* rx, char* sentence, GpsFix* fix);
int16_t decode_gpgll(Reception* rx, char* sentence, GpsFix* fix);
int16_t decode_gpzda(Reception* rx, char* sentence, GpsFix* fix);
int16_t decode_gpgsv(Reception* rx, char* sentence, GpsFix* fix);
int16_t decode_gpgsa(Reception* rx, char* sentence, GpsFix* fix);
int16_t decode_prwizch(Reception* rx, char* sentence, GpsFix* fix);

// True when text starts with a talker whose standard sentences are read as
// GPS ones: any two capital letters but a proprietary P.
bool nmea_talker_known(const char* text);
// True when the sentence is "$", a known talker and the three-letter type.
bool nmea_sentence_is(const char* sentence, const char* type);

// dddmm.mmmm and its hemisphere letter -> signed minutes of arc (north and
// west positive). False, and nothing written, when the field is not valid.
bool nmea_position_field(float value, char letter, float* out);
// hhmmss -> hour, minute, second. Stores before it tests the ranges.
bool nmea_time_field(GpsFix* fix, uint32_t hhmmss);
// ddmmyy -> day, month, year. Stores before it tests; the century is added
// only to a valid date.
bool nmea_date_field(GpsFix* fix, uint32_t ddmmyy);
// True when the text between the first and the second comma is six
// characters long (a time without decimals).
bool time_field_is_six_chars(const char* sentence);
