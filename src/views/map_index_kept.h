// Row indexes for the Map view's maps: a calibrated map opened without a
// usable index gets one, written beside the map when its folder takes the
// file, else kept in memory for the run; and each map's last check of its
// index file, kept for the run.
#pragma once

#include <string>

#include "map/pcx_map.h"

struct AppContext;
struct MapViewState;

// Under the busy box, builds the index of the map at path unless the file
// beside it or the offsets kept for it still fit the map.
void map_index_when_missing(AppContext* ctx, const std::string& path);
// The current map's offsets held in memory, or null when it has none.
const MapKeptRows* map_kept_rows(AppContext* ctx);
// The current map's index check, made empty the first time it is asked for.
MapIndexMemo* map_index_memo(AppContext* ctx);
// The current map as its last paint left it open, kept with its index check.
MapFileKept* map_file_kept(AppContext* ctx);
void map_kept_indexes_free(MapViewState* s);
