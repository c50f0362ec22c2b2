// Decoding speed through the program's real path, fed from memory: the
// receive queue, the intake, the checksum, the decoders, the jump filter,
// the readouts, as in a tracking run: once with nothing on the screen to
// draw (a view that shows no fix, the fix summary off), once with the
// Location view and the fix summary drawn for every fix.
// Beside it, in the same run and on the same bytes, gpsd's gpsdecode as a
// whole process. Two inputs: every capture of the test data repeated to
// about 300,000 lines, and the modern multi-constellation capture alone
// repeated as far. Each run counts the lines that reached the checksum and
// fails unless that is the input's line count.
//
//   decode_bench [google-benchmark options]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_input.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "receiver/intake.h"
#include "receiver/source_queues.h"
#include "shell/record/app_context.h"
#include "shell/tracking.h"
#include "shell/views.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr long ABOUT_LINES = 300000;
constexpr const char* MODERN_CAPTURE = "telit-pls83-w.log";

struct Input {
    BenchInput text;
    long terminators = 0;   // the lines as the intake ends them: at '\n' or '<'
    std::string file;       // the same bytes on disk, for gpsdecode
};

// A receiver that has everything at once: each read takes as much as the
// receive queue has room for, then it is gone.
struct MemoryReceiver {
    const std::string* bytes;
    size_t at = 0;
};

long memory_read(void* state, void* buffer, size_t size, std::string* reason)
{
    auto* r = static_cast<MemoryReceiver*>(state);
    if (r->at >= r->bytes->size()) {
        *reason = "end of input";
        return -1;
    }
    const size_t n = std::min(size, r->bytes->size() - r->at);
    memcpy(buffer, r->bytes->data() + r->at, n);
    r->at += n;
    return static_cast<long>(n);
}
int no_descriptor(void*) { return -1; }
void no_close(void*) {}

AppContext ctx;

void context_start()
{
    static bool started = false;
    if (started) return;
    started = true;
    if (!gfx_init(1)) {
        fprintf(stderr, "decode_bench: no headless screen\n");
        exit(1);
    }
    // The screen's metrics, as the program takes them at start.
    screen_metrics_take(&ctx);
    ctx.line.write = ctx.line.buffer;
    ctx.line.end = ctx.line.buffer + sizeof ctx.line.buffer;
    ctx.fixSummaryOn = 1;
    ctx.proximityArmed = 1;
    register_all_views(&ctx);
    view_select(&ctx, 0);
    if (strcmp(ctx.currentView->title, "Location") != 0) {
        fprintf(stderr, "decode_bench: the first view is %s, not Location\n", ctx.currentView->title);
        exit(1);
    }
}

// A view that shows nothing of the fix.
int16_t draw_nothing(AppContext*) { return 1; }
void refresh_nothing(AppContext*) {}
View hiddenView = [] {
    View v = {};
    strcpy(v.title, "nothing shown");
    v.draw = draw_nothing;
    v.refresh = refresh_nothing;
    return v;
}();

// One pass over the input through the intake; the lines that reached the checksum.
long rovan_pass(const Input& input, bool shown)
{
    View* location = ctx.views;
    ctx.currentView = shown ? location : &hiddenView;
    ctx.fixSummaryOn = shown ? 1 : 0;
    MemoryReceiver receiver{&input.text.bytes};
    ReceiverSource source;
    source.kind = SourceKind::Serial;
    source.name = "memory";
    source.state = &receiver;
    source.descriptor = no_descriptor;
    source.read = memory_read;
    source.close = no_close;
    ctx.receiver.queues = queues_open_source(source);
    ctx.running = 1;
    ctx.fix = GpsFix{};
    ctx.line.handled = 0;
    for (;;) {
        const long before = ctx.line.handled;
        tracking_intake(&ctx);
        if (ctx.line.handled == before && queues_source_gone(ctx.receiver.queues, nullptr) &&
            queues_received_count(ctx.receiver.queues) == 0)
            break;
    }
    queues_close(ctx.receiver.queues);
    ctx.receiver.queues = nullptr;
    ctx.currentView = location;
    return ctx.line.handled;
}

