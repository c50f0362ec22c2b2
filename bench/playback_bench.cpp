// Playback at the highest time scale: a generated 24-hour log of one fix a
// second, played at TimeScale 32767 through the real playback path (the
// intake reading the log file, the decoders, the display update and its
// pacing), beside the ideal time measured in the same run: the log's span
// divided by the scale. It checks that every line of the log was played.
//
//   playback_bench [TIMESCALE]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/screen.h"
#include "receiver/intake.h"
#include "receiver/log_file.h"
#include "shell/app_context.h"
#include "shell/tracking.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr int LOG_SECONDS = 24 * 3600;

// As recording writes them: the sentence without its checksum.
std::string write_day_log(const std::string& path)
{
    FILE* out = fopen(path.c_str(), "w");
    if (!out) return "can't create " + path;
    for (int t = 0; t < LOG_SECONDS; ++t)
        fprintf(out, "$GPRMC,%02d%02d%02d,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\n", t / 3600,
                t / 60 % 60, t % 60);
    return fclose(out) == 0 ? "" : "can't write " + path;
}

long refreshes = 0;
int16_t draw_nothing(AppContext*) { return 1; }
void count_refresh(AppContext*) { ++refreshes; }

// The one application record, as the program has it.
AppContext ctx;
}  // namespace

int main(int argc, char** argv)
{
    const int scale = argc > 1 ? atoi(argv[1]) : 32767;
    char dir[] = "/tmp/rovan-playback-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        perror("playback_bench: mkdtemp");
        return 1;
    }
    const std::string log = std::string(dir) + "/day.log";
    if (std::string error = write_day_log(log); !error.empty()) {
        fprintf(stderr, "playback_bench: %s\n", error.c_str());
        return 1;
    }

    gfx_init(1);
    View view = {};
    view.draw = draw_nothing;
    view.refresh = count_refresh;
    ctx.views = ctx.currentView = &view;
    ctx.line.write = ctx.line.buffer;
    ctx.line.end = ctx.line.buffer + sizeof ctx.line.buffer;
    ctx.skyComplete = &ctx.skyTables[0];
    ctx.skyAssembly = &ctx.skyTables[1];
    ctx.settings.logFile = log;
    ctx.settings.timeScale = static_cast<int16_t>(scale);

    // Tracking > Enable Log Playback, then Start; the end of the file stops it.
    playback_toggle(&ctx);
    if (!ctx.logs.playback) {
        fprintf(stderr, "playback_bench: can't play %s\n", log.c_str());
        return 1;
    }
    const auto start = Clock::now();
    tracking_toggle(&ctx);
    while (ctx.running) intake_step(&ctx);
    const double played = std::chrono::duration<double>(Clock::now() - start).count();

    unlink(log.c_str());
    rmdir(dir);
    const double ideal = static_cast<double>(LOG_SECONDS - 1) / scale;
    printf("log: %d fixes one second apart (%d s span), TimeScale %d\n", LOG_SECONDS, LOG_SECONDS - 1, scale);
    printf("played in:        %8.3f s\n", played);
    printf("ideal (span/%d): %8.3f s\n", scale, ideal);
    printf("ratio played/ideal: %.2f\n", played / ideal);
    const GpsFix& fix = ctx.fix;
    const bool whole = refreshes == LOG_SECONDS && fix.hour == 23 && fix.minute == 59 && fix.second == 59;
    printf("lines played: %ld of %d, last fix %02d:%02d:%02d: %s\n", refreshes, LOG_SECONDS, fix.hour, fix.minute,
           fix.second, whole ? "every line" : "LINES MISSING");
    return whole ? 0 : 1;
}
