// Where the map shows on the screen: the map window of the Map view's area
// with its scroll box, and keeping a placement's point inside that box.
#pragma once

#include <cstdint>
#include <string>

#include "map/map_index.h"
#include "map/map_types.h"
#include "map/pcx_map.h"

// The map window and its scroll limits for the view's area, the small
// font's line height and the ScrollDist percentage; the info line above the
// map, shown while a goto waypoint is set, takes its top.
MapWindow map_window_layout(int16_t areaWidth, int16_t lineHeight, int16_t scrollDist, bool gotoSet);

// Clamps the point to the map, then recentres and repaints when the point
// has left the scroll box on a side where the map can still scroll (always
// when force is set). 1 when it repainted.
// kept, memo and opened as for map_paint.
int map_keep_in_view(const std::string& path, MapPlacement* placement, const MapWindow& window, int invert, int force,
                     const MapKeptRows* kept = nullptr, MapIndexMemo* memo = nullptr, MapFileKept* opened = nullptr);
