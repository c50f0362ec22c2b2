// Replay: logs that the simulator records, as a user makes them with
// `rovan-sim --log`, played through the real playback path (the intake
// reading the log file, the decoders, the display update and its pacing)
// on the Location view and on a calibrated Map view that follows the route,
// beside the ideal time: the log's span divided by the time scale.
//
//   the day:  24 hours of the default receiver, RMC, VTG and GGA each second
//   10 Hz:    `--rate 10 --gnss`, ten fixes a second with $GN talkers
//   one RMC:  the day's RMC lines alone, as from a receiver sending only RMC
//
// Each log is played at TIMESCALE (default 32767, the highest), the 10 Hz
// log at 3600 too. Every run checks that each line of the log reached the
// checksum and that the last fix is the log's last. The runs go round the
// logs and views in turn, RUNS times (default 5); each row gives the median
// ratio and its range.
//
//   playback_bench [TIMESCALE [RUNS]]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../tests/map/pcx_fixture.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "receiver/intake.h"
#include "receiver/log_file.h"
#include "shell/record/app_context.h"
#include "shell/tracking.h"
#include "shell/views.h"
#include "sim/voyage.h"

namespace {
using Clock = std::chrono::steady_clock;

const char* const START = "2025-06-21T00:00:01";

// The speed at which the simulator's route (the demo's, tools/demo/list.way)
// takes just under a day: the day's log fills the day whatever the route's
// length. At the default 10 knots the 10 Hz log runs the route once.
std::string day_speed()
{
    Voyage voyage;
    std::string error;
    if (!voyage_load(ROVAN_BENCH_ROUTE, 1.0, &voyage, &error) || voyage.duration <= 0) return "";
    char text[32];
    snprintf(text, sizeof text, "%.4f", voyage.duration / 86000.0);
    return text;
}

struct Log {
    const char* name;
    std::string path;
    long lines = 0;
    int firstSecond = 0, lastSecond = 0;   // seconds of the day of the first and last fix
};

bool run_simulator(const std::vector<std::string>& args)
{
    std::vector<char*> argv{const_cast<char*>(ROVAN_BENCH_SIM)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execv(ROVAN_BENCH_SIM, argv.data());
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The seconds of the day of an RMC or GGA line, -1 for another.
int second_of(const std::string& line)
{
    if (line.size() < 13 || (line.compare(3, 3, "RMC") != 0 && line.compare(3, 3, "GGA") != 0)) return -1;
    const std::string t = line.substr(7, 6);
    return std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(2, 2)) * 60 + std::stoi(t.substr(4, 2));
}

// Counts the lines and finds the span; keepOnlyRmcTo, when set, writes the
// RMC lines alone to that file instead.
bool survey(Log* log, const std::string& keepOnlyRmcTo = "")
{
    std::ifstream in(log->path);
    std::ofstream out;
    if (!keepOnlyRmcTo.empty()) out.open(keepOnlyRmcTo);
    long lines = 0;
    int first = -1, last = -1;
    for (std::string line; std::getline(in, line);) {
        if (!keepOnlyRmcTo.empty()) {
            if (line.compare(3, 3, "RMC") != 0) continue;
            out << line << '\n';
        }
        ++lines;
        const int s = second_of(line);
        if (s < 0) continue;
        if (first < 0) first = s;
        last = s;
    }
    if (!keepOnlyRmcTo.empty()) {
        out.close();
        log->path = keepOnlyRmcTo;
    }
    log->lines = lines;
    log->firstSecond = first;
    log->lastSecond = last;
    return lines > 0 && first >= 0 && last > first;
}

// The one application record, as the program has it.
AppContext ctx;

// Plays the log on the view of that title; the seconds it took, or -1.
double play_on(const char* title, const Log& log, int scale)
{
    for (int n = 0;; ++n) {
        if (!view_select(&ctx, n)) {
            fprintf(stderr, "playback_bench: no %s view\n", title);
            return -1;
        }
        if (strcmp(ctx.currentView->title, title) == 0) break;
    }
    ctx.settings.logFile = log.path;
    ctx.settings.timeScale = static_cast<int16_t>(scale);
    ctx.fix = GpsFix{};
    ctx.line.handled = 0;
    // Tracking > Enable Log Playback, then Start; the end of the file stops it.
    playback_switch(&ctx);
    if (!ctx.logs.playback) {
        fprintf(stderr, "playback_bench: can't play %s\n", log.path.c_str());
        return -1;
    }
    const auto start = Clock::now();
    tracking_toggle(&ctx);
    while (ctx.running) tracking_intake(&ctx);
    const double played = std::chrono::duration<double>(Clock::now() - start).count();
    const GpsFix& fix = ctx.fix;
    const int last = fix.hour * 3600 + fix.minute * 60 + fix.second;
    if (ctx.line.handled != log.lines || last != log.lastSecond) {
        fprintf(stderr, "playback_bench: %s on %s: %ld of %ld lines reached the checksum, last fix %02d:%02d:%02d\n",
                log.name, title, ctx.line.handled, log.lines, fix.hour, fix.minute, fix.second);
        return -1;
    }
    return played;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
}  // namespace

int main(int argc, char** argv)
{
    const int scale = argc > 1 ? atoi(argv[1]) : 32767;
    const int runs = argc > 2 ? atoi(argv[2]) : 5;
    if (scale < 1 || scale > 32767 || runs < 1) {
        fprintf(stderr, "usage: playback_bench [TIMESCALE (1-32767) [RUNS]]\n");
        return 2;
    }
    char dir[] = "/tmp/rovan-playback-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        perror("playback_bench: mkdtemp");
        return 1;
    }
    const std::string folder = dir;
    auto fail = [&](const std::string& why) {
        fprintf(stderr, "playback_bench: %s\n", why.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return 1;
    };

    Log logs[] = {{"the day", folder + "/day.log"}, {"10 Hz", folder + "/gnss.log"}, {"one RMC", folder + "/day.log"}};
    const std::string daySpeed = day_speed();
    if (daySpeed.empty()) return fail(std::string("can't read the route ") + ROVAN_BENCH_ROUTE);
    if (!run_simulator({"--speed", daySpeed, "--start", START, "--log", logs[0].path, ROVAN_BENCH_ROUTE}) ||
        !run_simulator({"--rate", "10", "--gnss", "--start", START, "--log", logs[1].path, ROVAN_BENCH_ROUTE}))
        return fail(std::string("can't run ") + ROVAN_BENCH_SIM);
    if (!survey(&logs[0]) || !survey(&logs[1]) || !survey(&logs[2], folder + "/rmc.log"))
        return fail("a log the simulator wrote holds no span of fixes");

    // A calibrated map over the whole route, for the Map view to follow:
    // N 44 15, E 14 55 at the top-left; 20 columns and 30 rows a minute.
    const std::string map = folder + "/zadar.pcx";
    std::ofstream(map, std::ios::binary) << bytes_text(pcx_file(1600, 800, map_pattern));
    if (map_write_calibration(map, MapCalibration{2655.0f, -895.0f, -20.0f, -30.0f, 0}) != 1)
        return fail("can't write " + map);
    ctx.settings.mapFile = map;
    if (!gfx_init(1)) return 1;
    screen_metrics_take(&ctx);
    ctx.line.write = ctx.line.buffer;
    ctx.line.end = ctx.line.buffer + sizeof ctx.line.buffer;
    ctx.fixSummaryOn = 1;
    ctx.proximityArmed = 1;
    register_all_views(&ctx);

    // At the highest scale a second of the 10 Hz log lasts 31 microseconds
    // for its 30 lines: that row is bound by the work of each fix (the
    // decoders and the drawing). At an hour a second the pacing is what is
    // measured, with 30 lines a second of the log to keep in step.
    struct Row {
        const Log* log;
        int scale;
    } rows[] = {{&logs[0], scale}, {&logs[1], 3600}, {&logs[1], scale}, {&logs[2], scale}};
    const char* views[] = {"Location", "Map"};
    std::vector<double> seconds[std::size(rows)][2];
    for (int r = 0; r < runs; ++r)
        for (size_t row = 0; row < std::size(rows); ++row)
            for (int v = 0; v < 2; ++v) {
                const double took = play_on(views[v], *rows[row].log, rows[row].scale);
                if (took < 0) return fail("a line was lost");
                seconds[row][v].push_back(took);
            }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);

    printf("%d runs; every line of every log played, the last fix the log's last\n", runs);
    printf("%-8s %7s %7s %7s %8s  %-8s %8s %7s  %s\n", "log", "lines", "span s", "scale", "ideal s", "view",
           "median s", "ratio", "range");
    for (size_t row = 0; row < std::size(rows); ++row) {
        const Log& log = *rows[row].log;
        const int span = log.lastSecond - log.firstSecond;
        const double ideal = static_cast<double>(span) / rows[row].scale;
        for (int v = 0; v < 2; ++v) {
            const auto [low, high] = std::minmax_element(seconds[row][v].begin(), seconds[row][v].end());
            printf("%-8s %7ld %7d %7d %8.3f  %-8s %8.3f %6.2fx  %.2f-%.2fx\n", log.name, log.lines, span,
                   rows[row].scale, ideal, views[v], median(seconds[row][v]), median(seconds[row][v]) / ideal,
                   *low / ideal, *high / ideal);
        }
    }
    return 0;
}
