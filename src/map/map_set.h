// A map set: maps of one source's area at two or three scales in one
// folder, each calibrated and indexed. The Map view switches among the maps
// of its map's folder that hold the position, by scale ('+' the next more
// detailed, '-' the next less), so a set needs no list: naming its folder's
// first map in the Map setting is enough.
#pragma once

#include <string>
#include <vector>

#include "map/chart_maker.h"
#include "map/map_maker.h"

// Each map of a set has this many times fewer pixels a minute than the one
// before it.
constexpr double MAP_SET_STEP = 3.0;

struct MapSetOptions {
    std::string folder;
    int maps = 3;          // 2 or 3
    bool vector = false;   // draw the source as vector data
};

// FOLDER/NAME-1.pcx (the size options' map, the most detailed) to
// FOLDER/NAME-N.pcx, NAME the source's file name up to its first dot; the
// folder is made when missing. 1 when all were made, with their paths in
// *made; 0 with the reason, those made before the failure kept whole.
int map_set_make(const MapMakeOptions& options, const ChartOptions& chart, const MapSetOptions& set,
                 std::vector<std::string>* made, std::string* error);
