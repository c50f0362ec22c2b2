// What the demo's tests share: the charts drawn at build time, read back
// pixel by pixel, and the built-in position cursor and trail diamond as
// they stand on the screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/program_run.h"

// The folder of the charts the build drew.
std::string demo_maps_dir();

// A one-bit PCX map decoded here, independently of the program: 1 = black.
struct MapPixels {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    int at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return pixels[static_cast<size_t>(y) * width + x];
    }
};
MapPixels decode_pcx(const std::string& path);

// Where the built-in position cursor stands in a screenshot: the screen
// pixel under its hot spot, found by the pixels the cursor decides
// whatever lies beneath. false when it is not on the screen.
bool find_position_cursor(const Picture& shot, int* x, int* y);

// A trail mark: the 13 pixels of the diamond around (x, y) all black.
bool diamond_at(const Picture& shot, int x, int y);
