// Start-up, the main loop, key dispatch and the orderly end.
#include "shell/ais_targets_dialog.h"
#include "shell/app.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "platform/files/program_path.h"
#include "platform/host/host.h"
#include "platform/host/keys.h"
#include "platform/host/memory.h"
#include "platform/host/pointer.h"
#include "platform/screen/levels.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "platform/ui/ui.h"
#include "receiver/intake.h"
#include "receiver/log_file.h"
#include "receiver/source_queues.h"
#include "rovan_version.h"
#include "shell/alarms.h"
#include "shell/config.h"
#include "shell/fatal.h"
#include "shell/main_menu.h"
#include "shell/options.h"
#include "shell/pointer_input.h"
#include "shell/record/app_context.h"
#include "shell/screen_colours.h"
#include "shell/script_events.h"
#include "shell/title_bar.h"
#include "shell/track_recording.h"
#include "shell/tracking.h"
#include "shell/views.h"
#include "views/waypoint_dialogs.h"

namespace {
// A key script's wait-until: was not reached in its time.
constexpr int EXIT_SCRIPT_TIMEOUT = 3;
// The one application record; it lives for the whole run. The host's quit
// hook is a plain function with no data of its own, so it reaches the record
// here; every other part is handed a pointer to it.
AppContext context;

void quit_from_host() { shutdown(&context, 1); }

// ---- Shell keys -------------------------------------------------------------

void key_menu(AppContext* ctx, int) { menu_main(ctx); }
void key_save_waypoint(AppContext* ctx, int) { waypoint_save_dialog(ctx, &ctx->fix); }
void key_start_stop(AppContext* ctx, int) { tracking_toggle(ctx); }
void key_more(AppContext* ctx, int)
{
    if (ctx->fkeyMore) fkey_page_next(ctx);
}
void key_view(AppContext* ctx, int key) { fkey_select_view(ctx, key); }
void key_cycle(AppContext* ctx, int) { view_cycle_next(ctx); }
void key_ais_targets(AppContext* ctx, int) { ais_targets_dialog(ctx); }

struct ShellKey {
    int first, last;   // key code range, inclusive
    void (*action)(AppContext*, int key);
};
// First match wins; a key whose character byte is a blank is Space.
// F12 opens the menu too: GNOME takes Alt+F10 (maximise) before the program
// sees it and many laptops have no Menu key, while no default binding of
// GNOME, KDE Plasma or Xfce uses a plain F12.
const ShellKey SHELL_KEYS[] = {
    {KEY_MENU, KEY_MENU, key_menu},
    {KEY_F12, KEY_F12, key_menu},
    {KEY_F8, KEY_F8, key_save_waypoint},
    {KEY_F9, KEY_F9, key_start_stop},
    {KEY_F10, KEY_F10, key_more},
    {KEY_ALT_F10, KEY_ALT_F10, key_menu},
    {KEY_F1, KEY_F8 - 1, key_view},
};

void dispatch_key(AppContext* ctx, int key)
{
    if (view_key(ctx, key)) return;
    for (const ShellKey& binding : SHELL_KEYS) {
        if (key >= binding.first && key <= binding.last) {
            binding.action(ctx, key);
            return;
        }
    }
    if (key_char(key) == ' ') key_cycle(ctx, key);
    else if (key_char(key) == 'a') key_ais_targets(ctx, key);
}

// The most lines one pass of the loop decodes: a whole queueful.
constexpr int INTAKE_LINES_A_PASS = 64;

// How long the loop may sleep while tracking when nothing is waiting. A
// receiver that is heard wakes the loop with its own sentences, and then
// only the title's clock (which shows minutes) needs a wake-up of its own:
// a 1 Hz receiver wakes the loop once a second, not twice. A view that
// ticks (the Time view's clock), a source not heard yet (its hint after a
// few seconds), one being reopened, and the alarms and the track while on
// are looked at every second.
int tracking_sleep_ms(AppContext* ctx)
{
    const SourceQueues* port = ctx->receiver.queues;
    const bool heard = port && queues_source_heard(port) && !queues_source_gone(port, nullptr);
    if (ctx->currentView->idle || !heard || watch_ticks(ctx)) return host_ms_to_next_second();
    return title_bar_ms_to_clock_change();
}

// One pass of the main loop.
void loop_pass(AppContext* ctx)
{
    host_check_signals();
    title_bar_update(ctx, 0);
    gfx_font(FONT_SMALL);
    gfx_color(COLOR_BLACK);
    gfx_rule_set(RULE_TEXT);
    View* view = ctx->currentView;
    if (view->idle) view->idle(ctx);

    // The loop sleeps instead of spinning: with nothing waiting it blocks
    // until a key, a receiver byte or the clock's next change. Playback reads
    // on without waiting: its pacing sleeps by itself.
    if (ctx->running) tracking_tend(ctx);
    watch_tend(ctx);
    bool haveKey = key_ready();
    if (!haveKey) {
        SourceQueues* port = ctx->receiver.queues;
        const bool playingBack = port && !queues_live(port);
        if (!ctx->running) host_wait(-1, host_ms_to_next_second());
        else if (!playingBack && !(port && queues_line_waiting(port, INTAKE_TERMINATORS)))
            host_wait(tracking_wait_descriptor(ctx), tracking_sleep_ms(ctx));
        haveKey = key_ready();
    }
    if (haveKey) {
        const InputEvent input = input_read_unwatched();
        // A key or a click while an alarm sounds acknowledges it, nothing more.
        if (watch_acknowledge(ctx)) return;
        const int key = input.isPointer ? pointer_input(ctx, input.pointer) : input.key;
        if (key) dispatch_key(ctx, key);
    }
    if (!ctx->running) return;
    tracking_intake(ctx);
    // A live source's lines already queued are decoded in the same pass (a
    // queueful is some thirty lines, a millisecond at most), so a fast
    // receiver costs a pass of the loop a read, not one a line. Playback
    // stays at a line a pass: its pacing sleeps between fixes, and keys are
    // answered between them.
    for (int i = 1; i < INTAKE_LINES_A_PASS && ctx->running; ++i) {
        SourceQueues* port = ctx->receiver.queues;
        if (!port || !queues_live(port) || !queues_line_waiting(port, INTAKE_TERMINATORS)) break;
        tracking_intake(ctx);
    }
}

void start_up(AppContext* ctx, int argc, char** argv)
{
    Options options;
    std::string error;
    if (!options_parse(argc, argv, &options, &error)) {
        fprintf(stderr, "rovan: %s\n%s", error.c_str(), options_usage());
        exit(2);
    }
    if (options.help) {
        fputs(options_usage(), stdout);
        exit(0);
    }
    if (options.version) {
        printf("rovan %s\n", ROVAN_VERSION);
        exit(0);
    }
    if (!options.clock.empty() && !host_clock_start_at(options.clock)) {
        fprintf(stderr, "rovan: --clock needs a local time YYYY-MM-DDTHH:MM:SS, not %s\n", options.clock.c_str());
        exit(2);
    }
    mem_install_hook();

    fatal_handlers_install(ctx);
    // The record is a static: it starts zeroed, with the settings' defaults.
    // The settings come first: the window opens where it was last time.
    ctx->printSummary = options.printSummary;
    ctx->printAis = options.printAis;
    config_load(program_path(argv[0]), options.configFile, ctx);
    // Before any window opens or anything is written: a file named by
    // mistake is kept as it was.
    if (!options.rawLog.empty()) {
        ctx->logs.rawName = options.rawLog;
        ctx->logs.raw = tracking_raw_log_open(ctx, options.rawLog, options.keysFile, &error);
        if (!ctx->logs.raw) {
            fprintf(stderr, "rovan: %s: %s\n", options.rawLog.c_str(), error.c_str());
            fatal_exit("Can't open output log", 1);
        }
    }
    ctx->receiver.places = finder_places_from_environment();
    // For this run only: the settings keep their own device.
    if (!options.device.empty()) {
        ctx->receiver.deviceOverride = options.device;
        ctx->receiver.overridePort = ctx->settings.serialInterface == 0 ? 0 : 1;
    }
    HostOptions host;
    host.headless = options.headless;
    host.keysFile = options.keysFile;
    host.scale = options.scale ? options.scale : ctx->settings.windowScale;
    host.scaleGiven = options.scale != 0;
    host.placed = ctx->settings.windowPlaced;
    host.x = ctx->settings.windowX;
    host.y = ctx->settings.windowY;
    if (!gfx_init(1)) fatal_exit("Init failed - CGAGRAPH not loaded?", 1);
    screen_colours_apply(ctx->settings);
    gfx_screenshots_in_levels(options.screenshotColours);
    if (!host_start(host, &error)) fatal_exit(error.c_str(), 1);
    host_set_quit_hook(quit_from_host);
    host_set_script_events(script_event_reached, ctx);
    // The file picker changes the current folder while it browses: a
    // relative name is the starting folder's.
    std::error_code ignored;
    if (!options.screenshot.empty())
        ctx->shell.finalScreenshot = std::filesystem::absolute(options.screenshot, ignored).string();

    screen_metrics_take(ctx);
    ctx->line.write = ctx->line.buffer;
    ctx->line.end = ctx->line.buffer + sizeof ctx->line.buffer;
    ctx->fixSummaryOn = 1;
    ctx->waypointsChanged = 1;
    ctx->proximityArmed = 1;

    register_all_views(ctx);
    view_select(ctx, 0);
    ctx->watch.runOn = options.alarmsOn;
    ctx->watch.runLimits = options.alarmLimits;
    ctx->watch.anchorAtFirstFix = options.anchorAtFirstFix;
    watch_install(ctx);
    if (!options.track.empty() && !track_start(ctx, options.track, &error)) {
        shutdown(ctx, 0);
        fprintf(stderr, "rovan: can't record GPX track %s: %s\n", options.track.c_str(), error.c_str());
        exit(1);
    }
    ctx->shell.startedUp = true;
}
}  // namespace

