/*
 * Records accepted positions to a GPX file, one point behind the receiver. track_position writes
 * the point held from before, then decides whether the new position is kept; if so it is held in
 * the watch record, where track_same_position can still fill it in from later sentences. The held
 * point reaches the file at the next position, at a flush or at a stop. A failed write or sync
 * stops the recording and shows the reason. The menu's dialog stores its answers in the settings
 * before it calls track_start, and track_position reads the spacing from there each time.
 */
#include "shell/track_recording.h"

#include <cmath>
#include <filesystem>
#include <iterator>
#include <numbers>

#include "nav/coordinates.h"
#include "nav/great_circle.h"
#include "platform/host/host.h"
#include "platform/ui/ui.h"
#include "receiver/gpx_track.h"
#include "shell/record/app_context.h"
#include "shell/settings_dialog_kit.h"
#include "shell/title_bar.h"

namespace {
// Positions this far apart are two stretches of the track: a new segment.
constexpr int64_t FIX_GAP_MS = 10000;
constexpr double METRES_PER_NM = 1852.0;
constexpr double MS_PER_KNOT = 1852.0 / 3600.0;

double metres_between(float lat1, float lon1, float lat2, float lon2)
{
    if (lat1 == lat2 && lon1 == lon2) return 0;
    // The angle in radians becomes minutes of arc, and one minute is taken as a nautical mile: an
    // angle of 1/60 degree gives 1852 metres.
    return central_angle(minutes_to_radians(lat1), minutes_to_radians(lon1), minutes_to_radians(lat2),
                         minutes_to_radians(lon2)) *
           60.0 * 180.0 / std::numbers::pi * METRES_PER_NM;
}

TrackPoint point_of(const AppContext* ctx)
{
    const GpsFix& fix = ctx->fix;
    TrackPoint p;
    // The fix holds minutes of arc, with west positive; GPX wants degrees with east positive. A
    // latitude of 2910 becomes 48.5, a longitude of 600 becomes -10.
    p.latitude = fix.latitude / 60.0;
    p.longitude = -fix.longitude / 60.0;
    p.elevation = fix.altitude;
    // A time needs a full date as well. Second 60 is let through for a leap second.
    p.hasTime = fix.year != 0 && fix.month >= 1 && fix.month <= 12 && fix.day >= 1 && fix.day <= 31 &&
                fix.hour < 24 && fix.minute < 60 && fix.second < 61;
    p.year = fix.year;
    p.month = fix.month;
    p.day = fix.day;
    p.hour = fix.hour;
    p.minute = fix.minute;
    p.second = fix.second;
    // The fix's speed is in the chosen unit already.
    const double factor = speed_unit(ctx->settings.speedUnit).factor;
    // Dividing by the unit's factor gets back to knots: with a factor of 1.852, a speed of 18.52
    // is 10 knots, or about 5.14 m/s. A factor of 0 gives speed 0 rather than a division by zero.
    p.speedMs = factor > 0 ? fix.speed / factor * MS_PER_KNOT : 0;
    p.course = fix.trueCourse;
    p.fixDimension = ctx->sky.dop.fixDimension;
    // Without a GSA there is no dilution to give.
    p.hdop = ctx->sky.dop.fixDimension != 0 && ctx->sky.dop.hdop >= 0 ? ctx->sky.dop.hdop : -1;
    p.satellites = fix.satellitesUsed > 0 ? fix.satellitesUsed : -1;
    return p;
}

// Declared ahead because write_pending and failed reach each other: failed calls track_stop, which
// calls write_pending again.
void failed(AppContext* ctx, const std::string& reason);

// The kept point goes to the file.
void write_pending(AppContext* ctx)
{
    NavWatch& w = ctx->watch;
    if (!w.trackPending) return;
    // Cleared before the write. A failure comes back here through track_stop, and a flag still set
    // would try the same point over and over.
    w.trackPending = false;
    std::string reason;
    if (!gpx_track_add(&w.track, w.pendingPoint, w.pendingBreak, w.pendingMs, &reason)) failed(ctx, reason);
}

void failed(AppContext* ctx, const std::string& reason)
{
    const std::string path = ctx->watch.trackPath;
    track_stop(ctx);
    const std::string text = "Can't write GPX track|" + path + ": " + reason;
    fprintf(stderr, "rovan: can't write GPX track %s: %s\n", path.c_str(), reason.c_str());
    msg_box("Error", text.c_str(), "Ok");
}

// Indexes into kTrackItems, so the order of the rows must match. Ok stays at 0, the button result
// that settings_accepted takes as acceptance.
enum { TRACK_FILE = 2, TRACK_SECONDS = 3, TRACK_METRES = 4 };
const DialogItemSpec kTrackItems[] = {
    {ItemKind::Button, 110, 92, 40, 25, "Ok"},
    {ItemKind::Button, 190, 92, 80, 25, "Cancel"},
    {ItemKind::Edit, 10, 10, 370, 14, "File "},
    {ItemKind::Edit, 10, 34, 370, 14, "A point every (seconds, 0 = each fix) "},
    {ItemKind::Edit, 10, 58, 370, 14, "A point every (metres, 0 = each fix) "},
};
}  // namespace

