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
#include "receiver/sentence_table.h"
#include "receiver/init_file.h"
#include "receiver/intake.h"
#include "receiver/log_file.h"
#include "receiver/source_queues.h"
#include "shell/alarms.h"
#include "shell/readouts.h"
#include "shell/receiver_finder.h"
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

SerialLine tracking_line(const AppContext* ctx)
{
    SerialLine line = serial_line_from_control(ctx->settings.serialControl);
    if (ctx->receiver.baudFound) line.baud = ctx->receiver.baudFound;
    return line;
}

int chosen_port(const AppContext* ctx) { return ctx->settings.serialInterface == 0 ? 0 : 1; }

// A device that is not there at all, as against one that refuses us.
bool device_missing(const std::string& reason)
{
    for (int error : {ENOENT, ENODEV, ENXIO})
        if (reason == strerror(error)) return true;
    return false;
}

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
    link.sentenceSeen = false;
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

void end_look(AppContext* ctx)
{
    finder_end(ctx->receiver.finder);
    ctx->receiver.finder = nullptr;
}

// The look's receiver, for this run: the port's device stays in the
// settings until the Comm dialog's Ok keeps the one found.
void use_found(AppContext* ctx, const FinderOutcome& found)
{
    ReceiverLink& link = ctx->receiver;
    end_look(ctx);
    if (link.queues) queues_close(link.queues);
    const int port = chosen_port(ctx);
    const bool otherDevice = found.device != tracking_device(ctx, port);
    if (otherDevice) {
        link.deviceOverride = found.device;
        link.overridePort = port;
        link.deviceFound = true;
    }
    const int setBaud = serial_line_from_control(ctx->settings.serialControl).baud;
    link.baudFound = found.baud && found.baud != setBaud ? found.baud : 0;
    link.device = found.device;
    opened(ctx, found.queues);
    link.sentenceSeen = true;
    status_say(ctx, receiver_found_text(found.device, link.baudFound, otherDevice));
}

// Several receivers send: the user picks one, or Cancel stops tracking.
void choose_found(AppContext* ctx, const FinderOutcome& outcome)
{
    const int chosen = receiver_choice_dialog(outcome.found);
    if (chosen < 0) {
        tracking_toggle(ctx);
        return;
    }
    use_found(ctx, finder_take(ctx->receiver.finder, static_cast<size_t>(chosen)));
}

// Begins this Start's look. A device that sent something, none of it a
// sentence, is at the wrong speed: the look steps it through the others. A
// silent one is still tracked while the look tries the other devices.
void begin_look(AppContext* ctx, bool chosenThere)
{
    ReceiverLink& link = ctx->receiver;
    link.finderRan = true;
    link.hintShown = true;
    SourceQueues* hunted = nullptr;
    if (link.queues && queues_source_heard(link.queues)) {
        hunted = link.queues;
        link.queues = nullptr;
    }
    link.finder = finder_begin(link.places, chosenThere ? link.device : "", hunted, tracking_line(ctx), host_ticks());
    status_say(ctx, receiver_looking_text(link.device, chosenThere, hunted != nullptr, tracking_line(ctx).baud));
}

