// Painting the PCX map. The map is never read whole: every paint opens the
// file, decodes of each row the window shows only the runs up to the
// window's right edge, and closes it again.
#include "map/pcx_map.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/files/file_reader.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"

namespace {

// One painted row: the platform's one-bit image header and a screen-wide
// row, with room after it for the longest run written whole.
constexpr int ROW_BYTES = SCREEN_WIDTH / 8;
constexpr size_t IMAGE_HEADER = 8;
constexpr size_t LONGEST_RUN = 63;

// The encoded rows of a map file, read a block at a time from where the
// paint is: the rows a window shows are a small part of a large map.
constexpr size_t BLOCK = 64 * 1024;
struct Runs {
    const FileReader* file;
    uint64_t base = 0;   // file offset of buf[0]
    // Where the rows the paint needs end, when known: a block is not read
    // past it unless a row runs on.
    uint64_t needEnd = UINT64_MAX;
    size_t have = 0, at = 0;
    uint8_t buf[BLOCK];
};

inline bool next_byte(Runs* in, uint8_t* c)
{
    if (in->at == in->have) {
        in->base += in->have;
        in->at = 0;
        size_t n = in->base < in->needEnd ? static_cast<size_t>(std::min<uint64_t>(BLOCK, in->needEnd - in->base)) : BLOCK;
        in->have = file_reader_read(*in->file, in->base, in->buf, n);
        if (in->have == 0) return false;
    }
    *c = in->buf[in->at++];
    return true;
}

uint64_t position(const Runs& in) { return in.base + in.at; }

void seek(Runs* in, uint64_t offset)
{
    if (offset >= in->base && offset <= in->base + in->have) {
        in->at = static_cast<size_t>(offset - in->base);
    } else {
        in->base = offset;
        in->have = in->at = 0;
    }
}

// Reads one run: its length and byte. False at the end of the file.
inline bool next_run(Runs* in, uint32_t* run, uint8_t* value)
{
    if (in->at + 2 <= in->have) {
        // Both bytes a run may take are in the block.
        uint8_t c = in->buf[in->at++];
        *run = 1;
        if ((c & 0xC0) == 0xC0) {
            *run = c & 0x3F;
            c = in->buf[in->at++];
        }
        *value = c;
        return true;
    }
    uint8_t c;
    if (!next_byte(in, &c)) return false;
    *run = 1;
    if ((c & 0xC0) == 0xC0) {
        *run = c & 0x3F;
        if (!next_byte(in, &c)) return false;
    }
    *value = c;
    return true;
}

// Decodes a row from its start as far as decoded byte stop, putting bytes
// first .. stop - 1 at out[0 ..]; out has LONGEST_RUN bytes of room after
// stop - first, for each run is written at its longest (a fixed-size store
// costs less than one sized to the run) and the next run overwrites the
// surplus. A run that reaches past the row's end ends the row (the next row
// starts at the next encoded byte). The decoded bytes so far, or -1 when
// the file ends first.
int64_t decode_to(Runs* in, uint32_t bytesPerLine, uint32_t first, uint32_t stop, uint8_t* out)
{
    uint32_t b = 0, run;
    uint8_t value;
    while (b < stop) {
        // The runs whose both bytes are in the block, from locals the
        // compiler keeps in registers.
        const uint8_t* p = in->buf + in->at;
        const uint8_t* const end = in->buf + in->have;
        while (b < stop && end - p >= 2) {
            uint8_t c = *p++;
            run = 1;
            if ((c & 0xC0) == 0xC0) {
                run = c & 0x3F;
                c = *p++;
            }
            if (b + run > first) {
                // A short run (most are single bytes) as one word.
                uint8_t* at = out + (std::max(b, first) - first);
                if (run <= 8) {
                    const uint64_t word = c * 0x0101010101010101ull;
                    std::memcpy(at, &word, 8);
                } else {
                    std::memset(at, c, LONGEST_RUN);
                }
            }
            b = std::min(b + run, bytesPerLine);
        }
        in->at = static_cast<size_t>(p - in->buf);
        if (b >= stop) break;
        if (!next_run(in, &run, &value)) return -1;
        uint32_t from = std::max(b, first), to = std::min(b + run, stop);
        if (from < to) std::memset(out + (from - first), value, LONGEST_RUN);
        b = std::min(b + run, bytesPerLine);
    }
    return b;
}

// Skips the rest of a row from decoded byte b by its run headers alone.
bool skip_row(Runs* in, uint32_t b, uint32_t bytesPerLine)
{
    uint32_t run;
    uint8_t value;
    while (b < bytesPerLine) {
        if (!next_run(in, &run, &value)) return false;
        b += run;
    }
    return true;
}

}  // namespace

