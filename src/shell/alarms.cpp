/*
 * Turns each new position, the passing of time and AIS traffic into alarms, and shows, sounds and
 * acknowledges them. Intake results, loop passes and AIS looks are handed to the alarm rules
 * together with the merged limits, and the events that come back go through one path that logs
 * them, starts the tone and draws the status line. The state shared between these steps sits in
 * the record's NavWatch, including the pixels saved from under the alarm text. Acknowledging stops
 * the tone and puts those pixels back. The last part parses the command line's alarm options into
 * limits for one run.
 */
#include "shell/alarms.h"

#include <cmath>
#include <cstdio>

#include "nav/collision.h"
#include "nav/coordinates.h"
#include "nav/route_following.h"
#include "nav/waypoint_file.h"
#include "platform/host/host.h"
#include "platform/screen/cp437.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"
#include "receiver/ais_targets.h"
#include "receiver/intake.h"
#include "receiver/source_queues.h"
#include "shell/readouts.h"
#include "shell/record/app_context.h"
#include "shell/track_recording.h"
#include "shell/views.h"
#include "views/leg_readout.h"
#include "views/map_cursor_mode.h"

namespace {
constexpr size_t STATUS_WIDTH = 80;

int64_t now_ms() { return host_monotonic_ms(); }

// The route entry before the goto waypoint starts the leg; the route file
// is read again only when the goto waypoint changes.
void leg_update(AppContext* ctx)
{
    NavWatch& w = ctx->watch;
    const Waypoint& target = ctx->settings.gotoWaypoint;
    // Name and both coordinates must match, so a goto waypoint that keeps its name but is moved is
    // looked up again.
    const bool same = w.legLooked && w.legTo.name == target.name && w.legTo.latitude == target.latitude &&
                      w.legTo.longitude == target.longitude;
    if (same) return;
    // Noted before the file is read: with an unreadable list or a goto waypoint that is not in it,
    // the leg stays inactive and the file is not read again at each position.
    w.legLooked = true;
    w.legTo = target;
    w.legActive = false;
    if (target.name.empty()) return;
    WaypointLineList list;
    if (load_waypoint_file(&list, ctx->settings.waypointListFile.c_str(), nullptr) <= 0) return;
    for (size_t i = 0; i < list.entries.size(); ++i) {
        Waypoint entry;
        waypoint_line_parse(list.entries[i].line.c_str(), &entry);
        // The match is on exact coordinates, not the name, and the first entry that fits ends the
        // search. A match at index 3 takes entry 2 as the leg's start; a match at index 0 has
        // nothing before it, so there is no leg.
        if (entry.latitude != target.latitude || entry.longitude != target.longitude) continue;
        if (i > 0) {
            waypoint_line_parse(list.entries[i - 1].line.c_str(), &w.legFrom);
            w.legActive = true;
        }
        break;
    }
    free_waypoint_list(&list);
}

void status_text_draw(AppContext* ctx, const std::string& text, bool inverted)
{
    // Cut, then padded, so the line is always 80 characters: a text of 30 gets 50 blanks, which
    // cover what a longer text left behind.
    std::string line = text.substr(0, STATUS_WIDTH);
    line.resize(STATUS_WIDTH, ' ');
    // Through the status line's own drawing, so that whatever remembers
    // what the line showed knows it was drawn over.
    const int savedRule = gfx_rule_set(inverted ? RULE_INVERT : RULE_TEXT);
    status_line_draw(ctx, line.c_str());
    gfx_rule_set(savedRule);
}

// The saving in alarm_draw and the restoring in watch_acknowledge both take their row from here;
// they must agree, or the pixels go back in the wrong place.
int status_top(const AppContext* ctx) { return SCREEN_HEIGHT - 2 * ctx->lineHeight - 2; }

std::string shown_text(const AppContext* ctx, int kind)
{
    const UnitEntry& unit = distance_unit(ctx->settings.distanceUnit);
    // The kind serves both as the enum value and as the index into the alarms array, so the two
    // must keep the same order.
    std::string text = alarm_text(static_cast<AlarmKind>(kind), ctx->watch.alarms.alarms[kind], watch_limits(ctx),
                                  unit.factor, unit.label);
    if (ctx->watch.soundMissing) text += " - no sound";
    return text;
}

// The alarm over whatever the screen shows, inverted on every other second.
void alarm_draw(AppContext* ctx)
{
    NavWatch& w = ctx->watch;
    const int kind = alarm_shown(w.alarms, w.lastWent);
    if (kind < 0) return;
    // The pixels are saved on the first draw only. A later save would pick up the alarm's own
    // text, and acknowledging would then put the alarm back on the screen.
    if (!w.shown) {
        w.under = gfx_get_image(0, status_top(ctx), SCREEN_WIDTH - 1, status_top(ctx) + ctx->lineHeight - 1);
        w.shown = true;
    }
    // The phase comes from the clock's parity, not from a stored flag, so several redraws within
    // one second look the same.
    status_text_draw(ctx, shown_text(ctx, kind), host_time() % 2 == 0);
}

void tone(AppContext* ctx, bool on)
{
    NavWatch& w = ctx->watch;
    // The host is called only on a change. The new state is stored before the call, so a tone that
    // fails to start is not tried again at each further alarm, only after an acknowledgement has
    // switched it off.
    if (w.toneOn == on) return;
    w.toneOn = on;
    std::string reason;
    if (!host_tone(on, &reason) && !reason.empty()) {
        w.soundMissing = true;
        fprintf(stderr, "rovan: no sound for the alarms: %s\n", reason.c_str());
    }
}

void went_off(AppContext* ctx, const AlarmEvents& events)
{
    if (!events.any()) return;
    NavWatch& w = ctx->watch;
    // When several kinds go off together each is logged, and the highest-numbered one is left in
    // lastWent, which alarm_shown is given when it picks the text.
    for (int kind = 0; kind < ALARM_KINDS; ++kind) {
        if (!events.has(static_cast<AlarmKind>(kind))) continue;
        w.lastWent = kind;
        fprintf(stderr, "rovan: alarm %s: %s\n", alarm_name(static_cast<AlarmKind>(kind)),
                cp437_to_utf8(shown_text(ctx, kind)).c_str());
    }
    fflush(stderr);
    // The tone is tried before the drawing, so that a failure to sound is already part of the text
    // on the status line.
    tone(ctx, true);
    alarm_draw(ctx);
}

// Remembers the fix as it compares, so a second call for the same fix returns false. The time
// counts as well as the place: a vessel lying still at 12:00:01 and then 12:00:02 gives two new
// positions.
bool new_position(AppContext* ctx)
{
    NavWatch& w = ctx->watch;
    const GpsFix& fix = ctx->fix;
    if (!fix.hasPosition) return false;
    const bool same = w.seen && w.seenLatitude == fix.latitude && w.seenLongitude == fix.longitude &&
                      w.seenHour == fix.hour && w.seenMinute == fix.minute && w.seenSecond == fix.second;
    if (same) return false;
    w.seen = true;
    w.seenLatitude = fix.latitude;
    w.seenLongitude = fix.longitude;
    w.seenHour = fix.hour;
    w.seenMinute = fix.minute;
    w.seenSecond = fix.second;
    return true;
}

// Keeps the alarm flashing while an input wait holds up the main loop. It only redraws; the timers
// run in watch_tend.
void input_idle(void* shell)
{
    AppContext* ctx = static_cast<AppContext*>(shell);
    if (alarm_sounding(ctx->watch.alarms)) alarm_draw(ctx);
}

bool input_take(void* shell) { return watch_acknowledge(static_cast<AppContext*>(shell)); }
}  // namespace

