// The PCX map file: its header and calibration block, painting any part of
// it onto the screen straight from the run-length rows, and the row index
// file beside it that lets a paint start at any row.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "map/map_types.h"

constexpr int PCX_HEADER_SIZE = 128;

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

// The index file's path: the map path up to the first '.' of its last
// component, then ".ind" ("./maps/area.pcx" -> "./maps/area.ind").
std::string map_index_path(const std::string& mapPath);

// Where each row of a map starts in its file, one offset per row, as the
// index file holds them.
using MapRowOffsets = std::vector<uint32_t>;

// Finds where each row starts and writes one 32-bit little-endian offset
// per row to the index file (a map that ends early leaves a short one).
// 1 when the whole index was written. When rows is given it receives the
// offsets once the whole map was read, written or not.
int map_index_build(const std::string& path, MapRowOffsets* rows = nullptr);

// True when the kept offsets, or else the index file, fit the map as it is
// now (see map_index_seek).
bool map_index_usable(const std::string& path, const MapRowOffsets* kept = nullptr);

// Positions the open map stream at the start of row, from the kept offsets
// when they fit the map, else from the index file. The index says nothing
// of the map it was made from, so one whose size is not 4 x height, whose
// first entry is not 128, whose entries go backwards or reach the map's
// end, or (a file) that is older than the map is ignored. 1 on success, 0
// when there is no usable index or the entry cannot be sought.
int map_index_seek(const std::string& path, FILE* mapStream, int32_t row, int32_t height,
                   const MapRowOffsets* kept = nullptr);

// Paints the map with (x0 rounded down to a multiple of 8, y0) at the
// window's top-left; invert 1 paints it inverted. Parts of the window the
// map does not reach are cleared to white. 1 when painted; 0 (nothing drawn)
// when the file cannot be read or (x0, y0) is off the map, 0 also when the
// file ends inside the rows shown (those painted stay).
int map_paint(const std::string& path, int32_t x0, int32_t y0, const MapWindow& window, int invert,
              const MapRowOffsets* kept = nullptr);
