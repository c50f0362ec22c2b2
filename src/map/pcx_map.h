// Painting any part of the PCX map onto the screen straight from its
// run-length rows, starting at the row the index points at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map/map_index.h"
#include "map/map_types.h"
#include "map/pcx_file.h"
#include "platform/files/file_reader.h"

// What a paint keeps for the next paint of the same map, as the Map view
// keeps it: the map file held open with its header while the path still
// names that file at its size and last write (one look at the path a
// paint), and the buffers a paint reads and decodes into, so that a paint
// allocates nothing. The file is closed when the record goes.
struct MapFileKept {
    std::string path;   // the map held open, empty when none
    FileReader file;
    PcxHeader header{};
    std::vector<uint8_t> encoded;   // the rows' runs as read
    std::vector<uint8_t> image;     // the window's decoded rows
    std::vector<uint32_t> starts;   // the rows' offsets
    MapFileKept() = default;
    MapFileKept(const MapFileKept&) = delete;
    MapFileKept& operator=(const MapFileKept&) = delete;
    ~MapFileKept() { file_reader_close(&file); }
};

// Paints the map with (x0 rounded down to a multiple of 8, y0) at the
// window's top-left; invert 1 paints it inverted. Parts of the window the
// map does not reach are cleared to white. 1 when painted; 0 (nothing drawn)
// when the file cannot be read or (x0, y0) is off the map, 0 also when the
// file ends inside the rows shown (those painted stay). kept: the map's
// row offsets held in memory, if any; memo: the index file's last check,
// kept by the caller from paint to paint, if any; opened: the map as the
// last paint left it open, if any (see MapFileKept).
int map_paint(const std::string& path, int32_t x0, int32_t y0, const MapWindow& window, int invert,
              const MapKeptRows* kept = nullptr, MapIndexMemo* memo = nullptr, MapFileKept* opened = nullptr);
