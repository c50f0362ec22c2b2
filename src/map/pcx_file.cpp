// The PCX map file. The map is never held in memory: every operation opens
// the file, streams what it needs and closes it again.
#include "map/pcx_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/files/file_checks.h"
#include "platform/files/stdio_file.h"

namespace {

// Header offsets: the fields of the PCX header and the ROVAN block in its
// filler.
constexpr size_t AT_MANUFACTURER = 0, AT_VERSION = 1, AT_ENCODING = 2, AT_BITS_PER_PIXEL = 3;
constexpr size_t AT_XMIN = 4, AT_YMIN = 6, AT_XMAX = 8, AT_YMAX = 10;
constexpr size_t AT_HDPI = 12, AT_VDPI = 14, AT_PALETTE = 16;
constexpr size_t AT_PLANES = 65, AT_BYTES_PER_LINE = 66, AT_PALETTE_INFO = 68;
constexpr size_t AT_SIGNATURE = 100;
constexpr size_t AT_TOP = 105, AT_LEFT = 109, AT_COLUMNS = 113, AT_ROWS = 117, AT_FLAGS = 121;
constexpr char SIGNATURE[] = "ROVAN";
constexpr size_t SIGNATURE_SIZE = 5;

uint16_t get_u16(const PcxHeader& h, size_t at) { return static_cast<uint16_t>(h[at] | h[at + 1] << 8); }

void put_u16(PcxHeader* h, size_t at, uint32_t v)
{
    (*h)[at] = static_cast<uint8_t>(v);
    (*h)[at + 1] = static_cast<uint8_t>(v >> 8);
}

uint32_t get_u32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void put_u32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

float get_f32(const PcxHeader& h, size_t at) { return std::bit_cast<float>(get_u32(h.data() + at)); }
void put_f32(PcxHeader* h, size_t at, float v) { put_u32(h->data() + at, std::bit_cast<uint32_t>(v)); }

}  // namespace

PcxHeader pcx_header_make(int32_t width, int32_t height)
{
    PcxHeader h{};
    h[AT_MANUFACTURER] = 10;
    h[AT_VERSION] = 5;
    h[AT_ENCODING] = 1;
    h[AT_BITS_PER_PIXEL] = 1;
    put_u16(&h, AT_XMAX, static_cast<uint32_t>(width - 1));
    put_u16(&h, AT_YMAX, static_cast<uint32_t>(height - 1));
    put_u16(&h, AT_HDPI, 75);
    put_u16(&h, AT_VDPI, 75);
    // Pixel value 0 shows white and 1 black, as the map is painted, so
    // other programs show the map as this one does.
    std::fill_n(h.begin() + AT_PALETTE, 3, uint8_t{0xFF});
    h[AT_PLANES] = 1;
    put_u16(&h, AT_BYTES_PER_LINE, pcx_row_bytes_for(width));
    h[AT_PALETTE_INFO] = 1;
    return h;
}

bool pcx_header_read(FILE* f, PcxHeader* h) { return fread(h->data(), 1, h->size(), f) == h->size(); }

int32_t pcx_width(const PcxHeader& h) { return int32_t{get_u16(h, AT_XMAX)} - get_u16(h, AT_XMIN) + 1; }
int32_t pcx_height(const PcxHeader& h) { return int32_t{get_u16(h, AT_YMAX)} - get_u16(h, AT_YMIN) + 1; }
uint32_t pcx_bytes_per_line(const PcxHeader& h) { return get_u16(h, AT_BYTES_PER_LINE); }
bool pcx_is_one_bit(const PcxHeader& h) { return h[AT_BITS_PER_PIXEL] == 1 && h[AT_PLANES] == 1; }
uint32_t pcx_row_bytes_for(int32_t width) { return static_cast<uint32_t>(width + 15) / 16 * 2; }

bool pcx_calibration_get(const PcxHeader& h, MapCalibration* c)
{
    if (memcmp(h.data() + AT_SIGNATURE, SIGNATURE, SIGNATURE_SIZE) != 0) return false;
    MapCalibration block{get_f32(h, AT_TOP), get_f32(h, AT_LEFT), get_f32(h, AT_COLUMNS), get_f32(h, AT_ROWS),
                         h[AT_FLAGS]};
    if (!std::isfinite(block.topLatitude) || !std::isfinite(block.leftLongitude) ||
        !std::isfinite(block.columnsPerMinute) || !std::isfinite(block.rowsPerMinute))
        return false;
    *c = block;
    return true;
}

void pcx_calibration_put(PcxHeader* h, const MapCalibration& c)
{
    memcpy(h->data() + AT_SIGNATURE, SIGNATURE, SIGNATURE_SIZE);
    put_f32(h, AT_TOP, c.topLatitude);
    put_f32(h, AT_LEFT, c.leftLongitude);
    put_f32(h, AT_COLUMNS, c.columnsPerMinute);
    put_f32(h, AT_ROWS, c.rowsPerMinute);
    (*h)[AT_FLAGS] = c.flags;
}

bool pcx_decode_row(FILE* f, uint32_t bytesPerLine, uint8_t* out, uint32_t first, uint32_t count)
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

void pcx_encode_row(const uint8_t* row, size_t n, std::vector<uint8_t>* out)
{
    for (size_t i = 0; i < n;) {
        size_t run = 1;
        while (i + run < n && row[i + run] == row[i] && run < 63) ++run;
        if (run > 1 || (row[i] & 0xC0) == 0xC0) out->push_back(static_cast<uint8_t>(0xC0 | run));
        out->push_back(row[i]);
        i += run;
    }
}

