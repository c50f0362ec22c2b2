// Painting the Map view's window (the screen's width by its height) from a
// 32000 x 32000 map at its top-left, middle and bottom-right: with the row
// index beside the map, with the offsets held in memory as the Map view
// holds them for a map whose folder takes no index file, and with neither.
//
// The paints are the Map view's: each goes through map_paint with what the
// view keeps from paint to paint (the index file's last check, the map held
// open), so each paint still looks at the map's and the index's size and
// date. Each run's first paint, which opens the map and reads and checks
// the index, and its last are checked against the map's bytes.
//
// The anchor, measured in the same run: the floor, the least a paint could
// do, from the map file kept open: read the window's rows' needed runs,
// decode them and spread them to 640 x 200 pixels, one byte each as on the
// screen, and nothing else (no look at the files). With the row index the
// floor is the quicker, round by round, of one read from the first row's
// start to where the last row's needed runs end, and one read per row of
// just its needed runs (where they end is given to it: only decoding tells
// a paint). Without the index: one read from the header to the same end,
// every row above the window passed over by its run headers.
//
//   map_paint_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>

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

// The floor's knowledge of a place, worked out before it is timed: where
// each of the window's rows starts in the file (as the row index gives it)
// and where the runs it needs end, at the run that reaches the window's
// right edge (which only decoding the row tells; the floor is given it).
struct FloorPlan {
    uint32_t first = 0, stop = 0;   // the window's first decoded byte and the one past its last
    std::vector<uint32_t> start, needEnd;
};

FloorPlan floor_plan(const BigMap& m, const Place& p)
{
    FloorPlan plan;
    plan.first = static_cast<uint32_t>(p.x0 / 8);
    plan.stop = plan.first + WINDOW_W / 8;
    for (int32_t r = 0; r < WINDOW_H; ++r) {
        const uint32_t start = m.rows[static_cast<size_t>(p.y0 + r)];
        uint32_t at = start, b = 0;
        while (b < plan.stop) {
            const uint8_t c = m.bytes[at++];
            if ((c & 0xC0) == 0xC0) {
                b += c & 0x3F;
                ++at;
            } else {
                ++b;
            }
        }
        plan.start.push_back(start);
        plan.needEnd.push_back(at);
    }
    return plan;
}

// What the floor works with: the map file opened once, a buffer as large
// as the most it reads, a decoded row with room for a run's fixed-size
// store past its end, and the window's pixels, one byte each as on the
// screen.
struct Floor {
    int fd = -1;
    std::vector<uint8_t> buf;
    uint8_t row[WINDOW_W / 8 + 63];
    std::vector<uint8_t> pixels = std::vector<uint8_t>(static_cast<size_t>(WINDOW_W) * WINDOW_H);
};

// Passes over the runs from decoded byte b while they end at or before
// limit: the next run is the one that reaches past it.
inline const uint8_t* pass_runs(const uint8_t* in, uint32_t* b, uint32_t limit)
{
    uint32_t at = *b;
    for (;;) {
        const uint8_t c = *in;
        if ((c & 0xC0) == 0xC0) {
            if (at + (c & 0x3Fu) > limit) break;
            at += c & 0x3F;
            in += 2;
        } else {
            if (at + 1 > limit) break;
            ++at;
            ++in;
        }
    }
    *b = at;
    return in;
}

// Decodes the runs of a row from its start up to the window's right edge
// into row[0 ..]: those left of the window by their lengths alone, then
// each run of up to eight bytes in one 8-byte store and a longer one in a
// store of the longest run. Returns where the runs read end, *decoded the
// bytes they reach.
inline const uint8_t* decode_needed(const uint8_t* in, uint32_t first, uint32_t stop, uint8_t* row, uint32_t* decoded)
{
    uint32_t b = 0;
    in = pass_runs(in, &b, first);
    while (b < stop) {
        uint8_t c = *in++;
        uint32_t run = 1;
        if ((c & 0xC0) == 0xC0) {
            run = c & 0x3F;
            c = *in++;
        }
        uint8_t* at = row + (std::max(b, first) - first);
        if (run <= 8) {
            const uint64_t word = c * 0x0101010101010101ull;
            std::memcpy(at, &word, 8);
        } else {
            std::memset(at, c, 63);
        }
        b += run;
    }
    *decoded = b;
    return in;
}

// Passes over the rest of a row, from decoded byte b, by its run headers.
inline const uint8_t* skip_row(const uint8_t* in, uint32_t b, uint32_t bytesPerLine)
{
    if (b >= bytesPerLine) return in;
    in = pass_runs(in, &b, bytesPerLine - 1);
    // The run that ends the row.
    return in + ((*in & 0xC0) == 0xC0 ? 2 : 1);
}

// Eight pixels of a byte, the leftmost its top bit, one byte each.
struct Spread {
    uint64_t of[256];
    Spread()
    {
        for (int v = 0; v < 256; ++v) {
            of[v] = 0;
            for (int i = 0; i < 8; ++i) of[v] |= static_cast<uint64_t>((v >> (7 - i)) & 1) << (8 * i);
        }
    }
};
const Spread SPREAD;