void watch_collision(AppContext* ctx, bool afterAis)
{
    const AlarmLimits limits = watch_limits(ctx);
    if (!(limits.on & ALARM_ON_COLLISION)) return;
    int64_t& looked = ctx->watch.collisionLookedMs;
    const int64_t nowMs = host_monotonic_ms();
    // Only looks prompted by AIS messages are held back, but every look sets the time: a message
    // 400 ms after a new position's look is skipped, while a new position is always looked at.
    if (afterAis && looked >= 0 && nowMs - looked < 1000) return;
    looked = nowMs;
    // The vessel of the closest approach among those closing within the
    // time limit, from our fix (its angles minutes, west positive; its speed
    // in the chosen unit).
    std::string vessel;
    double cpaMetres = 0, tcpaMinutes = 0;
    const GpsFix& fix = ctx->fix;
    if (fix.hasPosition) {
        // Minutes become degrees and the longitude changes sign to east positive: latitude 3000
        // gives 50.0, and longitude 300 (west) gives -5.0. Dividing by the unit's factor takes the
        // speed out of the chosen unit.
        const Motion own{fix.latitude / 60.0, -fix.longitude / 60.0, fix.speed / speed_unit(ctx->settings.speedUnit).factor,
                         static_cast<double>(fix.trueCourse)};
        const uint32_t now = static_cast<uint32_t>(nowMs);
        for (const AisTarget& t : ctx->aisTargets.list) {
            double lat = 0, lon = 0;
            if (ais_target_stale(t, now) || !ais_target_now(t, now, &lat, &lon)) continue;
            // A vessel that reports no speed is reckoned as lying still.
            const Encounter e =
                encounter(own, Motion{lat, lon, t.hasSpeed ? t.motion.speed : 0, t.hasCourse ? t.motion.course : 0});
            // A negative time means the closest approach is already past. The distance is in
            // nautical miles: 0.1 is 185.2 m, inside a limit of 200 m but outside one of 185 m.
            if (e.tcpa < 0 || e.tcpa > limits.tcpaMinutes || e.cpa * 1852.0 > limits.cpaMetres) continue;
            // On equal distances the vessel earlier in the list is kept.
            if (!vessel.empty() && e.cpa * 1852.0 >= cpaMetres) continue;
            // The number stands in for a missing name, because an empty string here means that no
            // vessel has been found yet.
            vessel = t.name.empty() ? std::to_string(t.mmsi) : t.name;
            cpaMetres = e.cpa * 1852.0;
            tcpaMinutes = e.tcpa;
        }
    }
    // Called even with no position or no vessel near; the empty name then tells the rules that
    // nothing is close.
    went_off(ctx, alarm_collision(&ctx->watch.alarms, limits, vessel, cpaMetres, tcpaMinutes));
}

