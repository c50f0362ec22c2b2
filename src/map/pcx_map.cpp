// Painting the PCX map. The map is never read whole: a paint reads the
// encoded rows the window shows (with the index, from the first one's start
// to the next one's), decodes of each only the runs up to the window's
// right edge, and puts the window's rows on the screen at once.
#include "map/pcx_map.h"

#include <algorithm>
#include <cstring>

#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"

namespace {

// The platform's one-bit image header, and room after the last decoded
// row for the longest run written whole.
constexpr size_t IMAGE_HEADER = 8;
constexpr size_t LONGEST_RUN = 63;

// The encoded rows are read a block at a time from where the paint is.
// With the index the block is the rows' span (so one read takes all the
// rows a window shows) up to a bound that keeps a paint's memory small
// whatever the index says; without it, a block that stays in the cache
// while its runs are passed over.
constexpr size_t SPAN_BLOCK_MIN = 64 * 1024, SPAN_BLOCK_MAX = 1024 * 1024;
constexpr size_t SCAN_BLOCK = 256 * 1024;
struct Runs {
    const FileReader* file;
    uint8_t* buf;
    size_t capacity;
    uint64_t base = 0;   // file offset of buf[0]
    // Where the rows the paint needs end, when known: a block is not read
    // past it unless a row runs on.
    uint64_t needEnd = UINT64_MAX;
    size_t have = 0, at = 0;
};

bool refill(Runs* in)
{
    in->base += in->have;
    in->at = 0;
    size_t n = in->capacity;
    if (in->base < in->needEnd) n = static_cast<size_t>(std::min<uint64_t>(n, in->needEnd - in->base));
    in->have = file_reader_read(*in->file, in->base, in->buf, n);
    return in->have > 0;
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

// Reads one run, its length and byte, across a block's end. False at the
// end of the file.
bool next_run(Runs* in, uint32_t* run, uint8_t* value)
{
    if (in->at == in->have && !refill(in)) return false;
    uint8_t c = in->buf[in->at++];
    *run = 1;
    if ((c & 0xC0) == 0xC0) {
        *run = c & 0x3F;
        if (in->at == in->have && !refill(in)) return false;
        c = in->buf[in->at++];
    }
    *value = c;
    return true;
}

// The runs of the block from p on whose both bytes are in it, passed over
// by their lengths from decoded byte b while they end at or before limit.
// The next run is the one that reaches past limit, or the block has no
// whole run left.
inline const uint8_t* pass_runs(const uint8_t* p, const uint8_t* end, uint32_t* b, uint32_t limit)
{
    uint32_t at = *b;
    while (end - p >= 2) {
        const uint8_t c = *p;
        if ((c & 0xC0) == 0xC0) {
            if (at + (c & 0x3Fu) > limit) break;
            at += c & 0x3F;
            p += 2;
        } else {
            if (at + 1 > limit) break;
            ++at;
            ++p;
        }
    }
    *b = at;
    return p;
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
        const uint8_t* p = in->buf + in->at;
        const uint8_t* const end = in->buf + in->have;
        // The runs left of the window only move b (and none past the row's
        // end, which a header whose rows are narrower than its width puts
        // before the window).
        if (b < first) p = pass_runs(p, end, &b, std::min(first, stop));
        // The runs whose both bytes are in the block, from locals the
        // compiler keeps in registers.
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
            b += run;
        }
        in->at = static_cast<size_t>(p - in->buf);
        if (b >= stop) break;
        if (!next_run(in, &run, &value)) return -1;
        uint32_t from = std::max(b, first), to = std::min(b + run, stop);
        if (from < to) std::memset(out + (from - first), value, LONGEST_RUN);
        b += run;
    }
    return std::min(b, bytesPerLine);
}

// Skips the rest of a row from decoded byte b by its run headers alone.
bool skip_row(Runs* in, uint32_t b, uint32_t bytesPerLine)
{
    uint32_t run;
    uint8_t value;
    while (b < bytesPerLine) {
        // All but the run that ends the row, inside the block.
        const uint8_t* p = pass_runs(in->buf + in->at, in->buf + in->have, &b, bytesPerLine - 1);
        in->at = static_cast<size_t>(p - in->buf);
        if (!next_run(in, &run, &value)) return false;
        b += run;
    }
    return true;
}

