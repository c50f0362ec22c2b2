// Sentence dispatch: the table of the sentences the program understands,
// the checksum test and the position jump filter that the intake runs
// around each decoder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "receiver/nmea_decoders.h"

struct GpsFix;
struct Reception;

struct SentenceEntry {
    const char* tag;
    int16_t compareLength;    // leading characters of a line compared with the tag
    SentenceDecoder decoder;
    int16_t logFlag;          // 1: accepted sentences go to the recording log
    int16_t position;         // 1: an accepted sentence with new data brings a position
    bool bringsDate;          // a position sentence that also carries the date
    bool bringsAltitude;      // a position sentence that also carries the altitude
};

// Room for the table's rows where each row keeps something of its own (its
// last recording, in LogFiles); the table's own file checks that it fits.
constexpr size_t SENTENCE_TABLE_ROWS_MAX = 32;

// Searched in order; the first matching row wins even when its decoder
// refuses. Rows whose tag begins "$GP" match any known talker.
extern const SentenceEntry SentenceTable[];
extern const size_t SentenceTableRows;

// The row for a sentence, or null when no tag matches.
const SentenceEntry* sentence_lookup(const char* sentence);
// The row's place in the table.
size_t sentence_row_index(const SentenceEntry* entry);

// True when the line may be decoded. A line carrying a checksum is cut at
// its '*'; a line without one fails only when it is a live NMEA line and
// checksums are required.
bool sentence_checksum_ok(const Reception* rx, char* sentence);
// The same for a line whose length is known.
bool sentence_checksum_ok(const Reception* rx, char* sentence, size_t length);

// True when a line as it came from a source (line end included) is a
// receiver's sentence: printable, and either carrying an NMEA checksum that
// is right or, without one, a sentence of the table. What a receiver heard
// at the wrong speed sends is never one.
bool sentence_recognised(const char* line, size_t length);

// True when the position is within 10 degrees of the last accepted one (or
// there is none yet); then it becomes the reference. Otherwise newData is
// withdrawn and the reference stays. With no reference (after Start) only a
// sentence that brought a position sets one: until then the fix holds an
// old position (a Goto, the last session) that is no reference.
bool position_jump_filter(GpsFix* fix, bool broughtPosition);
