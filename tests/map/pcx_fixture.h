// Small one-bit PCX maps made in a test: a 128-byte header and rows of a
// pixel pattern, each row run-length encoded on its own.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "map/pcx_map.h"

using PixelPattern = std::function<int(int x, int y)>;   // 1 black

// A pattern whose every row and every 8-pixel column differs, so that a
// wrong row or a shifted column shows.
inline int map_pattern(int x, int y) { return ((x * 7 + y * 13) / 5 + (x ^ y) / 3) % 3 == 0; }

inline std::vector<uint8_t> pcx_header(int width, int height, int bytesPerLine)
{
    std::vector<uint8_t> h(128, 0);
    h[0] = 10;   // manufacturer, version, encoding, bits per pixel
    h[1] = 5;
    h[2] = 1;
    h[3] = 1;
    auto put16 = [&](size_t at, int v) {
        h[at] = static_cast<uint8_t>(v);
        h[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    put16(8, width - 1);
    put16(10, height - 1);
    put16(12, 75);
    put16(14, 75);
    h[16] = 0xAB;   // palette bytes, to show they stay
    h[47] = 0xCD;
    h[65] = 1;
    put16(66, bytesPerLine);
    h[127] = 0x5A;
    return h;
}

// One row's bytes, runs ending at the row's end.
inline void pcx_encode_row(const std::vector<uint8_t>& row, std::vector<uint8_t>* out)
{
    for (size_t i = 0; i < row.size();) {
        size_t n = 1;
        while (i + n < row.size() && row[i + n] == row[i] && n < 63) ++n;
        if (n > 1 || (row[i] & 0xC0) == 0xC0) out->push_back(static_cast<uint8_t>(0xC0 | n));
        out->push_back(row[i]);
        i += n;
    }
}

inline std::vector<uint8_t> pcx_file(int width, int height, const PixelPattern& pixel)
{
    int bytesPerLine = (width + 15) / 16 * 2;   // PCX rows are an even number of bytes
    std::vector<uint8_t> out = pcx_header(width, height, bytesPerLine);
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row(bytesPerLine, 0);
        for (int x = 0; x < width; ++x)
            if (pixel(x, y)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        pcx_encode_row(row, &out);
    }
    return out;
}

inline std::string bytes_text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// A calibrated map of 1280 x 400 pixels for tests that need the Map view to
// show: N 45 31.6667, W 122 45 at the top-left; 20 columns and 30 rows a minute.
constexpr MapCalibration AREA_CALIBRATION{2731.6667f, 7365.0f, -20.0f, -30.0f, 0};
inline bool write_area_map(const std::string& path)
{
    std::ofstream(path, std::ios::binary) << bytes_text(pcx_file(1280, 400, map_pattern));
    return map_write_calibration(path, AREA_CALIBRATION) == 1;
}
