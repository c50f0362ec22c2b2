#include "shell/tracking.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "nav/coordinates.h"
#include "platform/files/cfg_store.h"
#include "platform/host/host.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "platform/ui/ui.h"
#include "receiver/init_file.h"
#include "receiver/intake.h"
#include "receiver/log_file.h"
#include "receiver/source_queues.h"
#include "shell/readouts.h"
#include "shell/record/app_context.h"
#include "shell/title_bar.h"
#include "shell/views.h"

namespace {

constexpr uint32_t TICKS_PER_SECOND_TIMES_10 = 182;
constexpr uint32_t seconds_in_ticks(uint32_t seconds) { return seconds * TICKS_PER_SECOND_TIMES_10 / 10; }
// A lost source is tried again this often: often enough to come back soon,
// seldom enough that an absent server costs nothing.
constexpr uint32_t REOPEN_TICKS = seconds_in_ticks(2);
// A receiver sends at least once a second; this much silence is a fault.
constexpr uint32_t NO_DATA_TICKS = seconds_in_ticks(5);
constexpr size_t STATUS_WIDTH = 80;

SerialLine tracking_line(const AppContext* ctx) { return serial_line_from_control(ctx->settings.serialControl); }

// The receiver's own line on the status line; the map's cursor readout
// keeps the line while it holds it.
void status_say(AppContext* ctx, const std::string& text)
{
    if (!ctx->fixSummaryOn) return;
    gfx_rule_set(RULE_TEXT);
    status_line_clear(ctx);
    status_line_draw(ctx, text.substr(0, STATUS_WIDTH).c_str());
    ctx->receiver.statusShown = true;
}

// Once bytes come again the status line is the fix summary's.
void status_give_back(AppContext* ctx)
{
    if (!ctx->receiver.statusShown) return;
    ctx->receiver.statusShown = false;
    if (!ctx->fixSummaryOn) return;
    gfx_rule_set(RULE_TEXT);
    status_line_clear(ctx);
    status_line_draw(ctx, fix_summary_text(ctx).c_str());
}

void opened(AppContext* ctx, SourceQueues* port)
{
    ReceiverLink& link = ctx->receiver;
    link.queues = port;
    link.lost = false;
    link.openedTicks = host_ticks();
    link.hintShown = false;
    Reception rx = tracking_reception(ctx);
    send_init_file(&rx, ctx->settings.initFile);
}

void lost(AppContext* ctx, const std::string& reason, bool report)
{
    ReceiverLink& link = ctx->receiver;
    if (link.queues) queues_close(link.queues);
    link.queues = nullptr;
    link.lost = true;
    // The part of a sentence that came before the loss can never be
    // completed: the source opened again starts a line of its own.
    ctx->line.write = ctx->line.buffer;
    ctx->line.overflow = false;
    link.reopenTicks = host_ticks() + REOPEN_TICKS;
    if (report) status_say(ctx, receiver_lost_text(link.device, reason));
}

// A lost source is opened again while tracking stays on. A serial device
// that is still away (unplugged) was reported once; a network source says
// why each time, since its reason may change.
void try_reopen(AppContext* ctx)
{
    ReceiverLink& link = ctx->receiver;
    std::string reason;
    if (SourceQueues* port = queues_open(link.device.c_str(), tracking_line(ctx), &reason)) {
        // The message stays until bytes come: a network source may yet refuse.
        opened(ctx, port);
        return;
    }
    lost(ctx, reason, source_kind_is_network(source_kind_of(link.device)));
}

bool start(AppContext* ctx)
{
    ReceiverLink& link = ctx->receiver;
    std::string reason;
    if (ctx->logs.playback) {
        ReceiverSource playback;
        source_open_playback(&ctx->logs.playback, &playback);
        link.device.clear();
        link.queues = queues_open_source(playback);
        link.lost = false;
    } else {
        link.device = tracking_device(ctx, ctx->settings.serialInterface == 0 ? 0 : 1);
        if (SourceQueues* port = queues_open(link.device.c_str(), tracking_line(ctx), &reason)) {
            opened(ctx, port);
        } else if (source_kind_is_network(source_kind_of(link.device))) {
            // A server that is not up yet may come: tracking waits for it.
            lost(ctx, reason, false);
        } else {
            msg_box("Error", serial_open_failure_text(link.device, reason).c_str(), "Ok");
            return false;
        }
    }
    view_redraw(ctx);
    if (link.lost) status_say(ctx, receiver_lost_text(link.device, reason));
    ctx->fix.acceptedLatitude = 0.0f;
    ctx->fix.acceptedLongitude = 0.0f;
    return true;
}

void stop(AppContext* ctx)
{
    ReceiverLink& link = ctx->receiver;
    if (link.queues) {
        if (!queues_live(link.queues)) playback_hand_back(&ctx->logs, queues_received_count(link.queues));
        queues_close(link.queues);
        link.queues = nullptr;
    }
    link.lost = false;
    const GpsFix& fix = ctx->fix;
    if (fix.hour || fix.minute || fix.second) {
        ctx->settings.lastLatitude = fix.latitude;
        ctx->settings.lastLongitude = fix.longitude;
    }
    ctx->mapMarkerDrawn = 0;
    ctx->decoded.skySetComplete = 0;
    ctx->decoded.astralSeen = 0;
    ctx->decoded.rmcDated = 0;
    // The next source may be another receiver: whether it sends a variation is its own.
    ctx->decoded.variationSent = 0;
    ctx->computedVariation = ComputedVariation{};
}

void recording_shown(AppContext* ctx)
{
    fkey_bar_update(ctx);
    title_bar_update(ctx, 1);
}
}  // namespace

