// PCX maps: a paint that starts at its row through the index (the file
// beside the map, possibly damaged, or the offsets kept in memory) shows
// what a paint that reads the map from row 0 shows, for any map file, also
// when the index file's check is kept from one paint to the next (before
// the index exists, then twice with it); and writing the calibration block
// changes no byte outside it, and one that is not finite is refused. A
// damaged index that the check refuses paints as no index does; one whose
// changed entries still fit (ascending, inside the map) cannot be told from
// a true one without decoding the rows it is there to pass over, so its
// paints are only run, not compared. Kept rows stand for the index only
// when the map gave them (all its rows); else the paint goes to the file.
//
// Seeds: pcx
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "map/pcx_map.h"
#include "platform/files/file_reader.h"
#include "platform/screen/screen.h"

namespace {

constexpr size_t BLOCK_FIRST = 100, BLOCK_END = 122;   // "ROVAN", four floats and the flags

std::vector<uint8_t> screen_now()
{
    const uint8_t* fb = gfx_framebuffer();
    return std::vector<uint8_t>(fb, fb + SCREEN_WIDTH * SCREEN_HEIGHT);
}

struct Paint {
    int result;
    std::vector<uint8_t> screen;
};

Paint paint(const std::string& path, int32_t x0, int32_t y0, const MapWindow& window, int invert,
            const MapKeptRows* kept, MapIndexMemo* memo)
{
    gfx_fill_rect(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, 1);
    const int result = map_paint(path, x0, y0, window, invert, kept, memo);
    return {result, screen_now()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = gfx_init(1);
    (void)started;
    FuzzBytes in{data, size};
    const int32_t x0 = in.take() | (in.take() << 8);
    const int32_t y0 = in.take() | (in.take() << 8);
    const uint8_t flags = in.take();
    const uint8_t damage = in.take();
    const size_t damageAt = in.take() | (in.take() << 8);
    const std::string map = in.rest();
    const std::string path = fuzz_file("area.pcx");
    const std::string index = map_index_path(path);
    std::error_code ignored;
    std::filesystem::remove(index, ignored);
    fuzz_write(path, map);

    MapWindow window;
    window.x = static_cast<int16_t>(flags & 0x08 ? 8 : 0);
    window.y = static_cast<int16_t>(flags & 0x10 ? 10 : 0);
    window.width = static_cast<int16_t>(SCREEN_WIDTH - window.x - (flags & 0x20 ? 100 : 0));
    window.height = static_cast<int16_t>(SCREEN_HEIGHT - window.y);
    const int invert = flags & 1;

    MapIndexMemo memo;
    const Paint fromStart = paint(path, x0, y0, window, invert, nullptr, &memo);

    MapRowOffsets rows;
    map_index_build(path, &rows);
    // The index as the program wrote it: also for a map that ends inside its
    // last row, whose entries are all there while it gives no kept rows.
    const std::string built = fuzz_read(index);
    if (flags & 2) {
        // Any index file: the one built, cut short or with one byte changed.
        std::string file = fuzz_read(index);
        if (flags & 4) file.resize(std::min(file.size(), damageAt));
        else if (!file.empty()) file[damageAt % file.size()] = static_cast<char>(damage);
        fuzz_write(index, file);
    }
    const bool lies = map_index_usable(path) && fuzz_read(index) != built;
    const Paint throughIndex = paint(path, x0, y0, window, invert, nullptr, nullptr);
    FUZZ_CHECK(lies || throughIndex.result == fromStart.result);
    FUZZ_CHECK(lies || throughIndex.screen == fromStart.screen);
    for (int again = 0; again < 2; ++again) {
        const Paint throughMemo = paint(path, x0, y0, window, invert, nullptr, &memo);
        FUZZ_CHECK(lies || throughMemo.result == fromStart.result);
        FUZZ_CHECK(lies || throughMemo.screen == fromStart.screen);
    }
    // Kept rows are used as they are; without them (a map that ends inside
    // its rows gives none) the paint goes to the index file as above.
    MapKeptRows kept;
    kept.rows = rows;
    FUZZ_CHECK(file_size_and_date(path.c_str(), &kept.mapSize, &kept.mapModifiedNs));
    const bool keptLies = rows.empty() && lies;
    const Paint throughKept = paint(path, x0, y0, window, invert, &kept, nullptr);
    FUZZ_CHECK(keptLies || throughKept.result == fromStart.result);
    FUZZ_CHECK(keptLies || throughKept.screen == fromStart.screen);

    MapInfo info;
    if (map.size() >= PCX_HEADER_SIZE && map_read_info(path, &info) == 1) {
        MapCalibration calibration;
        calibration.topLatitude = static_cast<float>(x0) - 2000.5f;
        calibration.leftLongitude = static_cast<float>(y0) * 0.25f;
        calibration.columnsPerMinute = -static_cast<float>(damage) / 7.0f;
        calibration.rowsPerMinute = -1.5f;
        calibration.flags = flags;
        FUZZ_CHECK(map_write_calibration(path, calibration) == 1);
        const std::string after = fuzz_read(path);
        FUZZ_CHECK(after.size() == map.size());
        FUZZ_CHECK(after.compare(0, BLOCK_FIRST, map, 0, BLOCK_FIRST) == 0);
        FUZZ_CHECK(after.compare(BLOCK_END, std::string::npos, map, BLOCK_END, std::string::npos) == 0);
        MapInfo back;
        FUZZ_CHECK(map_read_info(path, &back) == 1);
        FUZZ_CHECK(memcmp(&back.calibration.topLatitude, &calibration.topLatitude, sizeof(float)) == 0);
        FUZZ_CHECK(back.calibration.flags == calibration.flags);
        // One that would read back as no calibration is refused, the map untouched.
        MapCalibration broken = calibration;
        broken.rowsPerMinute = std::numeric_limits<float>::quiet_NaN();
        FUZZ_CHECK(map_write_calibration(path, broken) == 0);
        FUZZ_CHECK(fuzz_read(path) == after);
    }
    return 0;
}