// The map at path open in f with its header: kept from the last paint
// while the path still names that file unchanged, else opened again.
bool open_map(const std::string& path, MapFileKept* f)
{
    if (!f->path.empty() && f->path == path && file_reader_current(path.c_str(), f->file)) return true;
    file_reader_close(&f->file);
    f->path.clear();
    if (!file_reader_open(path.c_str(), &f->file) ||
        file_reader_read(f->file, 0, f->header.data(), PCX_HEADER_SIZE) != PCX_HEADER_SIZE) {
        file_reader_close(&f->file);
        return false;
    }
    f->path = path;
    return true;
}

}  // namespace

int map_paint(const std::string& path, int32_t x0, int32_t y0, const MapWindow& window, int invert,
              const MapKeptRows* kept, MapIndexMemo* memo, MapFileKept* opened)
{
    MapFileKept once;   // for a caller that keeps nothing from paint to paint
    MapFileKept* f = opened ? opened : &once;
    if (!open_map(path, f)) return 0;
    const FileReader& map = f->file;
    const PcxHeader& h = f->header;
    x0 &= ~int32_t{7};
    int32_t width = pcx_width(h), height = pcx_height(h);
    if (x0 < 0 || x0 >= width || y0 < 0 || y0 >= height) return 0;
    uint32_t bytesPerLine = pcx_bytes_per_line(h);

    // The rows are one screen wide at most, so no window paints more than that.
    int32_t painted = std::clamp<int32_t>(std::min<int32_t>(window.width, width - x0), 0, SCREEN_WIDTH);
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
    f->starts.resize(static_cast<size_t>(shown) + 1);
    const uint32_t* starts = f->starts.data();
    int32_t wanted = std::min(shown + 1, height - y0);
    bool indexed = map_index_rows(path, height, map.size, map.modifiedNs, y0, wanted, kept, memo, f->starts.data());

    // The window's rows, one under the other, as one image.
    f->image.resize(IMAGE_HEADER + static_cast<size_t>(shownBytes) * static_cast<size_t>(shown) + LONGEST_RUN);
    uint8_t* image = f->image.data();
    const uint8_t header[IMAGE_HEADER] = {1, 0, 1, 0, static_cast<uint8_t>(painted), static_cast<uint8_t>(painted >> 8),
                                          0, 0};
    std::memcpy(image, header, IMAGE_HEADER);
    auto put_rows = [&](int32_t rows) {
        if (painted <= 0 || rows <= 0) return;
        image[6] = static_cast<uint8_t>(rows);
        image[7] = static_cast<uint8_t>(rows >> 8);
        gfx_put_image(window.x, window.y, image);
    };

    const uint64_t spanEnd = !indexed ? 0 : wanted > shown ? starts[shown] : map.size;
    const size_t block = indexed ? static_cast<size_t>(std::clamp<uint64_t>(spanEnd > starts[0] ? spanEnd - starts[0] : 0, SPAN_BLOCK_MIN, SPAN_BLOCK_MAX))
                                 : SCAN_BLOCK;
    if (f->encoded.size() < block) f->encoded.resize(block);
    Runs in{&map, f->encoded.data(), block};
    int32_t r = indexed ? y0 : 0;
    seek(&in, indexed ? starts[0] : PCX_HEADER_SIZE);
    if (indexed && wanted > shown) in.needEnd = spanEnd;

    int savedCursor = cursor_state_set(CURSOR_HIDE);
    int savedRule = gfx_rule_set(invert ? RULE_INVERT : RULE_REPLACE);
    for (; r < height && r < rowLimit; ++r) {
        bool whole;
        if (r < y0) {
            whole = skip_row(&in, 0, bytesPerLine);
        } else {
            uint8_t* row = image + IMAGE_HEADER + static_cast<size_t>(r - y0) * shownBytes;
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
            put_rows(r - y0);
            gfx_rule_set(savedRule);
            cursor_state_set(savedCursor);
            return 0;
        }
    }
    put_rows(r - y0);

    int right = window.x + window.width - 1, bottom = window.y + window.height - 1;
    if (window.width > painted) gfx_fill_rect(window.x + painted, window.y, right, bottom, COLOR_WHITE);
    if (r < rowLimit) gfx_fill_rect(window.x, r + dy, right, bottom, COLOR_WHITE);
    gfx_color(COLOR_WHITE);
    gfx_rule_set(savedRule);
    cursor_state_set(savedCursor);
    return 1;
}