int map_read_info(const std::string& path, MapInfo* info, std::string* error)
{
    info->calibration.flags = 0;
    PcxHeader h;
    {
        std::string refusal;
        StdioFile f(file_open_regular(path, "rb", &refusal));
        if (!refusal.empty() && error) *error = refusal;
        if (!f || !pcx_header_read(f.get(), &h)) return 0;
    }
    // ImageMagick, for one, writes 8 bits in 3 planes.
    if (!pcx_is_one_bit(h)) {
        if (error) *error = "not a one-bit PCX map";
        return 0;
    }
    // A last column or row before the first, or rows too short for the
    // width, leave nothing a painter or a converter could read.
    if (pcx_width(h) < 1 || pcx_height(h) < 1 || pcx_bytes_per_line(h) < pcx_row_bytes_for(pcx_width(h))) {
        if (error) *error = "the map's header gives it no rows or columns";
        return 0;
    }
    info->width = pcx_width(h);
    info->height = pcx_height(h);
    // Without a usable block the map can be calibrated afresh.
    if (!pcx_calibration_get(h, &info->calibration)) {
        info->calibration.columnsPerMinute = 0.0f;
        info->calibration.rowsPerMinute = 0.0f;
    }
    return 1;
}

int map_write_calibration(const std::string& path, const MapCalibration& calibration, std::string* error)
{
    auto fail = [&](const char* reason) {
        if (error) *error = reason;
        return 0;
    };
    // The block is read back only when all four numbers are finite: any
    // other would save a map that opens as not calibrated.
    for (float v : {calibration.topLatitude, calibration.leftLongitude, calibration.columnsPerMinute,
                    calibration.rowsPerMinute})
        if (!std::isfinite(v)) return fail("not a finite calibration");
    // Only the header changes, so an index that was current stays current;
    // without this the map's new date would make it read as stale.
    std::string indexPath = map_index_path(path);
    bool indexCurrent = std::filesystem::exists(indexPath) && !file_older_than(indexPath, path);
    StdioFile f = stdio_open(path, "r+b");
    if (!f) return fail(strerror(errno));
    PcxHeader h;
    if (!pcx_header_read(f.get(), &h)) return fail("not a map file (header too short)");
    pcx_calibration_put(&h, calibration);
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

int pcx_writer_open(PcxWriter* w, const std::string& path, int32_t width, int32_t height,
                    const MapCalibration* calibration, std::string* error)
{
    if (width < 1 || height < 1 || width > PCX_MAX_SIDE || height > PCX_MAX_SIDE) {
        if (error)
            *error = std::to_string(width) + " x " + std::to_string(height) +
                     " pixels is larger than a PCX map holds (at most " + std::to_string(PCX_MAX_SIDE) +
                     " a side)";
        return 0;
    }
    PcxHeader h = pcx_header_make(width, height);
    if (calibration) pcx_calibration_put(&h, *calibration);
    // The map is made beside the one it replaces, which stays until the new
    // one is whole.
    errno = 0;
    if (!file_replace_begin(path, &w->out) || fwrite(h.data(), 1, h.size(), w->out.file) != h.size()) {
        const int reason = errno;
        if (error) *error = path + ": " + file_replace_reason(w->out, reason);
        file_replace_abandon(&w->out);
        return 0;
    }
    w->rowBytes = pcx_row_bytes_for(width);
    w->height = height;
    w->rows.clear();
    w->rows.reserve(static_cast<size_t>(height));
    w->at = PCX_HEADER_SIZE;
    w->failed = false;
    return 1;
}

void pcx_writer_row(PcxWriter* w, const uint8_t* row)
{
    if (!w->out.file || w->failed) return;
    w->rows.push_back(static_cast<uint32_t>(w->at));
    w->encoded.clear();
    pcx_encode_row(row, w->rowBytes, &w->encoded);
    if (fwrite(w->encoded.data(), 1, w->encoded.size(), w->out.file) != w->encoded.size()) {
        w->failed = true;
        w->failure = errno ? errno : EIO;
    }
    w->at += w->encoded.size();
}

int pcx_writer_close(PcxWriter* w, std::string* error)
{
    if (!w->out.file) return 0;
    // A map that was not written whole is no map: the old one stays.
    if (w->failed || w->rows.size() != static_cast<size_t>(w->height)) {
        if (error)
            *error = w->out.path + ": " +
                     (w->failed ? std::string(strerror(w->failure))
                                : std::to_string(w->rows.size()) + " of " + std::to_string(w->height) + " rows written");
        file_replace_abandon(&w->out);
        return 0;
    }
    // The map and its index take the old ones' places only once both are
    // whole on disk: a disk that holds the map but not its index leaves the
    // old map and index as they were. A full disk may only show when a
    // buffer goes out.
    FileReplacement index;
    if (!file_replace_finish(&w->out)) {
        if (error) *error = w->out.path + ": " + strerror(errno);
        file_replace_abandon(&w->out);
        return 0;
    }
    if (!map_index_prepare(w->out.path, w->rows, &index, error)) {
        file_replace_abandon(&w->out);
        return 0;
    }
    if (!file_replace_commit(&w->out)) {
        if (error) *error = w->out.path + ": " + strerror(errno);
        file_replace_abandon(&w->out);
        file_replace_abandon(&index);
        return 0;
    }
    // Both were whole; only a rename failed. The map is the new one, and the
    // old index is older than it, so it is rebuilt when the map is opened.
    if (!file_replace_commit(&index)) {
        if (error)
            *error = map_index_path(w->out.path) + ": " + strerror(errno) + " (the map was made; its index is built again when it is opened)";
        file_replace_abandon(&index);
        return 0;
    }
    return 1;
}
