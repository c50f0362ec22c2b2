// The chart maker: vector data GDAL reads (OpenStreetMap, S-57 charts with
// their updates, GeoPackage, shapefiles, GeoJSON) drawn through a style
// into a calibrated one-bit PCX map with its row index, in the same
// longitude and latitude frame as a map made from a raster. GDAL and the
// drawing library stay inside chart_maker.cpp.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "map/map_maker.h"

struct ChartOptions {
    // A built-in style's name or a style file; empty takes sea for an S-57
    // chart and land for anything else.
    std::string style;
    // Settings given on the command line, over the style's own (--shallow).
    std::vector<std::pair<std::string, double>> settings;
};

// The longer side of a chart when no size is asked for: vector data has no
// resolution of its own.
constexpr int CHART_DEFAULT_SIDE = 4000;

// True when the file opens as vector data and not as a raster, so the
// chart maker, not the raster path, makes its map.
bool chart_source_is_vector(const std::string& path);

// 1 when the chart and its index were written; 0 with the reason in *error.
// The size options are those of a raster map (tone and threshold unused).
int chart_make(const MapMakeOptions& options, const ChartOptions& chart, std::string* error);
