// Painting any part of the PCX map onto the screen straight from its
// run-length rows, starting at the row the index points at.
#pragma once

#include <cstdint>
#include <string>

#include "map/map_index.h"
#include "map/map_types.h"
#include "map/pcx_file.h"

// Paints the map with (x0 rounded down to a multiple of 8, y0) at the
// window's top-left; invert 1 paints it inverted. Parts of the window the
// map does not reach are cleared to white. 1 when painted; 0 (nothing drawn)
// when the file cannot be read or (x0, y0) is off the map, 0 also when the
// file ends inside the rows shown (those painted stay). kept: the map's
// row offsets held in memory, if any; memo: the index file's last check,
// kept by the caller from paint to paint, if any.
int map_paint(const std::string& path, int32_t x0, int32_t y0, const MapWindow& window, int invert,
              const MapKeptRows* kept = nullptr, MapIndexMemo* memo = nullptr);
