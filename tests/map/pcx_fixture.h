// Small one-bit PCX maps made in a test from a pixel pattern, through the
// program's own header and row encoder.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "map/pcx_file.h"

using PixelPattern = std::function<int(int x, int y)>;   // 1 black

// A pattern whose every row and every 8-pixel column differs, so that a
// wrong row or a shifted column shows.
inline int map_pattern(int x, int y) { return ((x * 7 + y * 13) / 5 + (x ^ y) / 3) % 3 == 0; }

// The program's own header for the size, with marks in bytes that no
// operation may change (palette, filler), so that a test sees they stay.
inline std::vector<uint8_t> pcx_header(int width, int height)
{
    PcxHeader made = pcx_header_make(width, height);
    std::vector<uint8_t> h(made.begin(), made.end());
    h[16] = 0xAB;
    h[47] = 0xCD;
    h[127] = 0x5A;
    return h;
}

inline std::vector<uint8_t> pcx_file(int width, int height, const PixelPattern& pixel)
{
    uint32_t bytesPerLine = pcx_row_bytes_for(width);
    std::vector<uint8_t> out = pcx_header(width, height);
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row(bytesPerLine, 0);
        for (int x = 0; x < width; ++x)
            if (pixel(x, y)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        pcx_encode_row(row.data(), row.size(), &out);
    }
    return out;
}

inline std::string bytes_text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// A map whose header holds the block as given, numbers that are not finite
// too: a block the program refuses to write, as a damaged file holds it.
inline std::vector<uint8_t> pcx_file_with_block(int width, int height, const PixelPattern& pixel,
                                                const MapCalibration& block)
{
    std::vector<uint8_t> out = pcx_file(width, height, pixel);
    PcxHeader h;
    std::copy_n(out.begin(), h.size(), h.begin());
    pcx_calibration_put(&h, block);
    std::copy(h.begin(), h.end(), out.begin());
    return out;
}

// A calibrated map of 1280 x 400 pixels for tests that need the Map view to
// show: N 45 31.6667, W 122 45 at the top-left; 20 columns and 30 rows a minute.
constexpr MapCalibration AREA_CALIBRATION{2731.6667f, 7365.0f, -20.0f, -30.0f, 0};
inline bool write_area_map(const std::string& path)
{
    std::ofstream(path, std::ios::binary) << bytes_text(pcx_file(1280, 400, map_pattern));
    return map_write_calibration(path, AREA_CALIBRATION) == 1;
}
