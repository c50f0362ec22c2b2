// The PCX map file. The map is never held in memory: every operation opens
// the file, streams what it needs one byte at a time and closes it again.
#include "map/pcx_map.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/screen.h"
#include "shell/screen_helpers.h"

namespace {

// Header offsets: the size fields of the PCX header and the ROVAN block in
// its filler.
constexpr size_t AT_XMIN = 4, AT_YMIN = 6, AT_XMAX = 8, AT_YMAX = 10;
constexpr size_t AT_BITS_PER_PIXEL = 3, AT_PLANES = 65;
constexpr size_t AT_BYTES_PER_LINE = 66;
constexpr size_t AT_SIGNATURE = 100;
constexpr size_t AT_TOP = 105, AT_LEFT = 109, AT_COLUMNS = 113, AT_ROWS = 117, AT_FLAGS = 121;
constexpr char SIGNATURE[] = "ROVAN";
constexpr size_t SIGNATURE_SIZE = 5;

// One painted row: the platform's one-bit image header and a screen-wide row.
constexpr int ROW_BYTES = SCREEN_WIDTH / 8;
constexpr size_t IMAGE_HEADER = 8;

using Header = std::array<uint8_t, PCX_HEADER_SIZE>;

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File open_file(const std::string& path, const char* mode) { return File(fopen(path.c_str(), mode)); }

bool read_header(FILE* f, Header* h) { return fread(h->data(), 1, h->size(), f) == h->size(); }

// Sizes are unsigned: a map up to 65535 wide must not read as negative.
uint16_t get_u16(const Header& h, size_t at) { return static_cast<uint16_t>(h[at] | h[at + 1] << 8); }

uint32_t get_u32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void put_u32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

float get_f32(const Header& h, size_t at) { return std::bit_cast<float>(get_u32(h.data() + at)); }
void put_f32(Header* h, size_t at, float v) { put_u32(h->data() + at, std::bit_cast<uint32_t>(v)); }

int32_t map_width(const Header& h) { return int32_t{get_u16(h, AT_XMAX)} - get_u16(h, AT_XMIN) + 1; }
int32_t map_height(const Header& h) { return int32_t{get_u16(h, AT_YMAX)} - get_u16(h, AT_YMIN) + 1; }

// Decodes one row of bytesPerLine bytes; decoded byte b goes to
// out[b - first] when first <= b < first + count. A run that reaches past
// the row's end ends the row: its surplus is dropped, and the next row
// starts at the next encoded byte, so painting from the index and from row
// 0 agree. False at the end of the file.
bool decode_row(FILE* f, uint32_t bytesPerLine, uint8_t* out, uint32_t first, uint32_t count)
{
    uint32_t b = 0;
    while (b < bytesPerLine) {
        int c = getc(f);
        if (c == EOF) return false;
        uint32_t run = 1;
        if ((c & 0xC0) == 0xC0) {
            run = static_cast<uint32_t>(c & 0x3F);
            c = getc(f);
            if (c == EOF) return false;
        }
        for (uint32_t end = std::min(b + run, bytesPerLine); b < end; ++b)
            if (b >= first && b - first < count) out[b - first] = static_cast<uint8_t>(c);
    }
    return true;
}

bool older_than(const std::string& a, const std::string& b)
{
    std::error_code ea, eb;
    auto ta = std::filesystem::last_write_time(a, ea);
    auto tb = std::filesystem::last_write_time(b, eb);
    return ea || eb || ta < tb;
}

}  // namespace

int map_read_info(const std::string& path, MapInfo* info, std::string* error)
{
    info->calibration.flags = 0;
    Header h;
    {
        File f = open_file(path, "rb");
        if (!f || !read_header(f.get(), &h)) return 0;
    }
    // Rows of a colour PCX (ImageMagick writes 8 bits in 3 planes) would
    // paint as stripes.
    if (h[AT_BITS_PER_PIXEL] != 1 || h[AT_PLANES] != 1) {
        if (error) *error = "not a one-bit PCX map";
        return 0;
    }
    info->width = map_width(h);
    info->height = map_height(h);
    MapCalibration& c = info->calibration;
    MapCalibration block{get_f32(h, AT_TOP), get_f32(h, AT_LEFT), get_f32(h, AT_COLUMNS), get_f32(h, AT_ROWS),
                         h[AT_FLAGS]};
    // A block that holds no number (an infinite scale from two points at
    // one position) would put every position on one pixel: the map is
    // taken as not calibrated, so that it can be calibrated again.
    bool numbers = std::isfinite(block.topLatitude) && std::isfinite(block.leftLongitude) &&
                   std::isfinite(block.columnsPerMinute) && std::isfinite(block.rowsPerMinute);
    if (memcmp(h.data() + AT_SIGNATURE, SIGNATURE, SIGNATURE_SIZE) == 0 && numbers) {
        c = block;
    } else {
        c.columnsPerMinute = 0.0f;
        c.rowsPerMinute = 0.0f;
    }
    return 1;
}