#if defined(__x86_64__)
// Thirty-two pixels a store: each byte copied over eight lanes, each lane
// keeping its own bit.
__attribute__((target("avx2"))) void expand_wide(const uint8_t* bits, int n, uint8_t* px)
{
    const __m256i pick = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3,
                                          3, 3, 3, 3, 3, 3, 3);
    const __m256i bit = _mm256_set1_epi64x(0x0102040810204080), one = _mm256_set1_epi8(1);
    for (int b = 0; b + 4 <= n; b += 4, px += 32) {
        int32_t four;
        std::memcpy(&four, bits + b, 4);
        const __m256i spread = _mm256_shuffle_epi8(_mm256_set1_epi32(four), pick);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(px), _mm256_min_epu8(_mm256_and_si256(spread, bit), one));
    }
}
#endif

// A decoded row into its 640 pixels.
inline void expand(const uint8_t* bits, uint8_t* px)
{
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) {
        expand_wide(bits, WINDOW_W / 8, px);
        return;
    }
#endif
    for (int b = 0; b < WINDOW_W / 8; ++b) std::memcpy(px + 8 * b, &SPREAD.of[bits[b]], 8);
}

// With the row index: one read of the file from the first row's start to
// where the last row's needed runs end; or one read per row of just its
// needed runs. Without it: one read from the header to the same end, every
// row above the window passed over by its run headers.
enum class FloorRead { Span, EachRow, Scan };

void floor_paint(Floor* f, const FloorPlan& plan, const Place& p, FloorRead how, uint32_t bytesPerLine)
{
    const uint32_t from = how == FloorRead::Scan ? PCX_HEADER_SIZE : plan.start[0];
    const uint8_t* base = f->buf.data() - from;   // the file's byte o at base[o]
    if (how == FloorRead::EachRow) {
        for (int32_t r = 0; r < WINDOW_H; ++r)
            if (pread(f->fd, f->buf.data() + (plan.start[r] - from), plan.needEnd[r] - plan.start[r], plan.start[r]) <= 0)
                exit(1);
    } else {
        const size_t n = plan.needEnd[WINDOW_H - 1] - from;
        if (pread(f->fd, f->buf.data(), n, from) != static_cast<ssize_t>(n)) exit(1);
    }
    const uint8_t* in = base + from;
    if (how == FloorRead::Scan)
        for (int32_t r = 0; r < p.y0; ++r) in = skip_row(in, 0, bytesPerLine);
    for (int32_t r = 0; r < WINDOW_H; ++r) {
        // With the index each row starts where it says; scanning, where
        // the rest of the last one ends.
        if (how != FloorRead::Scan) in = base + plan.start[r];
        uint32_t b;
        in = decode_needed(in, plan.first, plan.stop, f->row, &b);
        if (how == FloorRead::Scan && r + 1 < WINDOW_H) in = skip_row(in, b, bytesPerLine);
        expand(f->row, f->pixels.data() + static_cast<size_t>(r) * WINDOW_W);
    }
}

// The floor's window checked against the map's bytes as they were made.
bool floor_matches_map(const Floor& f, const Place& p)
{
    for (int32_t y = 0; y < WINDOW_H; ++y)
        for (int32_t x = 0; x < WINDOW_W; ++x) {
            const int bit = (map_byte((p.x0 + x) / 8, p.y0 + y) >> (7 - x % 8)) & 1;
            if (f.pixels[static_cast<size_t>(y) * WINDOW_W + x] != bit) return false;
        }
    return true;
}

size_t floor_buffer_size(const FloorPlan& plan, FloorRead how)
{
    return plan.needEnd[WINDOW_H - 1] - (how == FloorRead::Scan ? PCX_HEADER_SIZE : plan.start[0]);
}

