// Searching a master file of one million waypoints for a rare and a common
// text, next to `grep -ci` on the same file. Goal: the rare search within
// three times grep's time, holding only the matches in memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/resource.h>

#include "nav/waypoint_file.h"

namespace {

// The loop index runs from 0 to 999,999 and is written at the end of its line, which keeps the
// lines distinct.
constexpr int LINES = 1'000'000;
const char* const RARE = "quokka";    // one line in 100,000
const char* const COMMON = "creek";   // about one line in five

const char* const WORDS[] = {"Lake", "Hill", "Bridge", "Station", "Harbour", "Mount", "Point", "Bay",
                             "Creek", "Ridge", "Valley", "Park", "Beach", "Crossing", "Springs", "Falls"};

// Owns a scratch folder with the generated file in it; the destructor removes the folder and so
// also the count file that grep writes there.
struct MasterFile {
    std::string dir, path;
    MasterFile()
    {
        char pattern[] = "/tmp/rovan-bench-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        dir = pattern;
        path = dir + "/master.way";
        FILE* f = std::fopen(path.c_str(), "w");
        if (!f) std::abort();
        unsigned seed = 12345;
        // Unsigned arithmetic wraps, and the comma steps the seed before bits 8 to 31 are
        // returned, a value in 0..16777215. With this fixed seed the first draw is 13884438, so
        // the first latitude is 1284438 / 100 - 9000 = 3844.38. Adding or reordering draws changes
        // the whole file.
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
        for (int i = 0; i < LINES; ++i) {
            double lat = static_cast<double>(next() % 1800000) / 100.0 - 9000.0;
            double lon = static_cast<double>(next() % 3600000) / 100.0 - 18000.0;
            const char* a = WORDS[next() % std::size(WORDS)];
            const char* b = WORDS[next() % std::size(WORDS)];
            if (i % 100'000 == 4242) b = "Quokka";
            std::fprintf(f, "%.4f %.4f %.1f %s%s %s %d\n", lat, lon, static_cast<double>(next() % 2000),
                         i % 7 == 0 ? "@town " : "", a, b, i);
        }
        // Flushes the buffered tail, which a search would otherwise miss.
        std::fclose(f);
    }
    ~MasterFile() { std::filesystem::remove_all(dir); }
};

const MasterFile& master()
{
    // Built on the first call and destroyed at normal exit. Both benchmarks get here before their
    // timed loops, so writing the file is not measured.
    static MasterFile file;
    return file;
}

// Not into /dev/null: GNU grep then stops at the first match.
std::string grep_command(const char* text)
{
    return std::string("grep -ci ") + text + " " + master().path + " > " + master().dir + "/count";
}

// Gives the fastest of the runs, which is the least disturbed by other load. The time includes
// starting the shell.
double grep_seconds(const char* text, int runs)
{
    std::string command = grep_command(text);
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) < 0) std::abort();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Linux gives ru_maxrss in KiB. It is a high-water mark that never falls, so a later benchmark
// also shows the peaks of earlier ones; grep, being a child process, is not counted.
double peak_rss_mib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_LoadWaypointFile(benchmark::State& state, const char* text)
{
    const std::string& path = master().path;
    int found = 0;
    size_t held = 0;
    double total = 0;
    for (auto _ : state) {
        WaypointLineList list;
        auto start = std::chrono::steady_clock::now();
        found = load_waypoint_file(&list, path.c_str(), text);
        // Only the load is added here; the benchmark's own time also covers the sum of held memory
        // and the freeing.
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        held = list.entries.capacity() * sizeof(WaypointLine);
        for (const WaypointLine& e : list.entries) held += e.line.capacity() + 1;
        free_waypoint_list(&list);
    }
    double grep = grep_seconds(text, 5);
    state.counters["matches"] = found;
    state.counters["held_MiB"] = held / 1048576.0;
    state.counters["peak_rss_MiB"] = peak_rss_mib();
    state.counters["grep_ms"] = grep * 1000;
    // Mean load time over grep's best: 3 s for 10 loads beside a grep of 0.1 s gives 3.
    state.counters["x_grep"] = total / static_cast<double>(state.iterations()) / grep;
}

void BM_GrepCi(benchmark::State& state, const char* text)
{
    std::string command = grep_command(text);
    for (auto _ : state)
        if (std::system(command.c_str()) < 0) std::abort();
}

// Real time is needed for the comparison, since grep's work is done in a child process and hardly
// shows in this one's CPU time.
BENCHMARK_CAPTURE(BM_LoadWaypointFile, rare, RARE)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_GrepCi, rare, RARE)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LoadWaypointFile, common, COMMON)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_GrepCi, common, COMMON)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
