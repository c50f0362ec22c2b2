// The PCX map file on disk: its 128-byte header with the ROVAN calibration
// block in the filler, and the run-length rows, read and written. Nothing
// here draws: the painter, the map maker and the tests all go through it,
// so there is one reader and one writer of the format.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "map/map_index.h"
#include "map/map_types.h"
#include "platform/files/file_replace.h"

constexpr int PCX_HEADER_SIZE = 128;
// Xmax and Ymax are 16-bit, counted from 0: no map is wider or taller.
constexpr int32_t PCX_MAX_SIDE = 65536;

using PcxHeader = std::array<uint8_t, PCX_HEADER_SIZE>;

// A header for a map of this size: one plane of one bit, each row an even
// number of bytes as PCX wants, a two-entry palette of white (0) and black
// (1) as the map is painted, no calibration block.
PcxHeader pcx_header_make(int32_t width, int32_t height);
bool pcx_header_read(FILE* f, PcxHeader* h);

// The header's fields as the map reads them. Sizes are unsigned 16-bit, so
// a map up to 65536 wide never reads as negative.
int32_t pcx_width(const PcxHeader& h);
int32_t pcx_height(const PcxHeader& h);
uint32_t pcx_bytes_per_line(const PcxHeader& h);
// Rows of a colour PCX would paint as stripes.
bool pcx_is_one_bit(const PcxHeader& h);
// The bytes of one row for a map this wide.
uint32_t pcx_row_bytes_for(int32_t width);

// The calibration block: false (and *c untouched) when the header has no
// signature or the block holds no number (an infinite scale would put every
// position on one pixel).
bool pcx_calibration_get(const PcxHeader& h, MapCalibration* c);
// Signature, four floats and the flags byte; no other byte changes.
void pcx_calibration_put(PcxHeader* h, const MapCalibration& c);

// Decodes one row of bytesPerLine bytes; decoded byte b goes to
// out[b - first] when first <= b < first + count. A run that reaches past
// the row's end ends the row: its surplus is dropped, and the next row
// starts at the next encoded byte. False at the end of the file.
bool pcx_decode_row(FILE* f, uint32_t bytesPerLine, uint8_t* out, uint32_t first, uint32_t count);
// Appends one row of n bytes, its runs ending at the row's end (as every
// PCX reader expects); a single byte with both top bits set is written as
// a run of one.
void pcx_encode_row(const uint8_t* row, size_t n, std::vector<uint8_t>* out);

// Reads the header into info (size and, when the file carries the ROVAN
// block, the calibration; otherwise both scales 0.0 and the position left
// as it was). 1 on success, 0 when the file cannot be opened or is short,
// and 0 with the reason in *error for a PCX that is not one bit in one
// plane (its rows are no map this program can paint).
int map_read_info(const std::string& path, MapInfo* info, std::string* error = nullptr);

// Stores the ROVAN block in the header filler; every other byte of the file
// stays as it was. 1 on success, 0 otherwise with the reason in *error.
int map_write_calibration(const std::string& path, const MapCalibration& calibration,
                          std::string* error = nullptr);

// Writes a whole map row by row, so a map larger than memory streams out,
// and notes where each row starts for the index beside it.
struct PcxWriter {
    FileReplacement out;   // the map being made, and its path
    uint32_t rowBytes = 0;
    int32_t height = 0;
    MapRowOffsets rows;
    std::vector<uint8_t> encoded;
    uint64_t at = 0;   // file offset of the next row
    bool failed = false;
    int failure = 0;   // errno of the write that failed
};

// Begins the map with its header (and the calibration block when given),
// in a new file beside any old one at path, which stays as it is until the
// close. 0 with the reason in *error when the size is out of the format's
// range or the file cannot be made.
int pcx_writer_open(PcxWriter* w, const std::string& path, int32_t width, int32_t height,
                    const MapCalibration* calibration, std::string* error);
// One row of rowBytes bytes, leftmost pixel in the top bit, 1 black.
void pcx_writer_row(PcxWriter* w, const uint8_t* row);
// Writes the map's row index, then puts the map and the index in the old
// ones' places together; 1 when both are whole on disk and in place. A map
// or an index not written whole is dropped, and the old map and index stay.
int pcx_writer_close(PcxWriter* w, std::string* error);
