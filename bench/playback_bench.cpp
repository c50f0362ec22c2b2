// Playback at the highest time scale: a generated 24-hour log of one fix a
// second, played at TimeScale 32767 through the real playback path (the
// intake reading the log file, the decoders, the display update and its
// pacing) on the Location view and on the Map view, beside the ideal time:
// the log's span divided by the scale. It checks that every line of the
// log reached the checksum and that the last fix is the log's last.
//
//   playback_bench [TIMESCALE]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "../tests/map/pcx_fixture.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "receiver/intake.h"
#include "receiver/log_file.h"
#include "shell/record/app_context.h"
#include "shell/tracking.h"
#include "shell/views.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr int LOG_SECONDS = 24 * 3600;

// As recording writes them: the sentence without its checksum.
std::string write_day_log(const std::string& path)
{
    FILE* out = fopen(path.c_str(), "w");
    if (!out) return "can't create " + path;
    for (int t = 0; t < LOG_SECONDS; ++t)
        fprintf(out, "$GPRMC,%02d%02d%02d,A,4525.000,N,12230.000,W,022.4,084.4,230394,003.1,W\n", t / 3600,
                t / 60 % 60, t % 60);
    return fclose(out) == 0 ? "" : "can't write " + path;
}

// The one application record, as the program has it.
AppContext ctx;

// Plays the log on the view of that title; the seconds it took, or -1.
double play_on(const char* title, const std::string& log, int scale)
{
    for (int n = 0;; ++n) {
        if (!view_select(&ctx, n)) {
            fprintf(stderr, "playback_bench: no %s view\n", title);
            return -1;
        }
        if (strcmp(ctx.currentView->title, title) == 0) break;
    }
    ctx.settings.logFile = log;
    ctx.settings.timeScale = static_cast<int16_t>(scale);
    ctx.fix = GpsFix{};
    ctx.line.handled = 0;
    // Tracking > Enable Log Playback, then Start; the end of the file stops it.
    playback_switch(&ctx);
    if (!ctx.logs.playback) {
        fprintf(stderr, "playback_bench: can't play %s\n", log.c_str());
        return -1;
    }
    const auto start = Clock::now();
    tracking_toggle(&ctx);
    while (ctx.running) tracking_intake(&ctx);
    const double played = std::chrono::duration<double>(Clock::now() - start).count();
    const GpsFix& fix = ctx.fix;
    const bool whole = ctx.line.handled == LOG_SECONDS && fix.hour == 23 && fix.minute == 59 && fix.second == 59;
    printf("%-9s played in %8.3f s, %ld of %d lines reached the checksum, last fix %02d:%02d:%02d: %s\n", title,
           played, ctx.line.handled, LOG_SECONDS, fix.hour, fix.minute, fix.second,
           whole ? "every line" : "LINES MISSING");
    return whole ? played : -1;
}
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

    // A calibrated map around the log's position, for the Map view to show.
    const std::string map = std::string(dir) + "/area.pcx";
    if (!write_area_map(map)) {
        fprintf(stderr, "playback_bench: can't write %s\n", map.c_str());
        return 1;
    }
    ctx.settings.mapFile = map;
    if (!gfx_init(1)) return 1;
    screen_metrics_take(&ctx);
    ctx.line.write = ctx.line.buffer;
    ctx.line.end = ctx.line.buffer + sizeof ctx.line.buffer;
    ctx.fixSummaryOn = 1;
    ctx.proximityArmed = 1;
    register_all_views(&ctx);

    const double ideal = static_cast<double>(LOG_SECONDS - 1) / scale;
    printf("log: %d fixes one second apart (%d s span), TimeScale %d, ideal (span/scale) %.3f s\n", LOG_SECONDS,
           LOG_SECONDS - 1, scale, ideal);
    const double location = play_on("Location", log, scale);
    const double onMap = play_on("Map", log, scale);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    if (location < 0 || onMap < 0) return 1;
    printf("ratio played/ideal: Location %.2f, Map %.2f (goal: Location under 5 s, Map under 10 s)\n",
           location / ideal, onMap / ideal);
    return 0;
}