bool track_start(AppContext* ctx, const std::string& path, std::string* error)
{
    NavWatch& w = ctx->watch;
    // The file picker changes the current folder: the track stays where it was named.
    std::error_code ignored;
    const std::string absolute = std::filesystem::absolute(path, ignored).string();
    const std::string name = std::filesystem::path(path).stem().string();
    TrackOpened how = TrackOpened::New;
    // The absolute path is empty when it could not be formed; the path as given is then used.
    if (!gpx_track_open(&w.track, absolute.empty() ? path : absolute, name, host_monotonic_ms(), &how, error))
        return false;
    w.trackPath = path;
    // With no earlier point to measure from, the first position is kept whatever the spacing.
    w.trackHasPoint = false;
    if (how == TrackOpened::Completed) fprintf(stderr, "rovan: GPX track %s was cut short: completed\n", path.c_str());
    title_bar_update(ctx, 1);
    return true;
}

void track_stop(AppContext* ctx)
{
    NavWatch& w = ctx->watch;
    if (!w.track.open) return;
    write_pending(ctx);
    // A failed write has already stopped the track from inside write_pending, so there may be
    // nothing left to close.
    if (!w.track.open) return;
    std::string reason;
    if (!gpx_track_close(&w.track, &reason))
        fprintf(stderr, "rovan: can't sync GPX track %s: %s\n", w.trackPath.c_str(), reason.c_str());
    title_bar_update(ctx, 1);
}

bool track_recording(const AppContext* ctx) { return ctx->watch.track.open; }

void track_position(AppContext* ctx, int64_t nowMs, int64_t previousMs)
{
    NavWatch& w = ctx->watch;
    if (!w.track.open) return;
    // Comes before the spacing tests, so the held point is written even when the new position is
    // dropped. Nothing is held after a drop, and track_same_position then has no effect.
    write_pending(ctx);
    if (!w.track.open) return;
    const Settings& s = ctx->settings;
    const GpsFix& fix = ctx->fix;
    // Exactly 10000 ms still belongs to the same segment; 10001 starts a new one.
    const bool gap = previousMs < 0 || nowMs - previousMs > FIX_GAP_MS;
    // The spacing is skipped after a gap: the first position of a new segment is always kept, and
    // its break mark cannot be lost with a dropped point.
    if (w.trackHasPoint && !gap) {
        // Measured from the last kept point, not the last received one. When seconds and metres
        // are both set, a position must satisfy both to be kept.
        if (s.trackEverySeconds > 0 && nowMs - w.trackPointMs < s.trackEverySeconds * int64_t{1000}) return;
        if (s.trackEveryMetres > 0 &&
            metres_between(fix.latitude, fix.longitude, w.trackLatitude, w.trackLongitude) < s.trackEveryMetres)
            return;
    }
    w.trackPending = true;
    w.pendingPoint = point_of(ctx);
    w.pendingBreak = gap;
    w.pendingMs = nowMs;
    w.trackHasPoint = true;
    w.trackLatitude = fix.latitude;
    w.trackLongitude = fix.longitude;
    w.trackPointMs = nowMs;
}

void track_flush(AppContext* ctx) { write_pending(ctx); }

void track_same_position(AppContext* ctx)
{
    NavWatch& w = ctx->watch;
    // Replaces the point's contents alone; its break mark and time of arrival stay those of the
    // first sentence.
    if (w.track.open && w.trackPending) w.pendingPoint = point_of(ctx);
}

void track_tend(AppContext* ctx, int64_t nowMs)
{
    std::string reason;
    if (!gpx_track_tend(&ctx->watch.track, nowMs, &reason)) failed(ctx, reason);
}

const char* track_label(const AppContext* ctx)
{
    return track_recording(ctx) ? "Stop &GPX Track" : "Record &GPX Track...";
}

void track_switch(AppContext* ctx)
{
    if (track_recording(ctx)) return track_stop(ctx);
    Settings& s = ctx->settings;
    Dialog d;
    dlg_init(&d, 400, 140, kTrackItems, static_cast<int>(std::size(kTrackItems)), TRACK_FILE);
    dlg_item_send(&d, TRACK_FILE, s.trackFile);
    dlg_item_send(&d, TRACK_SECONDS, number_text(s.trackEverySeconds));
    dlg_item_send(&d, TRACK_METRES, number_text(s.trackEveryMetres));
    DialogSpec setup = settings_dialog_spec(&d, "Record GPX Track");
    const bool accepted = settings_accepted(dialog_run_modal(&setup));
    const std::string file = dlg_item_query(&d, TRACK_FILE);
    const int16_t seconds = number_from_text(dlg_item_query(&d, TRACK_SECONDS));
    const int16_t metres = number_from_text(dlg_item_query(&d, TRACK_METRES));
    dlg_close(&d);
    // Cancel or an empty file name leaves the settings untouched.
    if (!accepted || file.empty()) return;
    s.trackFile = file;
    // A negative spacing becomes 0, which keeps each fix.
    s.trackEverySeconds = std::max<int16_t>(0, seconds);
    s.trackEveryMetres = std::max<int16_t>(0, metres);
    std::string error;
    if (!track_start(ctx, file, &error)) {
        const std::string text = "Can't record GPX track|" + file + ": " + error;
        msg_box("Error", text.c_str(), "Ok");
    }
}