bool watch_ticks(const AppContext* ctx)
{
    return watch_limits(ctx).on != 0 || ctx->watch.shown || ctx->watch.track.open;
}

// Worked out afresh at each call, so a change in the Alarms dialog counts from the next check. The
// run's values are laid over a copy and the settings stay untouched.
AlarmLimits watch_limits(const AppContext* ctx)
{
    const Settings& s = ctx->settings;
    AlarmLimits limits;
    limits.on = s.alarmsOn;
    // A hand-edited limit below the smallest sensible one is that one.
    limits.anchorRadiusMetres = std::max<int>(1, s.anchorRadius);
    limits.anchorGraceMs = std::max<int>(0, s.anchorGrace) * int64_t{1000};
    limits.fixLostMs = std::max<int>(1, s.fixLostSeconds) * int64_t{1000};
    limits.offCourseMetres = std::max<int>(1, s.offCourseMetres);
    limits.cpaMetres = std::max<int>(1, s.cpaMetres);
    limits.tcpaMinutes = std::max<int>(1, s.tcpaMinutes);
    const NavWatch& w = ctx->watch;
    // A run limit counts only when its alarm's bit is in runOn; for the other alarms the settings'
    // values stand.
    if (w.runOn & ALARM_ON_ANCHOR) limits.anchorRadiusMetres = w.runLimits.anchorRadiusMetres;
    if (w.runOn & ALARM_ON_ANCHOR) limits.anchorGraceMs = w.runLimits.anchorGraceMs;
    if (w.runOn & ALARM_ON_FIX_LOST) limits.fixLostMs = w.runLimits.fixLostMs;
    if (w.runOn & ALARM_ON_OFF_COURSE) limits.offCourseMetres = w.runLimits.offCourseMetres;
    if (w.runOn & ALARM_ON_COLLISION) limits.cpaMetres = w.runLimits.cpaMetres;
    if (w.runOn & ALARM_ON_COLLISION) limits.tcpaMinutes = w.runLimits.tcpaMinutes;
    // The run can only add alarms: one given on the command line stays on even when its box in the
    // dialog is cleared.
    limits.on |= w.runOn;
    return limits;
}

void watch_install(AppContext* ctx)
{
    HostInputWatch watch;
    watch.idle = input_idle;
    watch.take = input_take;
    // The hooks above cast this pointer back to AppContext, so the record must live as long as the
    // watch is installed.
    watch.shell = ctx;
    host_set_input_watch(watch);
}