void tend_look(AppContext* ctx)
{
    ReceiverLink& link = ctx->receiver;
    const FinderOutcome outcome = finder_step(link.finder, host_ticks());
    switch (outcome.kind) {
    case FinderOutcome::Looking: return;
    case FinderOutcome::Use: use_found(ctx, outcome); return;
    case FinderOutcome::Choose: choose_found(ctx, outcome); return;
    case FinderOutcome::Waiting:
        // The port's device, still tracked, may be a receiver that says nothing yet.
        if (link.queues)
            status_say(ctx, no_data_hint_text(link.device, true, gpsd_answers_here()));
        else
            status_say(ctx, receiver_none_found_text());
        return;
    }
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
        link.device = tracking_device(ctx, chosen_port(ctx));
        link.finderRan = false;
        if (SourceQueues* port = queues_open(link.device.c_str(), tracking_line(ctx), &reason)) {
            opened(ctx, port);
        } else if (source_kind_is_network(source_kind_of(link.device))) {
            // A server that is not up yet may come: tracking waits for it.
            lost(ctx, reason, false);
        } else if (device_missing(reason)) {
            // No receiver where the port says (a first run, a dongle on
            // another port): look for one instead.
            view_redraw(ctx);
            begin_look(ctx, false);
            ctx->fix.acceptedLatitude = 0.0f;
            ctx->fix.acceptedLongitude = 0.0f;
            return true;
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
    end_look(ctx);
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
    rx.ais = &ctx->ais;
    const Settings& s = ctx->settings;
    rx.options.speedFactor = speed_unit(s.speedUnit).factor;
    rx.options.requireChecksums = s.flags & FLAG_REQUIRE_CHECKSUMS;
    rx.options.useLastLocation = s.flags & FLAG_USE_LAST_LOCATION;
    rx.options.lastLatitude = s.lastLatitude;
    rx.options.lastLongitude = s.lastLongitude;
    rx.options.logInterval = s.logInterval;
    return rx;
}

namespace {

// A decoded AIS message: its vessel in the table, and on standard output when asked.
void ais_message_taken(AppContext* ctx, const AisMessage& m)
{
    const uint32_t now = static_cast<uint32_t>(host_monotonic_ms());
    ais_targets_expire(&ctx->aisTargets, now);
    ais_targets_take(&ctx->aisTargets, m, now);
    if (ctx->printAis) {
        fputs(ais_json(m).c_str(), stdout);
        fputc('\n', stdout);
        fflush(stdout);
    }
}

}  // namespace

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
    if (result.sentenceKnown && !ctx->receiver.sentenceSeen) {
        // Data flows: a look that was under way beside a silent device ends.
        ctx->receiver.sentenceSeen = true;
        if (ctx->receiver.finder) {
            end_look(ctx);
            status_give_back(ctx);
        }
    }
    if (result.aisDecoded) {
        ais_message_taken(ctx, result.ais);
        watch_collision(ctx, true);
    }
    watch_after_intake(ctx, result);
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
    watch_tracking(ctx, ctx->running);
    fkey_bar_update(ctx);
}

void tracking_tend(AppContext* ctx)
{
    ReceiverLink& link = ctx->receiver;
    if (!ctx->running) return;
    if (link.finder) {
        tend_look(ctx);
        if (!link.queues || !ctx->running) return;
    }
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
    const bool waited = host_ticks() - link.openedTicks >= NO_DATA_TICKS;
    const bool serial = queues_source(link.queues).kind == SourceKind::Serial;
    // A serial device that has given no sentence: a wrong speed, or no
    // receiver there. Never while sentences come, once a Start.
    if (serial && waited && !link.sentenceSeen && !link.finderRan) {
        begin_look(ctx, true);
        return;
    }
    if (queues_source_heard(link.queues)) {
        if (!link.finder) status_give_back(ctx);
        return;
    }
    if (!link.hintShown && waited) {
        link.hintShown = true;
        const SourceKind kind = queues_source(link.queues).kind;
        const bool gpsdHere = kind == SourceKind::Serial && gpsd_answers_here();
        status_say(ctx, no_data_hint_text(link.device, kind == SourceKind::Serial, gpsdHere));
    }
}

int tracking_wait_descriptor(const AppContext* ctx)
{
    if (ctx->receiver.queues) return queues_fd(ctx->receiver.queues);
    return ctx->receiver.finder ? finder_wait_fd(ctx->receiver.finder) : -1;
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
    if (reason != strerror(EACCES)) return text;
    const SerialDeviceAccess access = serial_device_access(device);
    if (!access.known) return text;
    // Joining a group helps only when the group may use the device.
    if (access.groupMayUse && access.group != "root")
        return text + "|Only members of group " + access.group + " may use it: run|sudo adduser $USER " + access.group +
               " and log in again";
    char mode[8];
    snprintf(mode, sizeof mode, "%04o", access.mode & 07777);
    return text + "|It belongs to " + access.owner + ":" + access.group + " with mode " + mode +
           ":|no group of users may open it";
}

std::string receiver_looking_text(const std::string& device, bool there, bool wrongSpeed, int baud)
{
    const auto fitted = [&](const std::string& head, const std::string& tail) {
        return head + ui_shortened_middle(device, STATUS_WIDTH - head.size() - tail.size()) + tail;
    };
    if (!there) return fitted("", " is not there: looking for a receiver");
    if (wrongSpeed) return fitted("No sentence from ", " at " + std::to_string(baud) + " baud: trying other speeds");
    return fitted("No data from ", ": looking for other receivers");
}

std::string receiver_found_text(const std::string& device, int baud, bool otherDevice)
{
    const std::string speed = baud ? " at " + std::to_string(baud) + " baud" : "";
    const std::string keep = "; Ok in Settings > Comm keeps it";
    const std::string head = otherDevice ? "Found " : "Speed found: ";
    const size_t room = STATUS_WIDTH - head.size() - speed.size() - keep.size();
    return head + ui_shortened_middle(device, room) + speed + keep;
}

std::string receiver_none_found_text() { return "No receiver found: plug one in, or set its device in Settings > Comm"; }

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
