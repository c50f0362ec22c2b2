// The cost of the magnetic variation for a receiver that sends none: one
// evaluation of the World Magnetic Model (degree 12) at a place that
// changes every time, and the step the receiver runs after every sentence,
// which evaluates the model again only after a move of about a kilometre
// (here a fix every 10 m, so one evaluation in a hundred fixes).
//
//   magnetic_model_bench [--benchmark_* options]
#include <benchmark/benchmark.h>

#include "nav/magnetic_model.h"
#include "receiver/computed_variation.h"
#include "receiver/reception.h"

namespace {

void BM_model_evaluation(benchmark::State& state)
{
    double latitude = -3000, variation = 0;
    long evaluations = 0;
    for (auto _ : state) {
        latitude = latitude > 3000 ? -3000 : latitude + 0.37;
        if (!model_variation(latitude, 7260, 2027.5, &variation)) state.SkipWithError("outside the model");
        benchmark::DoNotOptimize(variation);
        ++evaluations;
    }
    state.counters["evaluations/s"] = benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kIsRate);
}

void BM_variation_step_per_fix(benchmark::State& state)
{
    GpsFix fix;
    fix.year = 2027;
    fix.month = 6;
    fix.day = 1;
    fix.latitude = 2700;
    fix.longitude = 7260;
    DecoderReports decoded;
    decoded.courseSent = true;
    decoded.course = 10.5f;
    ComputedVariation computed;
    Reception rx;
    rx.fix = &fix;
    rx.decoded = &decoded;
    rx.computed = &computed;
    long fixes = 0;
    for (auto _ : state) {
        // 10 m north a fix; back to the start after 60 km.
        fix.latitude = fix.latitude > 2730 ? 2700 : fix.latitude + 0.0054f;
        computed_variation_step(&rx, true);
        benchmark::DoNotOptimize(fix.magneticCourse);
        ++fixes;
    }
    state.counters["fixes/s"] = benchmark::Counter(static_cast<double>(fixes), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_model_evaluation);
BENCHMARK(BM_variation_step_per_fix);
BENCHMARK_MAIN();
