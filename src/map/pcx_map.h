// The PCX map file: its header and calibration block, painting any part of
// it onto the screen straight from the run-length rows, and the row index
// file beside it that lets a paint start at any row.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "map/map_types.h"

constexpr int PCX_HEADER_SIZE = 128;

// Reads the header into info (size and, when the file carries the ROVAN
// block, the calibration; otherwise both scales 0.0 and the position left
// as it was). 1 on success, 0 when the file cannot be opened or is short.
int map_read_info(const std::string& path, MapInfo* info);

// Stores the ROVAN block in the header filler; every other byte of the file
// stays as it was. 1 on success, 0 otherwise with the reason in *error.
int map_write_calibration(const std::string& path, const MapCalibration& calibration,
                          std::string* error = nullptr);

// The index file's path: the map path up to the first '.' of its last
// component, then ".ind" ("./maps/area.pcx" -> "./maps/area.ind").
std::string map_index_path(const std::string& mapPath);

// Writes one 32-bit little-endian file offset per map row.
void map_index_build(const std::string& path);

// Positions the open map stream at the start of row using the index. An
// index whose size is not 4 x height, whose first entry is not 128, or that
// is older than the map is ignored. 1 on success, 0 when there is no usable
// index or the entry cannot be read or sought.
int map_index_seek(const std::string& path, FILE* mapStream, int32_t row, int32_t height);

// Paints the map with (x0 rounded down to a multiple of 8, y0) at the
// window's top-left; invert 1 paints it inverted. Parts of the window the
// map does not reach are cleared to white. 1 when painted; 0 (nothing drawn)
// when the file cannot be read or (x0, y0) is off the map, 0 also when the
// file ends inside the rows shown (those painted stay).
int map_paint(const std::string& path, int32_t x0, int32_t y0, const MapWindow& window, int invert);