int map_write_calibration(const std::string& path, const MapCalibration& calibration, std::string* error)
{
    auto fail = [&](const char* reason) {
        if (error) *error = reason;
        return 0;
    };
    // Only the header changes, so an index that was current stays current;
    // without this the map's new date would make it read as stale.
    std::string indexPath = map_index_path(path);
    bool indexCurrent = std::filesystem::exists(indexPath) && !older_than(indexPath, path);
    File f = open_file(path, "r+b");
    if (!f) return fail(strerror(errno));
    Header h;
    if (!read_header(f.get(), &h)) return fail("not a map file (header too short)");
    memcpy(h.data() + AT_SIGNATURE, SIGNATURE, SIGNATURE_SIZE);
    put_f32(&h, AT_TOP, calibration.topLatitude);
    put_f32(&h, AT_LEFT, calibration.leftLongitude);
    put_f32(&h, AT_COLUMNS, calibration.columnsPerMinute);
    put_f32(&h, AT_ROWS, calibration.rowsPerMinute);
    h[AT_FLAGS] = calibration.flags;
    if (fseek(f.get(), 0, SEEK_SET) != 0 || fwrite(h.data(), 1, h.size(), f.get()) != h.size())
        return fail(strerror(errno));
    // A full disk may only show when the buffer goes out.
    if (fclose(f.release()) != 0) return fail(strerror(errno));
    if (indexCurrent) {
        std::error_code ignored;
        std::filesystem::last_write_time(indexPath, std::filesystem::last_write_time(path, ignored), ignored);
    }
    return 1;
}

std::string map_index_path(const std::string& mapPath)
{
    size_t nameStart = mapPath.rfind('/');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    size_t dot = mapPath.find('.', nameStart);
    return mapPath.substr(0, dot) + ".ind";
}

int map_index_build(const std::string& path, MapRowOffsets* rows)
{
    File map = open_file(path, "rb");
    if (!map) return 0;
    Header h;
    if (!read_header(map.get(), &h)) return 0;
    int32_t height = map_height(h);
    // A header whose last row comes before its first describes no rows.
    if (height <= 0) return 0;
    uint32_t bytesPerLine = get_u16(h, AT_BYTES_PER_LINE);
    MapRowOffsets found;
    found.reserve(static_cast<size_t>(height));
    bool whole = true;
    for (int32_t r = 0; r < height && whole; ++r) {
        found.push_back(static_cast<uint32_t>(ftell(map.get())));
        // A map that ends early leaves a short index, which seeking ignores.
        whole = decode_row(map.get(), bytesPerLine, nullptr, 0, 0);
    }
    map.reset();
    if (rows && whole) *rows = found;
    File index = open_file(map_index_path(path), "wb");
    if (!index) return 0;
    for (uint32_t offset : found) {
        uint8_t entry[4];
        put_u32(entry, offset);
        if (fwrite(entry, 1, sizeof entry, index.get()) != sizeof entry) return 0;
    }
    return whole && fclose(index.release()) == 0 ? 1 : 0;
}

namespace {

// Offsets that can be the rows of a map of this height and file size.
bool offsets_fit(const MapRowOffsets& rows, int32_t height, long mapSize)
{
    if (height <= 0 || rows.size() != static_cast<size_t>(height) || rows[0] != PCX_HEADER_SIZE) return false;
    for (size_t r = 1; r < rows.size(); ++r)
        if (rows[r] < rows[r - 1]) return false;
    return static_cast<long>(rows.back()) < mapSize;
}

bool load_index_file(const std::string& path, int32_t height, long mapSize, MapRowOffsets* rows)
{
    std::string indexPath = map_index_path(path);
    File index = open_file(indexPath, "rb");
    if (!index || height <= 0) return false;
    if (fseek(index.get(), 0, SEEK_END) != 0 || ftell(index.get()) != 4L * height) return false;
    if (older_than(indexPath, path)) return false;
    std::vector<uint8_t> bytes(4 * static_cast<size_t>(height));
    if (fseek(index.get(), 0, SEEK_SET) != 0 || fread(bytes.data(), 1, bytes.size(), index.get()) != bytes.size())
        return false;
    rows->resize(static_cast<size_t>(height));
    for (size_t r = 0; r < rows->size(); ++r) (*rows)[r] = get_u32(bytes.data() + 4 * r);
    return offsets_fit(*rows, height, mapSize);
}

long stream_size(FILE* f)
{
    if (fseek(f, 0, SEEK_END) != 0) return -1;
    return ftell(f);
}

}  // namespace

bool map_index_usable(const std::string& path, const MapRowOffsets* kept)
{
    File map = open_file(path, "rb");
    Header h;
    if (!map || !read_header(map.get(), &h)) return false;
    int32_t height = map_height(h);
    long size = stream_size(map.get());
    if (kept && offsets_fit(*kept, height, size)) return true;
    MapRowOffsets rows;
    return load_index_file(path, height, size, &rows);
}

int map_index_seek(const std::string& path, FILE* mapStream, int32_t row, int32_t height, const MapRowOffsets* kept)
{
    if (row < 0 || row >= height) return 0;
    long size = stream_size(mapStream);
    MapRowOffsets loaded;
    const MapRowOffsets* rows = kept;
    if (!rows || !offsets_fit(*rows, height, size)) {
        if (!load_index_file(path, height, size, &loaded)) return 0;
        rows = &loaded;
    }
    return fseek(mapStream, static_cast<long>((*rows)[static_cast<size_t>(row)]), SEEK_SET) == 0;
}

int map_paint(const std::string& path, int32_t x0, int32_t y0, const MapWindow& window, int invert,
              const MapRowOffsets* kept)
{
    File map = open_file(path, "rb");
    if (!map) return 0;
    Header h;
    if (!read_header(map.get(), &h)) return 0;
    x0 &= ~int32_t{7};
    int32_t width = map_width(h), height = map_height(h);
    if (x0 < 0 || x0 >= width || y0 < 0 || y0 >= height) return 0;
    uint32_t bytesPerLine = get_u16(h, AT_BYTES_PER_LINE);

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
        if (!decode_row(map.get(), bytesPerLine, row, static_cast<uint32_t>(x0 / 8), ROW_BYTES)) {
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