void shutdown(AppContext* ctx, int exitAfter)
{
    // A signal during the orderly end must not start it again.
    if (ctx->shell.shuttingDown) {
        if (exitAfter) exit(0);
        return;
    }
    ctx->shell.shuttingDown = true;
    // A key script's wait-until: that ran out of time fails the run.
    const int status = host_script_failed() ? EXIT_SCRIPT_TIMEOUT : 0;
    if (ctx->running) tracking_toggle(ctx);
    if (ctx->logs.record) recording_switch(ctx);
    track_stop(ctx);
    if (ctx->logs.raw) fflush(ctx->logs.raw);
    std::string saveError;
    // A fault during start-up must not write a half-read configuration back.
    bool saved = !ctx->shell.startedUp || config_save(ctx, &saveError);
    // A window user never sees standard error: the user's own end shows the
    // failure first. A closed window or a used-up key script closes the box
    // instead of ending again; a signal's end does not wait for a key.
    if (!saved && exitAfter) {
        host_set_quit_hook(nullptr);
        std::string text = "Can't save settings|" + saveError;
        msg_box("Error", text.c_str(), "Ok");
    }
    if (!ctx->shell.finalScreenshot.empty()) {
        std::string error;
        if (!gfx_write_png(ctx->shell.finalScreenshot, &error))
            fprintf(stderr, "rovan: can't write screenshot %s: %s\n", ctx->shell.finalScreenshot.c_str(),
                    error.c_str());
    }
    gfx_shutdown(1);
    host_stop();
    if (!saved) fprintf(stderr, "rovan: can't save settings to %s\n", saveError.c_str());
    fflush(stdout);
    if (exitAfter) exit(status);
}

int app_main(int argc, char** argv)
{
    start_up(&context, argc, argv);
    for (;;) loop_pass(&context);
}
