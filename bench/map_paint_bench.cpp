// Painting the Map view's window (the screen's width by its height) from a
// 32000 x 32000 map at its top-left, middle and bottom-right: with the row
// index beside the map, with the offsets held in memory as the Map view
// holds them for a map whose folder takes no index file, and with neither.
// The anchor, measured in the same
// run: the bytes-needed floor, decoding only the encoded bytes of the
// window's rows up to its right edge, from memory, with each row's start
// known.
//
// The paints are the Map view's: each opens the map file and decodes the
// window's rows from it; what is kept from paint to paint is what the view
// keeps, the index file's last check (its offsets, with the sizes and dates
// of the map and the index they were checked against). Each run's first
// paint, which reads and checks the index, and its last are checked against
// the floor's bytes. The ratios use the medians when the run repeats
// (--benchmark_repetitions), else the single run's time.
//
//   map_paint_bench [google-benchmark options]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "map/map_index.h"
#include "map/pcx_file.h"
#include "map/pcx_map.h"
#include "platform/files/file_reader.h"
#include "platform/screen/screen.h"

namespace {

constexpr int32_t SIDE = 32000;
constexpr int WINDOW_W = SCREEN_WIDTH, WINDOW_H = SCREEN_HEIGHT;

// Mostly white with roads and a sprinkle of detail, as maps are.
uint8_t map_byte(int32_t xByte, int32_t y)
{
    if ((xByte + y / 8) % 97 == 0 || y % 251 == 0) return 0xFF;
    if ((xByte * 3 + y / 4) % 41 == 0) return 0x81;
    if ((xByte ^ y) % 23 == 0) return static_cast<uint8_t>(xByte * 31 + y);
    return 0x00;
}

struct BigMap {
    std::string dir, path, indexPath, hiddenIndex;
    std::vector<uint8_t> bytes;   // the whole file, for the floor
    MapRowOffsets rows;
};

const BigMap& big_map()
{
    static BigMap m = [] {
        BigMap b;
        char dirTemplate[] = "/tmp/rovan-map-bench-XXXXXX";
        b.dir = mkdtemp(dirTemplate);
        b.path = b.dir + "/big.pcx";
        PcxWriter w;
        std::string error;
        if (!pcx_writer_open(&w, b.path, SIDE, SIDE, nullptr, &error)) {
            fprintf(stderr, "map_paint_bench: %s\n", error.c_str());
            exit(1);
        }
        std::vector<uint8_t> row(w.rowBytes);
        for (int32_t y = 0; y < SIDE; ++y) {
            for (uint32_t x = 0; x < w.rowBytes; ++x) row[x] = map_byte(static_cast<int32_t>(x), y);
            pcx_writer_row(&w, row.data());
        }
        b.rows = w.rows;
        if (!pcx_writer_close(&w, &error)) {
            fprintf(stderr, "map_paint_bench: %s\n", error.c_str());
            exit(1);
        }
        b.indexPath = map_index_path(b.path);
        b.hiddenIndex = b.indexPath + ".away";
        std::ifstream in(b.path, std::ios::binary);
        b.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return b;
    }();
    return m;
}

struct Place {
    const char* name;
    int32_t x0, y0;
};
const Place PLACES[] = {{"top", 0, 0}, {"middle", SIDE / 2, SIDE / 2}, {"bottom", SIDE - WINDOW_W, SIDE - WINDOW_H}};

// The floor: each row of the window decoded from memory only as far as
// its right edge. The window's bytes, row after row.
void floor_decode(const BigMap& m, const Place& p, std::vector<uint8_t>* out)
{
    const uint32_t first = static_cast<uint32_t>(p.x0 / 8), count = WINDOW_W / 8;
    out->assign(static_cast<size_t>(count) * WINDOW_H, 0);
    for (int32_t r = 0; r < WINDOW_H; ++r) {
        const uint8_t* in = m.bytes.data() + m.rows[static_cast<size_t>(p.y0 + r)];
        uint8_t* row = out->data() + static_cast<size_t>(r) * count;
        uint32_t b = 0;
        while (b < first + count) {
            uint8_t c = *in++;
            uint32_t run = 1;
            if ((c & 0xC0) == 0xC0) {
                run = c & 0x3F;
                c = *in++;
            }
            for (uint32_t end = b + run; b < end; ++b)
                if (b >= first && b < first + count) row[b - first] = c;
        }
    }
}

void BM_floor(benchmark::State& state, int place)
{
    const BigMap& m = big_map();
    std::vector<uint8_t> window;
    for (auto _ : state) {
        floor_decode(m, PLACES[place], &window);
        benchmark::DoNotOptimize(window.data());
    }
}

// True when the screen holds what the floor decoded.
bool screen_matches(const std::vector<uint8_t>& window)
{
    for (int y = 0; y < WINDOW_H; ++y)
        for (int x = 0; x < WINDOW_W; ++x) {
            const int bit = (window[static_cast<size_t>(y) * (WINDOW_W / 8) + x / 8] >> (7 - x % 8)) & 1;
            if (gfx_pixel(x, y) != bit) return false;
        }
    return true;
}

// The row offsets as the Map view keeps them for a map whose folder takes
// no index file: built from the map, with its size and last write.
enum class Rows { IndexFile, Kept, None };

void BM_paint(benchmark::State& state, int place, Rows from)
{
    const BigMap& m = big_map();
    const bool indexed = from == Rows::IndexFile;
    MapKeptRows kept;
    if (from == Rows::Kept) {
        kept.rows = m.rows;
        file_size_and_date(m.path.c_str(), &kept.mapSize, &kept.mapModifiedNs);
    }
    const MapKeptRows* keptRows = from == Rows::Kept ? &kept : nullptr;
    std::error_code ignored;
    if (indexed) std::filesystem::rename(m.hiddenIndex, m.indexPath, ignored);
    else std::filesystem::rename(m.indexPath, m.hiddenIndex, ignored);
    if (indexed != map_index_usable(m.path)) {
        state.SkipWithError("the index is not as this run needs it");
        return;
    }
    MapWindow window;
    window.width = WINDOW_W;
    window.height = WINDOW_H;
    const Place& p = PLACES[place];
    std::vector<uint8_t> expected;
    floor_decode(m, p, &expected);
    auto check = [&](const char* which) {
        if (screen_matches(expected)) return;
        fprintf(stderr, "map_paint_bench: the %s %s paint differs from the map's bytes\n", which, p.name);
        exit(1);
    };
    MapIndexMemo memo;
    if (!map_paint(m.path, p.x0, p.y0, window, 0, keptRows, &memo)) {
        state.SkipWithError("map_paint failed");
        return;
    }
    check("first");
    if (memo.usable != indexed || (keptRows && !map_index_usable(m.path, keptRows))) {
        state.SkipWithError("the paint did not keep the index as this run needs it");
        return;
    }
    for (auto _ : state)
        if (!map_paint(m.path, p.x0, p.y0, window, 0, keptRows, &memo)) {
            state.SkipWithError("map_paint failed");
            return;
        }
    check("last");
}

struct Registered {
    Registered()
    {
        if (!gfx_init(1)) exit(1);
        for (int i = 0; i < 3; ++i) {
            benchmark::RegisterBenchmark((std::string("floor/") + PLACES[i].name).c_str(), BM_floor, i)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((std::string("paint_indexed/") + PLACES[i].name).c_str(), BM_paint, i,
                                         Rows::IndexFile)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((std::string("paint_kept/") + PLACES[i].name).c_str(), BM_paint, i,
                                         Rows::Kept)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((std::string("paint_no_index/") + PLACES[i].name).c_str(), BM_paint, i,
                                         Rows::None)
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(0.2);
        }
    }
};

// The time of each benchmark for the ratios: the median of its repetitions
// (reported after them), else its one run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> time;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.str().substr(0, run.run_name.str().find("/min_time"));
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || run.run_type == Run::RT_Iteration) time[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
}  // namespace

int main(int argc, char** argv)
{
    Registered registered;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printf("\n%-8s %10s %12s %7s %10s %7s %13s %7s\n", "place", "floor us", "indexed us", "ratio", "kept us", "ratio",
           "no index us", "ratio");
    for (const Place& p : PLACES) {
        const double floor = reporter.time[std::string("floor/") + p.name];
        const double indexed = reporter.time[std::string("paint_indexed/") + p.name];
        const double kept = reporter.time[std::string("paint_kept/") + p.name];
        const double plain = reporter.time[std::string("paint_no_index/") + p.name];
        if (floor <= 0) continue;
        printf("%-8s %10.1f %12.1f %6.1fx %10.1f %6.1fx %13.1f %6.1fx\n", p.name, floor, indexed, indexed / floor, kept,
               kept / floor, plain, plain / floor);
    }
    printf("(ratio = paint / bytes-needed floor; kept = the offsets held in memory for a folder that takes no\n"
           " index file; goal with the index, either way: at most 3)\n");
    std::error_code ignored;
    std::filesystem::remove_all(big_map().dir, ignored);
    return 0;
}
