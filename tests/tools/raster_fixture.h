// Rasters drawn in a test and saved through GDAL with a projected
// georeference, the positions of their pixels as GDAL transforms them, and
// a made map's pixels as the program's own row decoder reads them.
#pragma once

#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <cstdio>
#include <string>
#include <vector>

#include "map/pcx_file.h"

// A picture in UTM: pixel (0, 0)'s top-left corner at (east, north), square
// pixels of `metres`, grey levels 0 black to 255 white.
struct DrawnRaster {
    int width = 0, height = 0;
    int epsg = 32610;   // UTM zone 10 north
    double east = 0, north = 0, metres = 10;
    bool quarterTurned = false;   // its rows run south and its columns west
    std::vector<uint8_t> grey;
    uint8_t& at(int x, int y) { return grey[static_cast<size_t>(y) * width + x]; }
};

// Black squares of side 2 x half + 1 centred on the given pixels, on white.
inline DrawnRaster drawn_marks(int width, int height, const std::vector<std::pair<int, int>>& centres, int half)
{
    DrawnRaster r;
    r.width = width;
    r.height = height;
    // 60 km east of the zone's central meridian: the grid is turned against
    // the meridians, so the warp has work to do.
    r.east = 560000;
    r.north = 5040000;
    r.grey.assign(static_cast<size_t>(width) * height, 255);
    for (auto [cx, cy] : centres)
        for (int y = cy - half; y <= cy + half; ++y)
            for (int x = cx - half; x <= cx + half; ++x) r.at(x, y) = 0;
    return r;
}

// Writes the raster with its georeference: GeoTIFF, or another format GDAL
// writes (PNG), with or without a georeference.
inline bool save_raster(const DrawnRaster& r, const std::string& path, const char* driver = "GTiff",
                        bool georeference = true)
{
    GDALAllRegister();
    GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", r.width, r.height, 1, GDT_Byte, nullptr);
    if (!mem) return false;
    CPLErr e = GDALRasterIO(GDALGetRasterBand(mem, 1), GF_Write, 0, 0, r.width, r.height,
                            const_cast<uint8_t*>(r.grey.data()), r.width, r.height, GDT_Byte, 0, 0);
    if (georeference) {
        double gt[6] = {r.east, r.metres, 0, r.north, 0, -r.metres};
        if (r.quarterTurned) {
            gt[1] = gt[5] = 0;
            gt[2] = gt[4] = -r.metres;
        }
        GDALSetGeoTransform(mem, gt);
        OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
        OSRImportFromEPSG(srs, r.epsg);
        GDALSetSpatialRef(mem, srs);
        OSRDestroySpatialReference(srs);
    }
    GDALDatasetH out = GDALCreateCopy(GDALGetDriverByName(driver), path.c_str(), mem, FALSE, nullptr, nullptr, nullptr);
    GDALClose(mem);
    if (!out) return false;
    GDALClose(out);
    return e == CE_None;
}

// GDAL's longitude and latitude (degrees, east and north positive) of a
// point of the raster given in its pixels.
struct Degrees {
    double longitude = 0, latitude = 0;
};
inline Degrees raster_point_degrees(const DrawnRaster& r, double px, double py)
{
    OGRSpatialReferenceH utm = OSRNewSpatialReference(nullptr), wgs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(utm, r.epsg);
    OSRImportFromEPSG(wgs, 4326);
    OSRSetAxisMappingStrategy(wgs, OAMS_TRADITIONAL_GIS_ORDER);
    OSRSetAxisMappingStrategy(utm, OAMS_TRADITIONAL_GIS_ORDER);
    OGRCoordinateTransformationH t = OCTNewCoordinateTransformation(utm, wgs);
    double x = r.east + px * r.metres, y = r.north - py * r.metres, z = 0;
    OCTTransform(t, 1, &x, &y, &z);
    OCTDestroyCoordinateTransformation(t);
    OSRDestroySpatialReference(utm);
    OSRDestroySpatialReference(wgs);
    return {x, y};
}

// The map's pixels, 1 black, decoded with the program's own row codec.
struct MapBits {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    int at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
inline MapBits read_map_bits(const std::string& path)
{
    MapBits m;
    FILE* f = fopen(path.c_str(), "rb");
    PcxHeader h;
    if (!f || !pcx_header_read(f, &h)) {
        if (f) fclose(f);
        return m;
    }
    m.width = pcx_width(h);
    m.height = pcx_height(h);
    uint32_t bytes = pcx_bytes_per_line(h);
    std::vector<uint8_t> row(bytes);
    m.pixels.resize(static_cast<size_t>(m.width) * m.height);
    for (int32_t y = 0; y < m.height && pcx_decode_row(f, bytes, row.data(), 0, bytes); ++y)
        for (int32_t x = 0; x < m.width; ++x)
            m.pixels[static_cast<size_t>(y) * m.width + x] = (row[x / 8] >> (7 - x % 8)) & 1;
    fclose(f);
    return m;
}
