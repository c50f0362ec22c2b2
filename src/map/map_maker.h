// The map maker: any georeferenced raster becomes a calibrated one-bit PCX
// map with its row index, and a map goes back out as a GeoTIFF. The raster
// library stays inside map_maker.cpp; callers see only these records.
#pragma once

#include <cstdint>
#include <string>

// How grey becomes black or white: a threshold keeps line art crisp, error
// diffusion keeps the shades of a photograph or a hillshade; Auto looks at
// the raster and takes the threshold when it is nearly all black and white.
enum class MapTone { Auto, Threshold, Dither };

struct MapMakeOptions {
    std::string input, output;
    // The size: width and/or height in pixels, or pixels per minute of
    // latitude; none of them keeps about the raster's own resolution. A
    // side that is not given follows from the area's shape on the ground.
    int32_t width = 0, height = 0;
    double pixelsPerMinute = 0.0;
    MapTone tone = MapTone::Auto;
    int threshold = 128;          // grey levels below it are black (0..255)
    bool progress = true;         // percentages on standard error
};

// 1 when the map and its index were written; 0 with the reason in *error.
int map_make(const MapMakeOptions& options, std::string* error);

// Writes the calibrated map as a GeoTIFF in longitude/latitude, one bit a
// pixel, black and white as the map shows (its own invert flag applied).
int map_export_geotiff(const std::string& mapPath, const std::string& tiffPath, std::string* error);

// The map's size, scales and the latitude and longitude of its four outer
// corners, as --info prints them; 0 with the reason when it is no map.
int map_summary(const std::string& mapPath, std::string* text, std::string* error);
