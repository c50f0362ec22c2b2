/*
 * Reads expected and actual pixels so that tests can compare them. One part unpacks a run-length
 * coded PCX file into one byte per pixel; the others look in a screenshot for the cursor's shape
 * or for a small black diamond. The functions share no state beyond the constant mask tables, so
 * they can be called in any order.
 */
#include "demo/demo_support.h"

#include <fstream>

namespace {

// The built-in cursor: screen mask and cursor mask, rows 0 to 14.
const uint16_t SCREEN_MASK[15] = {0xFC7F, 0xF01F, 0xC007, 0xC007, 0x8003, 0x8003, 0x0001, 0x0101,
                                  0x0001, 0x8003, 0x8003, 0xC007, 0xC007, 0xF01F, 0xFC7F};
const uint16_t CURSOR_MASK[15] = {0x0380, 0x0F60, 0x3F18, 0x3F08, 0x7F04, 0x7F04, 0xFF02, 0xFEFE,
                                  0x81FE, 0x41FC, 0x41FC, 0x21F8, 0x31F8, 0x0DE0, 0x0380};

// Column 0 is the highest bit: row 0xFC7F is clear at columns 6, 7 and 8 only.
bool bit(uint16_t row, int x) { return (row >> (15 - x)) & 1; }

}  // namespace

std::string demo_maps_dir() { return std::string(ROVAN_DEMO_DIR) + "/maps"; }

MapPixels decode_pcx(const std::string& path)
{
    MapPixels map;
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A missing file reads as no bytes, so it too gives a map of width 0.
    if (bytes.size() < 128) return map;
    auto word = [&](size_t at) { return static_cast<int>(bytes[at] | bytes[at + 1] << 8); };
    map.width = word(8) - word(4) + 1;
    map.height = word(10) - word(6) + 1;
    const int bytesPerLine = word(66);
    map.pixels.assign(static_cast<size_t>(map.width) * map.height, 0);
    size_t at = 128;
    for (int y = 0; y < map.height; ++y) {
        int b = 0;
        while (b < bytesPerLine && at < bytes.size()) {
            int run = 1;
            unsigned char value = bytes[at++];
            // Two high bits set mark a run: 0xC3 0xFF stands for three bytes of 0xFF, 24 set
            // pixels.
            if ((value & 0xC0) == 0xC0 && at < bytes.size()) {
                run = value & 0x3F;
                value = bytes[at++];
            }
            for (int i = 0; i < run && b < bytesPerLine; ++i, ++b)
                for (int k = 0; k < 8; ++k) {
                    const int x = b * 8 + k;
                    // Lines are padded to whole bytes, so bits past the width are dropped.
                    if (x < map.width) map.pixels[static_cast<size_t>(y) * map.width + x] = (value >> (7 - k)) & 1;
                }
        }
    }
    return map;
}

bool find_position_cursor(const Picture& shot, int* x, int* y)
{
    // Where the screen mask is set the background shows through, so only clear bits are compared.
    for (int top = 0; top + 15 <= shot.height; ++top)
        for (int left = 0; left + 16 <= shot.width; ++left) {
            bool match = true;
            for (int r = 0; r < 15 && match; ++r)
                for (int c = 0; c < 16 && match; ++c)
                    if (!bit(SCREEN_MASK[r], c)) match = shot.at(left + c, top + r) == bit(CURSOR_MASK[r], c);
            if (match) {
                *x = left + 7;
                *y = top + 7;
                return true;
            }
        }
    return false;
}

bool diamond_at(const Picture& shot, int x, int y)
{
    // Half-widths by row: 1 + 3 + 5 + 3 + 1 makes the 13 pixels.
    static const int SPAN[5] = {0, 1, 2, 1, 0};
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -SPAN[dy + 2]; dx <= SPAN[dy + 2]; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= shot.width || py >= shot.height || !shot.at(px, py)) return false;
        }
    return true;
}