void BM_floor(benchmark::State& state, int place, FloorRead how)
{
    const BigMap& m = big_map();
    const Place& p = PLACES[place];
    const FloorPlan plan = floor_plan(m, p);
    Floor f;
    f.buf.resize(floor_buffer_size(plan, how));
    f.fd = open(m.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (f.fd < 0) {
        state.SkipWithError("the map cannot be opened");
        return;
    }
    const uint32_t bytesPerLine = pcx_row_bytes_for(SIDE);
    for (auto _ : state) {
        floor_paint(&f, plan, p, how, bytesPerLine);
        benchmark::DoNotOptimize(f.pixels.data());
    }
    close(f.fd);
    if (!floor_matches_map(f, p)) {
        fprintf(stderr, "map_paint_bench: the %s floor differs from the map\n", p.name);
        exit(1);
    }
    state.counters["read_KB"] = static_cast<double>(
        how == FloorRead::EachRow ? plan.needEnd.back() - plan.start[0] - [&] {
            uint64_t gaps = 0;
            for (int r = 1; r < WINDOW_H; ++r) gaps += plan.start[r] - plan.needEnd[r - 1];
            return gaps;
        }() : floor_buffer_size(plan, how)) / 1000.0;
}

// True when the screen holds the map's bytes as they were made.
bool screen_matches_map(const Place& p)
{
    for (int32_t y = 0; y < WINDOW_H; ++y)
        for (int32_t x = 0; x < WINDOW_W; ++x)
            if (gfx_pixel(x, y) != ((map_byte((p.x0 + x) / 8, p.y0 + y) >> (7 - x % 8)) & 1)) return false;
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
    auto check = [&](const char* which) {
        if (screen_matches_map(p)) return;
        fprintf(stderr, "map_paint_bench: the %s %s paint differs from the map's bytes\n", which, p.name);
        exit(1);
    };
    MapIndexMemo memo;
    MapFileKept opened;
    if (!map_paint(m.path, p.x0, p.y0, window, 0, keptRows, &memo, &opened)) {
        state.SkipWithError("map_paint failed");
        return;
    }
    check("first");
    if (memo.usable != indexed || (keptRows && !map_index_usable(m.path, keptRows))) {
        state.SkipWithError("the paint did not keep the index as this run needs it");
        return;
    }
    for (auto _ : state)
        if (!map_paint(m.path, p.x0, p.y0, window, 0, keptRows, &memo, &opened)) {
            state.SkipWithError("map_paint failed");
            return;
        }
    check("last");
}

struct Registered {
    Registered()
    {
        if (!gfx_init(1)) exit(1);
        const struct {
            const char* name;
            FloorRead how;
        } floors[] = {{"floor_span/", FloorRead::Span}, {"floor_each_row/", FloorRead::EachRow},
                      {"floor_scan/", FloorRead::Scan}};
        for (int i = 0; i < 3; ++i) {
            for (const auto& f : floors)
                benchmark::RegisterBenchmark((std::string(f.name) + PLACES[i].name).c_str(), BM_floor, i, f.how)
                    ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((std::string("paint_indexed/") + PLACES[i].name).c_str(), BM_paint, i,
                                         Rows::IndexFile)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((std::string("paint_kept/") + PLACES[i].name).c_str(), BM_paint, i,
                                         Rows::Kept)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((std::string("paint_no_index/") + PLACES[i].name).c_str(), BM_paint, i,
                                         Rows::None)
                ->Unit(benchmark::kMicrosecond);
        }
    }
};

// Each benchmark's time in every repetition, in the order they ran: with
// --benchmark_enable_random_interleaving the n-th repetitions of all of
// them run in the same round, so a ratio is taken within a round.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<double>> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                times[run.run_name.str()].push_back(run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The ratio of two benchmarks round by round: its median and range.
struct Ratio {
    double median = 0, low = 0, high = 0;
};

// The floor with the index is the quicker of its two ways to read in each
// round.
std::vector<double> indexed_floor(const std::vector<double>& span, const std::vector<double>& eachRow)
{
    std::vector<double> best;
    for (size_t i = 0; i < std::min(span.size(), eachRow.size()); ++i) best.push_back(std::min(span[i], eachRow[i]));
    return best;
}

Ratio ratio(const std::vector<double>& paint, const std::vector<double>& floor)
{
    std::vector<double> r;
    for (size_t i = 0; i < std::min(paint.size(), floor.size()); ++i) r.push_back(paint[i] / floor[i]);
    if (r.empty()) return {};
    return {median(r), *std::min_element(r.begin(), r.end()), *std::max_element(r.begin(), r.end())};
}
}  // namespace

int main(int argc, char** argv)
{
    Registered registered;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printf("\nmedians in us; ratio = paint / floor in the same round: median (range)\n");
    printf("%-7s %8s %8s %8s | %8s %-18s %8s %-18s | %8s %9s %-18s\n", "place", "span", "each row", "floor", "indexed",
           " ratio", "kept", " ratio", "scan", "no index", " ratio");
    for (const Place& p : PLACES) {
        auto& t = reporter.times;
        const std::string n = p.name;
        const std::vector<double> floor = indexed_floor(t["floor_span/" + n], t["floor_each_row/" + n]);
        if (floor.empty()) continue;
        auto shown = [](const Ratio& r) {
            static char text[4][40];
            static int next = 0;
            char* s = text[next++ % 4];
            snprintf(s, 40, " %.2fx (%.2f-%.2f)", r.median, r.low, r.high);
            return s;
        };
        printf("%-7s %8.1f %8.1f %8.1f | %8.1f %-18s %8.1f %-18s | %8.1f %9.1f %-18s\n", p.name,
               median(t["floor_span/" + n]), median(t["floor_each_row/" + n]), median(floor),
               median(t["paint_indexed/" + n]), shown(ratio(t["paint_indexed/" + n], floor)),
               median(t["paint_kept/" + n]), shown(ratio(t["paint_kept/" + n], floor)), median(t["floor_scan/" + n]),
               median(t["paint_no_index/" + n]), shown(ratio(t["paint_no_index/" + n], t["floor_scan/" + n])));
    }
    printf("(floor: the window's needed runs read, decoded and spread to 640 x 200 pixels; with the index the\n"
           " quicker of one read of the rows' span and one read per row; without it one read from the header and\n"
           " the rows above passed over by their run headers. kept = the offsets held in memory. Goal: 1.3x)\n");
    std::error_code ignored;
    std::filesystem::remove_all(big_map().dir, ignored);
    return 0;
}