bool gpsdecode_pass(const Input& input)
{
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(input.file.c_str(), O_RDONLY), out = open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execlp("gpsdecode", "gpsdecode", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Input make_input(const std::string& only)
{
    Input input;
    input.text = bench_repeated(bench_captures(ROVAN_BENCH_CAPTURES, only), ABOUT_LINES);
    if (input.text.lines == 0) {
        fprintf(stderr, "decode_bench: no captures in %s\n", ROVAN_BENCH_CAPTURES);
        exit(1);
    }
    input.terminators = static_cast<long>(std::count(input.text.bytes.begin(), input.text.bytes.end(), '\n') +
                                          std::count(input.text.bytes.begin(), input.text.bytes.end(), '<'));
    char path[] = "/tmp/rovan-decode-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, input.text.bytes.data(), input.text.bytes.size()) !=
                      static_cast<ssize_t>(input.text.bytes.size())) {
        fprintf(stderr, "decode_bench: can't write %s\n", path);
        exit(1);
    }
    close(fd);
    input.file = path;
    return input;
}

const Input& input_named(const std::string& name)
{
    static std::map<std::string, Input> inputs;
    auto found = inputs.find(name);
    if (found == inputs.end())
        found = inputs.emplace(name, make_input(name == "all" ? "" : MODERN_CAPTURE)).first;
    return found->second;
}

// Seconds of every timed pass, by benchmark, for the ratios at the end.
std::map<std::string, std::vector<double>> seconds;

void BM_rovan(benchmark::State& state, const char* name, bool shown)
{
    context_start();
    const Input& input = input_named(name);
    for (auto _ : state) {
        const auto start = Clock::now();
        const long handled = rovan_pass(input, shown);
        seconds[std::string(shown ? "shown/" : "rovan/") + name].push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (handled != input.terminators) {
            fprintf(stderr, "decode_bench: %ld lines reached the checksum of the %ld in the input\n", handled,
                    input.terminators);
            exit(1);
        }
    }
    state.counters["lines"] = static_cast<double>(input.terminators);
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(input.terminators), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_gpsdecode(benchmark::State& state, const char* name)
{
    const Input& input = input_named(name);
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!gpsdecode_pass(input)) {
            state.SkipWithError("gpsdecode failed (Debian package gpsd-clients)");
            return;
        }
        seconds[std::string("gpsdecode/") + name].push_back(
            std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["lines"] = static_cast<double>(input.terminators);
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(input.terminators), benchmark::Counter::kIsIterationInvariantRate);
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

BENCHMARK_CAPTURE(BM_rovan, all, "all", false)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK_CAPTURE(BM_rovan, all_location_view, "all", true)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK_CAPTURE(BM_gpsdecode, all, "all")->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK_CAPTURE(BM_rovan, modern, "modern", false)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK_CAPTURE(BM_rovan, modern_location_view, "modern", true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_gpsdecode, modern, "modern")->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printf("\n%-8s %-26s %9s %14s %14s %8s\n", "input", "screen", "lines", "rovan lines/s", "gpsdecode l/s",
           "ratio");
    for (const char* name : {"all", "modern"}) {
        const Input& input = input_named(name);
        const double theirs = median(seconds[std::string("gpsdecode/") + name]);
        for (const char* run : {"rovan/", "shown/"}) {
            const double ours = median(seconds[run + std::string(name)]);
            if (ours <= 0 || theirs <= 0) continue;
            printf("%-8s %-26s %9ld %14.0f %14.0f %7.2fx\n", name,
                   run[0] == 'r' ? "nothing drawn" : "Location view and summary", input.terminators,
                   input.terminators / ours, input.terminators / theirs, theirs / ours);
        }
        unlink(input.file.c_str());
    }
    printf("(medians of the timed passes; ratio = gpsdecode's time / rovan's, goal at least 12)\n");
    return 0;
}