int map_paint(const std::string& path, int32_t x0, int32_t y0, const MapWindow& window, int invert,
              const MapKeptRows* kept, MapIndexMemo* memo)
{
    FileReaderHolder file;
    PcxHeader h;
    if (!file_reader_open(path.c_str(), &file.file) ||
        file_reader_read(file.file, 0, h.data(), PCX_HEADER_SIZE) != PCX_HEADER_SIZE)
        return 0;
    const FileReader& map = file.file;
    x0 &= ~int32_t{7};
    int32_t width = pcx_width(h), height = pcx_height(h);
    if (x0 < 0 || x0 >= width || y0 < 0 || y0 >= height) return 0;
    uint32_t bytesPerLine = pcx_bytes_per_line(h);

    // The row buffer is one screen wide, so no window paints more than that.
    int32_t painted = std::clamp<int32_t>(std::min<int32_t>(window.width, width - x0), 0, SCREEN_WIDTH);
    std::array<uint8_t, IMAGE_HEADER + ROW_BYTES + LONGEST_RUN> image{1, 0, 1, 0, static_cast<uint8_t>(painted),
                                                        static_cast<uint8_t>(painted >> 8), 1, 0};
    uint8_t* row = image.data() + IMAGE_HEADER;
    int32_t dy = window.y - y0;
    int32_t rowLimit = y0 + window.height;
    const uint32_t first = static_cast<uint32_t>(x0 / 8);
    // Only the bytes the window shows are decoded; the rest of each row is
    // passed over.
    const uint32_t shownBytes = static_cast<uint32_t>(painted + 7) / 8;
    const uint32_t stop = std::min<uint32_t>(bytesPerLine, first + shownBytes);
    const uint32_t decodedBytes = stop > first ? stop - first : 0;

    // The start of every row shown, and of the one below when the map has it.
    int32_t shown = std::max<int32_t>(0, std::min(rowLimit, height) - y0);
    std::vector<uint32_t> starts(static_cast<size_t>(shown) + 1);
    int32_t wanted = std::min(shown + 1, height - y0);
    bool indexed = map_index_rows(path, height, map.size, map.modifiedNs, y0, wanted, kept, memo, starts.data());

    Runs in;
    in.file = &map;
    int32_t r = indexed ? y0 : 0;
    seek(&in, indexed ? starts[0] : PCX_HEADER_SIZE);
    if (indexed && wanted > shown) in.needEnd = starts[static_cast<size_t>(shown)];

    int savedCursor = cursor_state_set(CURSOR_HIDE);
    int savedRule = gfx_rule_set(invert ? RULE_INVERT : RULE_REPLACE);
    for (; r < height && r < rowLimit; ++r) {
        bool whole;
        if (r < y0) {
            whole = skip_row(&in, 0, bytesPerLine);
        } else {
            int64_t b = decode_to(&in, bytesPerLine, first, stop, row);
            // A header whose rows are narrower than its width: the rest is white.
            if (decodedBytes < shownBytes) std::fill(row + decodedBytes, row + shownBytes, uint8_t{0});
            whole = b >= 0;
            if (whole && b < bytesPerLine) {
                // The next row's entry, when it lies ahead, saves decoding the rest.
                size_t next = static_cast<size_t>(r + 1 - y0);
                if (indexed && next < static_cast<size_t>(wanted) && starts[next] >= position(in))
                    seek(&in, starts[next]);
                else
                    whole = skip_row(&in, static_cast<uint32_t>(b), bytesPerLine);
            }
        }
        if (!whole) {
            // The rows painted so far stay; the rest of the window is left as it was.
            gfx_rule_set(savedRule);
            cursor_state_set(savedCursor);
            return 0;
        }
        if (r >= y0 && painted > 0) gfx_put_image(window.x, r + dy, image.data());
    }
    file_reader_close(&file.file);

    int right = window.x + window.width - 1, bottom = window.y + window.height - 1;
    if (window.width > painted) gfx_fill_rect(window.x + painted, window.y, right, bottom, COLOR_WHITE);
    if (r < rowLimit) gfx_fill_rect(window.x, r + dy, right, bottom, COLOR_WHITE);
    gfx_color(COLOR_WHITE);
    gfx_rule_set(savedRule);
    cursor_state_set(savedCursor);
    return 1;
}
