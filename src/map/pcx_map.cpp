// Painting the PCX map. The map is never held in memory: every paint opens
// the file, decodes the rows the window shows one byte at a time and closes
// it again.
#include "map/pcx_map.h"

#include <algorithm>
#include <array>
#include <memory>

#include "platform/screen.h"
#include "shell/screen_helpers.h"

namespace {

// One painted row: the platform's one-bit image header and a screen-wide row.
constexpr int ROW_BYTES = SCREEN_WIDTH / 8;
constexpr size_t IMAGE_HEADER = 8;

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

}  // namespace

int map_paint(const std::string& path, int32_t x0, int32_t y0, const MapWindow& window, int invert,
              const MapRowOffsets* kept)
{
    File map(fopen(path.c_str(), "rb"));
    if (!map) return 0;
    PcxHeader h;
    if (!pcx_header_read(map.get(), &h)) return 0;
    x0 &= ~int32_t{7};
    int32_t width = pcx_width(h), height = pcx_height(h);
    if (x0 < 0 || x0 >= width || y0 < 0 || y0 >= height) return 0;
    uint32_t bytesPerLine = pcx_bytes_per_line(h);

    // The row buffer is one screen wide, so no window paints more than that.
    int32_t painted = std::clamp<int32_t>(std::min<int32_t>(window.width, width - x0), 0, SCREEN_WIDTH);
    std::array<uint8_t, IMAGE_HEADER + ROW_BYTES> image{1, 0, 1, 0, static_cast<uint8_t>(painted),
                                                        static_cast<uint8_t>(painted >> 8), 1, 0};
    uint8_t* row = image.data() + IMAGE_HEADER;
    int32_t dy = window.y - y0;
    int32_t rowLimit = y0 + window.height;

    int32_t r = map_index_seek(path, map.get(), y0, height, kept) ? y0 : 0;
    if (r == 0) fseek(map.get(), PCX_HEADER_SIZE, SEEK_SET);

    int savedCursor = cursor_state_set(CURSOR_HIDE);
    int savedRule = gfx_rule_set(invert ? RULE_INVERT : RULE_REPLACE);
    for (; r < height && r < rowLimit; ++r) {
        std::fill_n(row, ROW_BYTES, uint8_t{0});
        if (!pcx_decode_row(map.get(), bytesPerLine, row, static_cast<uint32_t>(x0 / 8), ROW_BYTES)) {
            // The rows painted so far stay; the rest of the window is left as it was.
            gfx_rule_set(savedRule);
            cursor_state_set(savedCursor);
            return 0;
        }
        if (r >= y0 && painted > 0) gfx_put_image(window.x, r + dy, image.data());
    }
    map.reset();

    int right = window.x + window.width - 1, bottom = window.y + window.height - 1;
    if (window.width > painted) gfx_fill_rect(window.x + painted, window.y, right, bottom, COLOR_WHITE);
    if (r < rowLimit) gfx_fill_rect(window.x, r + dy, right, bottom, COLOR_WHITE);
    gfx_color(COLOR_WHITE);
    gfx_rule_set(savedRule);
    cursor_state_set(savedCursor);
    return 1;
}
