// Sentences per second through the sentence table and the decoders, the sky
// model included: a modern multi-constellation capture (four constellations,
// 38 satellites in view, signal IDs, one GSA per constellation) beside an
// old-style GPS-only one (twelve satellites), so that the larger sky shows
// its cost.
//
//   sky_decode_bench [--benchmark_* options]
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "receiver/sentence_table.h"
#include "shell/record/app_context.h"
#include "shell/tracking.h"

namespace {

std::vector<std::string> capture(const char* name)
{
    std::vector<std::string> lines;
    std::ifstream in(std::string(ROVAN_BENCH_CAPTURES) + "/" + name);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

void decode_capture(benchmark::State& state, const char* name)
{
    const std::vector<std::string> lines = capture(name);
    auto ctx = std::make_unique<AppContext>();
    ctx->settings.speedUnit = 1;
    char line[256];
    for (auto _ : state) {
        for (const std::string& text : lines) {
            strncpy(line, text.c_str(), sizeof line - 1);
            line[sizeof line - 1] = '\0';
            Reception rx = tracking_reception(ctx.get());
            if (!sentence_checksum_ok(&rx, line)) continue;
            ctx->fix.newData = 0;
            if (const SentenceEntry* row = sentence_lookup(line)) benchmark::DoNotOptimize(row->decoder(&rx, line, &ctx->fix));
            ctx->decoded.satellitesChanged = 0;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lines.size()));
    state.counters["in_view"] = sky_in_view_count(&ctx->sky);
}

}  // namespace

BENCHMARK_CAPTURE(decode_capture, modern_telit_pls83_w, "telit-pls83-w.log");
BENCHMARK_CAPTURE(decode_capture, old_style_haicom_305N, "haicom-305N.log");

BENCHMARK_MAIN();