Reception tracking_reception(AppContext* ctx)
{
    Reception rx;
    rx.queues = ctx->receiver.queues;
    rx.line = &ctx->line;
    rx.logs = &ctx->logs;
    rx.fix = &ctx->fix;
    rx.sky = &ctx->sky;
    rx.decoded = &ctx->decoded;
    rx.notes = &ctx->receiverNotes;
    rx.computed = &ctx->computedVariation;
    const Settings& s = ctx->settings;
    rx.options.speedFactor = speed_unit(s.speedUnit).factor;
    rx.options.requireChecksums = s.flags & FLAG_REQUIRE_CHECKSUMS;
    rx.options.useLastLocation = s.flags & FLAG_USE_LAST_LOCATION;
    rx.options.lastLatitude = s.lastLatitude;
    rx.options.lastLongitude = s.lastLongitude;
    rx.options.logInterval = s.logInterval;
    return rx;
}

void tracking_intake(AppContext* ctx)
{
    Reception rx = tracking_reception(ctx);
    const IntakeResult result = intake_step(&rx);
    if (result.playbackEnded) playback_switch(ctx);
    if (result.sourceEnded) {
        tracking_toggle(ctx);
        return;
    }
    if (result.recordingEnded) {
        const std::string text = "Can't write log file|" + ctx->settings.logFile + ": " + result.recordingError;
        recording_shown(ctx);
        msg_box("Error", text.c_str(), "Ok");
    }
    if (result.lineHandled) display_update(ctx);
}

void recording_switch(AppContext* ctx)
{
    recording_toggle(&ctx->logs, ctx->settings.logFile);
    recording_shown(ctx);
}

void playback_switch(AppContext* ctx)
{
    if (playback_toggle(&ctx->logs, ctx->settings.logFile) == LogChange::Unchanged) return;
    title_bar_update(ctx, 1);
}

FILE* tracking_raw_log_open(const AppContext* ctx, const std::string& path, const std::string& keysFile,
                            std::string* error)
{
    const Settings& s = ctx->settings;
    const std::vector<ProgramFile> programReads = {
        {"the settings file", cfg_first_section(&ctx->configStore)},
        {"the master waypoint file", s.masterWaypointsFile},
        {"the user waypoint file", s.userWaypointsFile},
        {"the waypoint list file", s.waypointListFile},
        {"the map", s.mapFile},
        {"the log file", s.logFile},
        {"the init file", s.initFile},
        {"the cursor file", s.cursorFile},
        {"the key script", keysFile},
    };
    return raw_log_open(path, programReads, s.mapFile, error);
}

void tracking_toggle(AppContext* ctx)
{
    ctx->running = !ctx->running;
    if (ctx->running) {
        if (!start(ctx)) ctx->running = 0;
    } else {
        stop(ctx);
    }
    fkey_bar_update(ctx);
}

void tracking_tend(AppContext* ctx)
{
    ReceiverLink& link = ctx->receiver;
    if (!ctx->running) return;
    if (!link.queues) {
        if (link.lost && static_cast<int32_t>(host_ticks() - link.reopenTicks) >= 0) try_reopen(ctx);
        return;
    }
    if (!queues_live(link.queues)) return;
    std::string reason;
    if (queues_source_gone(link.queues, &reason)) {
        // Whole lines that came before the loss are still queued; the intake
        // takes them first. A part line can never be completed.
        if (!queues_line_waiting(link.queues, INTAKE_TERMINATORS)) lost(ctx, reason, true);
        return;
    }
    if (queues_source_heard(link.queues)) {
        status_give_back(ctx);
        return;
    }
    if (!link.hintShown && host_ticks() - link.openedTicks >= NO_DATA_TICKS) {
        link.hintShown = true;
        const SourceKind kind = queues_source(link.queues).kind;
        const bool gpsdHere = kind == SourceKind::Serial && gpsd_answers_here();
        status_say(ctx, no_data_hint_text(link.device, kind == SourceKind::Serial, gpsdHere));
    }
}

int tracking_wait_descriptor(const AppContext* ctx)
{
    return ctx->receiver.queues ? queues_fd(ctx->receiver.queues) : -1;
}

std::string tracking_device(const AppContext* ctx, int port)
{
    const ReceiverLink& link = ctx->receiver;
    if (link.overridePort == port && !link.deviceOverride.empty()) return link.deviceOverride;
    return port == 0 ? ctx->settings.com1Device : ctx->settings.com2Device;
}

std::string serial_open_failure_text(const std::string& device, const std::string& reason)
{
    std::string text = "Can't open serial port|" + device + ": " + reason;
    if (reason == strerror(EACCES)) {
        const std::string group = serial_device_group(device);
        text += "|Only members of group " + (group.empty() ? std::string("dialout") : group) +
                " may use it: run|sudo adduser $USER " + (group.empty() ? std::string("dialout") : group) +
                " and log in again";
    }
    return text;
}

std::string no_data_hint_text(const std::string& device, bool serial, bool gpsdAnswersHere)
{
    if (!serial) return "No data from " + device + ": nothing has sent NMEA yet";
    if (gpsdAnswersHere) return "No data from " + device + ": gpsd runs here and may hold it; use device gpsd";
    return "No data from " + device + ": check the speed in Settings > Comm, or use gpsd";
}

std::string receiver_lost_text(const std::string& device, const std::string& reason)
{
    if (source_kind_is_network(source_kind_of(device))) return device + ": " + reason + "; retrying";
    return device + ": " + reason + "; reopening it when it comes back";
}