void watch_after_intake(AppContext* ctx, const IntakeResult& result)
{
    // A line of the same second (a GGA after an RMC, a GSA) completes the
    // position's track point.
    if (!result.newFix || !new_position(ctx)) {
        if (result.lineHandled) track_same_position(ctx);
        return;
    }
    NavWatch& w = ctx->watch;
    const GpsFix& fix = ctx->fix;
    const int64_t now = now_ms();
    // Kept before it is overwritten, since track_position below needs the time of the position
    // before this one.
    const int64_t previousMs = w.positionMs;
    w.positionMs = now;
    // Lets watch_tend tell whether any line has been handled since this position, that is, a
    // receiver that still talks from one that has gone silent.
    w.linesAtPosition = ctx->line.handled;
    // Works once: the first new position of the run becomes the anchor's place, and later ones are
    // measured against it.
    if (w.anchorAtFirstFix) {
        w.anchorAtFirstFix = false;
        alarm_anchor_set(&w.alarms, fix.latitude, fix.longitude);
        fprintf(stderr, "rovan: anchor watch: the anchor is at %s %s\n",
                cp437_to_utf8(fix.latitudeText).c_str(), cp437_to_utf8(fix.longitudeText).c_str());
    }
    leg_update(ctx);
    PositionStep step;
    step.latitude = fix.latitude;
    step.longitude = fix.longitude;
    step.nowMs = now;
    CrossTrack xte;
    // Without a cross-track the step keeps its default distance. Otherwise nautical miles become
    // metres: 0.05 gives 92.6.
    if (leg_cross_track(ctx, fix.latitude, fix.longitude, &xte)) step.offCourseMetres = xte.nauticalMiles * 1852.0;
    const Waypoint& target = ctx->settings.gotoWaypoint;
    if (!target.name.empty() && route_arrived(fix.latitude, fix.longitude, target, ctx->settings.proximity)) {
        step.arrived = target.name;
        step.arrivedLatitude = target.latitude;
        step.arrivedLongitude = target.longitude;
    }
    went_off(ctx, alarm_position(&w.alarms, watch_limits(ctx), step));
    watch_collision(ctx);
    track_position(ctx, now, previousMs);
}

void watch_tend(AppContext* ctx)
{
    NavWatch& w = ctx->watch;
    const int64_t now = now_ms();
    // Lines still queued (a dialog held the loop) are taken first: their
    // positions may be there.
    SourceQueues* port = ctx->receiver.queues;
    const bool waiting = port && queues_line_waiting(port, INTAKE_TERMINATORS);
    // Judging the time with lines still queued could report a lost fix merely because a dialog was
    // open.
    if (ctx->running && !waiting)
        went_off(ctx, alarm_time(&w.alarms, watch_limits(ctx), now, ctx->line.handled != w.linesAtPosition));
    track_tend(ctx, now);
    // Outside the test for tracking, so an alarm still sounding goes on flashing after tracking
    // stops; and last, so it covers what the view drew earlier in the pass.
    if (alarm_sounding(w.alarms)) alarm_draw(ctx);
}

void watch_tracking(AppContext* ctx, bool running)
{
    alarm_tracking(&ctx->watch.alarms, running, now_ms());
    if (!running) track_flush(ctx);
    // Lines handled before the start or stop must not count as heard since the last position.
    ctx->watch.linesAtPosition = ctx->line.handled;
}

bool watch_acknowledge(AppContext* ctx)
{
    NavWatch& w = ctx->watch;
    // False leaves the key or click to the caller; on true the main loop drops it, so it does not
    // also act as a command.
    if (!alarm_acknowledge(&w.alarms)) return false;
    tone(ctx, false);
    fputs("rovan: alarm acknowledged\n", stderr);
    fflush(stderr);
    if (w.shown && !w.under.empty()) {
        const int savedRule = gfx_rule_set(RULE_REPLACE);
        gfx_put_image(0, status_top(ctx), w.under.data());
        gfx_rule_set(savedRule);
    }
    // With this cleared, the next alarm saves the pixels under it anew.
    w.shown = false;
    w.under.clear();
    return true;
}

const char* anchor_watch_label(const AppContext* ctx)
{
    return ctx->watch.alarms.anchorSet ? "Stop &Anchor Watch" : "&Anchor Watch";
}

void anchor_watch_switch(AppContext* ctx)
{
    NavWatch& w = ctx->watch;
    // Weighing the anchor clears only its position; the alarm's bit in the settings stays on.
    if (w.alarms.anchorSet) {
        alarm_anchor_clear(&w.alarms);
        fputs("rovan: anchor watch off\n", stderr);
        view_redraw(ctx);
        return;
    }
    float latitude = ctx->fix.latitude, longitude = ctx->fix.longitude;
    // The fix's coordinates are the starting values and the map cursor's replace them when there
    // is one. The message appears only when there is neither.
    if (!map_cursor_position(ctx, &latitude, &longitude) && !ctx->fix.hasPosition) {
        msg_box("Anchor Watch", "No position yet:|start tracking, or set the anchor|at the map's cursor", "Ok");
        return;
    }
    // Dropping the anchor is asking for its watch.
    ctx->settings.alarmsOn = static_cast<int16_t>(ctx->settings.alarmsOn | ALARM_ON_ANCHOR);
    alarm_anchor_set(&w.alarms, latitude, longitude);
    fprintf(stderr, "rovan: anchor watch: the anchor is at %s %s\n", format_coordinate(latitude, 1),
            format_coordinate(longitude, 0));
    view_redraw(ctx);
}

