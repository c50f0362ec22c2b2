// The row index beside a map, and the rules that keep a stale or foreign
// index from painting wrong rows.
#include "map/map_index.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "map/pcx_file.h"
#include "platform/files/file_checks.h"
#include "platform/files/file_reader.h"
#include "platform/files/stdio_file.h"

namespace {

// Reads the index file straight into rows (height entries) and checks them
// against the map by the rules of map_index_rows.
bool index_file_fits(const std::string& path, int32_t height, size_t mapSize, int64_t mapModifiedNs, uint32_t* rows)
{
    // On this little-endian host the file's entries are already the numbers.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "index entries are read as they lie");
    const size_t n = static_cast<size_t>(height);
    int64_t modifiedNs = 0;
    if (!file_read_sized(map_index_path(path).c_str(), rows, 4 * n, &modifiedNs)) return false;
    if (modifiedNs < mapModifiedNs || rows[0] != PCX_HEADER_SIZE || rows[n - 1] >= mapSize) return false;
    uint32_t backwards = 0;
    for (size_t r = 1; r < n; ++r) backwards |= rows[r] < rows[r - 1];
    return backwards == 0;
}

}  // namespace

std::string map_index_path(const std::string& mapPath)
{
    size_t nameStart = mapPath.rfind('/');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    size_t dot = mapPath.find('.', nameStart);
    return mapPath.substr(0, dot) + ".ind";
}

int map_index_prepare(const std::string& path, const MapRowOffsets& rows, FileReplacement* out, std::string* error)
{
    std::string indexPath = map_index_path(path);
    std::vector<uint8_t> bytes(4 * rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
        for (int i = 0; i < 4; ++i) bytes[4 * r + i] = static_cast<uint8_t>(rows[r] >> (8 * i));
    errno = 0;
    if (file_replace_begin(indexPath, out) && fwrite(bytes.data(), 1, bytes.size(), out->file) == bytes.size() &&
        file_replace_finish(out))
        return 1;
    const int reason = errno;
    file_replace_abandon(out);
    if (error) *error = indexPath + ": " + file_replace_reason(*out, reason);
    return 0;
}

int map_index_write(const std::string& path, const MapRowOffsets& rows, std::string* error)
{
    FileReplacement out;
    if (!map_index_prepare(path, rows, &out, error)) return 0;
    if (file_replace_commit(&out)) return 1;
    const int reason = errno;
    file_replace_abandon(&out);
    if (error) *error = map_index_path(path) + ": " + strerror(reason);
    return 0;
}

int map_index_build(const std::string& path, MapRowOffsets* rows, std::string* error)
{
    auto fail = [&](const std::string& reason) {
        if (error) *error = path + ": " + reason;
        return 0;
    };
    std::string refusal;
    StdioFile map(file_open_regular(path, "rb", &refusal));
    if (!map) return fail(refusal.empty() ? strerror(errno) : refusal);
    PcxHeader h;
    if (!pcx_header_read(map.get(), &h)) return fail("not a PCX map");
    int32_t height = pcx_height(h);
    // A first row below the last gives no rows to index.
    if (height <= 0) return fail("the map has no rows");
    uint32_t bytesPerLine = pcx_bytes_per_line(h);
    MapRowOffsets found;
    found.reserve(static_cast<size_t>(height));
    bool whole = true;
    for (int32_t r = 0; r < height && whole; ++r) {
        found.push_back(static_cast<uint32_t>(ftell(map.get())));
        // A map that ends early leaves a short index, which seeking ignores.
        whole = pcx_decode_row(map.get(), bytesPerLine, nullptr, 0, 0);
    }
    map.reset();
    if (rows && whole) *rows = found;
    if (!map_index_write(path, found, error)) return 0;
    return whole ? 1 : fail("the map ends inside row " + std::to_string(found.size()) + " of " +
                            std::to_string(height));
}

bool map_index_usable(const std::string& path, const MapKeptRows* kept, MapIndexMemo* memo)
{
    FileReaderHolder map;
    PcxHeader h;
    if (!file_reader_open(path.c_str(), &map.file) ||
        file_reader_read(map.file, 0, h.data(), PCX_HEADER_SIZE) != PCX_HEADER_SIZE)
        return false;
    uint32_t none = 0;
    return map_index_rows(path, pcx_height(h), map.file.size, map.file.modifiedNs, 0, 0, kept, memo, &none) == 1;
}

int map_index_rows(const std::string& path, int32_t height, size_t mapSize, int64_t mapModifiedNs, int32_t first,
                   int32_t count, const MapKeptRows* kept, MapIndexMemo* memo, uint32_t* out)
{
    if (first < 0 || count < 0 || height <= 0 || count > height - first) return 0;
    // Built by this program from the map as it is still: no entry to check.
    if (kept && kept->mapSize == mapSize && kept->mapModifiedNs == mapModifiedNs &&
        kept->rows.size() == static_cast<size_t>(height)) {
        std::copy_n(kept->rows.data() + first, count, out);
        return 1;
    }
    const size_t n = static_cast<size_t>(height);
    if (!memo) {
        std::unique_ptr<uint32_t[]> rows(new uint32_t[n]);   // filled by the read, so not cleared first
        if (!index_file_fits(path, height, mapSize, mapModifiedNs, rows.get())) return 0;
        std::copy_n(rows.get() + first, count, out);
        return 1;
    }
    if (memo->mapPath != path) {
        memo->mapPath = path;
        memo->indexPath = map_index_path(path);
    }
    size_t indexSize = 0;
    int64_t indexModifiedNs = 0;
    if (!file_size_and_date(memo->indexPath.c_str(), &indexSize, &indexModifiedNs)) {
        memo->checked = false;
        memo->usable = false;
        memo->against = {};
        memo->rows = MapRowOffsets{};
        return 0;
    }
    // Both files as they were at the last check: its outcome still holds.
    // Anything else (the index rewritten, even at its size, or the map
    // replaced) is checked again from the file. The dates are the ones seen
    // before reading, so a write during the read shows at the next paint.
    const MapIndexMemo::Against now{height, mapSize, mapModifiedNs, indexSize, indexModifiedNs};
    if (!memo->checked || memo->against != now) {
        memo->checked = true;
        memo->against = now;
        memo->usable = false;
        if (indexSize == 4 * n) {
            memo->rows.resize(n);
            memo->usable = index_file_fits(path, height, mapSize, mapModifiedNs, memo->rows.data());
        }
        if (!memo->usable) memo->rows = MapRowOffsets{};
    }
    if (!memo->usable) return 0;
    std::copy_n(memo->rows.data() + first, count, out);
    return 1;
}