namespace {
// A distance as the alarm options take it: metres, or a number with its
// unit (0.1nm, 0.2km, 0.1sm); false when it is none or not above zero.
bool distance_metres(const std::string& text, double* metres)
{
    char* end = nullptr;
    const double distance = std::strtod(text.c_str(), &end);
    // What strtod leaves unread is the unit: "0.1nm" gives 0.1 and "nm", so 185.2 metres.
    const std::string unit = end ? end : "";
    double factor = 0;
    if (unit.empty() || unit == "m") factor = 1;
    else if (unit == "nm") factor = 1852.0;
    else if (unit == "km") factor = 1000.0;
    else if (unit == "sm" || unit == "mi") factor = 1609.344;
    else return false;
    *metres = distance * factor;
    // A unit with no number in front reads as 0 and is refused here.
    return !text.empty() && *metres > 0;
}
}  // namespace

// Bits are added to the mask, so calls for several options build up. On false the limits may
// already be partly changed: the anchor's radius is stored before its grace period is checked.
bool alarm_option_parse(const std::string& text, int* on, AlarmLimits* limits, bool* anchorAtFirstFix,
                        std::string* error)
{
    // Without an equals sign the whole text is the name and the value is empty, which every kind
    // but arrival refuses.
    const size_t equals = text.find('=');
    const std::string name = text.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : text.substr(equals + 1);
    const auto bad = [&](const char* wanted) {
        *error = "--alarm " + name + " needs " + wanted + ", not \"" + value + "\"";
        return false;
    };
    char* end = nullptr;
    if (name == "arrival" && equals == std::string::npos) {
        *on |= ALARM_ON_ARRIVAL;
    } else if (name == "fix-lost") {
        const double seconds = std::strtod(value.c_str(), &end);
        // Written as "not above zero" so that NaN, which fails every comparison, is refused too; a
        // character left at end means text after the number.
        if (value.empty() || *end || !(seconds > 0) || seconds > 32767) return bad("SECONDS (1 to 32767)");
        limits->fixLostMs = static_cast<int64_t>(seconds * 1000);
        *on |= ALARM_ON_FIX_LOST;
    } else if (name == "anchor") {
        const double radius = std::strtod(value.c_str(), &end);
        if (value.empty() || !(radius > 0) || radius > 100000 || (*end && *end != ',')) return bad("RADIUS_M[,GRACE_S]");
        limits->anchorRadiusMetres = radius;
        // "30,60" gives a radius of 30 m and a grace of 60000 ms. With no comma the grace stays as
        // the caller's limits had it, and watch_limits uses that rather than the settings' grace.
        if (*end == ',') {
            const char* grace = end + 1;
            const double seconds = std::strtod(grace, &end);
            // An end that has not moved means no number follows the comma, so "30," is refused,
            // while a grace of 0 is accepted.
            if (end == grace || *end || !(seconds >= 0) || seconds > 32767) return bad("RADIUS_M[,GRACE_S]");
            limits->anchorGraceMs = static_cast<int64_t>(seconds * 1000);
        }
        *on |= ALARM_ON_ANCHOR;
        *anchorAtFirstFix = true;
    } else if (name == "off-course") {
        double metres = 0;
        if (!distance_metres(value, &metres) || metres > 1e7) return bad("DISTANCE (metres, or with nm, km or sm)");
        limits->offCourseMetres = metres;
        *on |= ALARM_ON_OFF_COURSE;
    } else if (name == "collision") {
        // An AIS vessel's closest approach: a distance as for off-course, then the minutes.
        const size_t comma = value.find(',');
        double metres = 0;
        // With no comma, substr takes the whole value as the distance. "0.5nm,10" gives 926 m and
        // 10 minutes.
        if (!distance_metres(value.substr(0, comma), &metres) || metres > 32767)
            return bad("DISTANCE[,MINUTES] (metres, or with nm, km or sm)");
        limits->cpaMetres = metres;
        if (comma != std::string::npos) {
            const std::string minutesText = value.substr(comma + 1);
            const double minutes = std::strtod(minutesText.c_str(), &end);
            if (minutesText.empty() || *end || !(minutes > 0) || minutes > 32767)
                return bad("DISTANCE[,MINUTES] (metres, or with nm, km or sm)");
            limits->tcpaMinutes = minutes;
        }
        *on |= ALARM_ON_COLLISION;
    } else {
        *error = "unknown alarm \"" + text + "\" (fix-lost=SECONDS, anchor=RADIUS_M[,GRACE_S], off-course=DISTANCE, collision=DISTANCE[,MINUTES] or arrival)";
        return false;
    }
    return true;
}
