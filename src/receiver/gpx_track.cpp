/*
 * Appends track points to a GPX file that stays complete XML after each finished write: new text
 * goes in at bodyEnd, over the old closing tags, and GPX_TRACK_TAIL follows it in the same write.
 * gpx_track_open has to succeed first; it starts a fresh file or finds bodyEnd in an existing one.
 * gpx_track_add then moves bodyEnd on past each point. Syncs are batched: gpx_track_add syncs by
 * count, gpx_track_tend by elapsed time, and gpx_track_close takes what is left.
 */
#include "receiver/gpx_track.h"

#include <algorithm>
#include <cstdio>

const char* const GPX_TRACK_TAIL = "</trkseg>\n</trk>\n</gpx>\n";

namespace {
// What every track of ours starts with: a file that does not is someone else's.
constexpr const char* HEAD_MARK =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"ROVAN\"";
constexpr const char* SEGMENT_BREAK = "</trkseg>\n<trkseg>\n";
// The end of a track is looked for in its last part only: a point is a few
// hundred bytes, so a whole one is always there.
constexpr size_t END_WINDOW = 64 * 1024;

std::string xml_escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        // Bytes of 0x80 and up, as in UTF-8 names, pass unchanged thanks to the unsigned cast;
        // line breaks are dropped.
        default:
            // Control bytes are not allowed in XML 1.0.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
        }
    }
    return out;
}

std::string head_text(const std::string& name)
{
    return std::string(HEAD_MARK) +
           " xmlns=\"http://www.topografix.com/GPX/1/1\""
           " xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v2\">\n"
           "<trk>\n<name>" +
           xml_escaped(name) + "</name>\n<trkseg>\n";
}

// The size test comes first because the subtraction would wrap for a text shorter than the end.
bool ends_with(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool write_fresh(GpxTrack* track, const std::string& name, std::string* reason)
{
    const std::string head = head_text(name);
    if (!synced_file_write_end(track->file, 0, head + GPX_TRACK_TAIL, reason)) return false;
    // Just after the head, so the first point overwrites the closing tags written here.
    track->bodyEnd = head.size();
    track->segmentHasPoints = false;
    return synced_file_sync(track->file, reason);
}

bool sync(GpxTrack* track, int64_t nowMs, std::string* reason)
{
    track->unsynced = 0;
    track->syncedMs = nowMs;
    return synced_file_sync(track->file, reason);
}

// A file we wrote: it completes a track or was cut short inside one. Finds
// where its closing tags go.
bool continue_file(GpxTrack* track, uint64_t size, const std::string& name, TrackOpened* how, std::string* reason)
{
    // A file of 100,000 bytes is read from 34,464 on; offsets found in the text are relative to
    // that.
    const uint64_t from = size > END_WINDOW ? size - END_WINDOW : 0;
    std::string end;
    if (!synced_file_read(track->file, from, static_cast<size_t>(size - from), &end, reason)) return false;
    const size_t lastSegment = end.rfind("<trkseg>\n");
    const size_t lastPoint = end.rfind("</trkpt>\n");
    if (ends_with(end, GPX_TRACK_TAIL)) {
        // The tail is 24 bytes, so a whole file of 1000 bytes takes its next point at 976.
        track->bodyEnd = size - std::string(GPX_TRACK_TAIL).size();
        *how = TrackOpened::Continued;
    } else {
        const long keep = gpx_track_whole_length(end);
        if (keep < 0 && from == 0) {
            // Cut short inside the head: nothing of the track was written yet.
            *how = TrackOpened::Completed;
            return write_fresh(track, name, reason);
        }
        // The window began past the file's start and holds neither a finished point nor a segment
        // start, so there is no known place to resume; starting over would lose the earlier
        // points.
        if (keep < 0) {
            *reason = "the track in it ends in a way that can't be completed";
            return false;
        }
        track->bodyEnd = from + static_cast<uint64_t>(keep);
        if (!synced_file_write_end(track->file, track->bodyEnd, GPX_TRACK_TAIL, reason) ||
            !synced_file_sync(track->file, reason))
            return false;
        *how = TrackOpened::Completed;
    }
    // The last segment has points if a point ends after its opening tag. When that tag lies before
    // the window, any point found belongs to it.
    track->segmentHasPoints =
        lastPoint != std::string::npos && (lastSegment == std::string::npos || lastPoint > lastSegment);
    return true;
}

std::string number(const char* format, double value)
{
    char text[48];
    snprintf(text, sizeof text, format, value);
    return text;
}
}  // namespace

long gpx_track_whole_length(const std::string& text)
{
    // Both markers are 9 bytes long, newline included, and the later one wins: a segment start at
    // 300 and a point end at 500 give 509. Anything after that is an unfinished point. With
    // neither marker the result is -1.
    const size_t point = text.rfind("</trkpt>\n");
    const size_t segment = text.rfind("<trkseg>\n");
    long keep = -1;
    if (point != std::string::npos) keep = static_cast<long>(point + 9);
    if (segment != std::string::npos) keep = std::max(keep, static_cast<long>(segment + 9));
    return keep;
}

std::string gpx_track_point_text(const TrackPoint& p)
{
    std::string text = "<trkpt lat=\"" + number("%.6f", p.latitude) + "\" lon=\"" + number("%.6f", p.longitude) +
                       "\"><ele>" + number("%.1f", p.elevation) + "</ele>";
    if (p.hasTime) {
        char time[48];
        snprintf(time, sizeof time, "<time>%04d-%02d-%02dT%02d:%02d:%02dZ</time>", p.year, p.month, p.day, p.hour,
                 p.minute, p.second);
        text += time;
    }
    // GPX's own elements for the solution, in the schema's order.
    if (p.fixDimension == 1) text += "<fix>none</fix>";
    else if (p.fixDimension == 2) text += "<fix>2d</fix>";
    else if (p.fixDimension == 3) text += "<fix>3d</fix>";
    // Negative means not given, as DOP_UNKNOWN is for the dilution; a zero is written.
    if (p.satellites >= 0) text += "<sat>" + std::to_string(p.satellites) + "</sat>";
    if (p.hdop >= 0) text += "<hdop>" + number("%.1f", p.hdop) + "</hdop>";
    // The newline after the closing point tag matters: gpx_track_whole_length and continue_file
    // search for the two together.
    text += "<extensions><gpxtpx:TrackPointExtension><gpxtpx:speed>" + number("%.2f", p.speedMs) +
            "</gpxtpx:speed><gpxtpx:course>" + std::to_string(p.course) +
            "</gpxtpx:course></gpxtpx:TrackPointExtension></extensions></trkpt>\n";
    return text;
}

bool gpx_track_open(GpxTrack* track, const std::string& path, const std::string& name, int64_t nowMs,
                    TrackOpened* how, std::string* reason)
{
    *track = GpxTrack{};
    uint64_t size = 0;
    if (!synced_file_open(&track->file, path, &size, reason)) return false;
    bool ok = false;
    std::string head;
    // A file shorter than the mark but matching its beginning counts as our own, cut short, and is
    // started over. Any other mismatch leaves ok false, with nothing written to the file.
    const std::string mark = HEAD_MARK;
    if (size == 0) {
        *how = TrackOpened::New;
        ok = write_fresh(track, name, reason);
    } else if (!synced_file_read(track->file, 0, mark.size(), &head, reason)) {
        ok = false;
    } else if (head != mark && !(size < mark.size() && mark.compare(0, head.size(), head) == 0)) {
        *reason = "it is not a GPX track that ROVAN is writing: choose another file";
    } else if (head != mark) {
        // Cut short inside the head: nothing of the track was written yet.
        *how = TrackOpened::Completed;
        ok = write_fresh(track, name, reason);
    } else {
        ok = continue_file(track, size, name, how, reason);
        // Recording again is a new stretch of the track: a new segment.
        track->breakPending = true;
    }
    if (!ok) {
        synced_file_close(&track->file);
        return false;
    }
    track->open = true;
    track->syncedMs = nowMs;
    return true;
}

bool gpx_track_add(GpxTrack* track, const TrackPoint& point, bool newSegment, int64_t nowMs, std::string* reason)
{
    std::string body;
    // A break goes in only after a point, so reopening a file that holds just the head adds no
    // empty segment.
    if ((newSegment || track->breakPending) && track->segmentHasPoints) body = SEGMENT_BREAK;
    track->breakPending = false;
    body += gpx_track_point_text(point);
    // The point and the closing tags go in one write: the file is whole GPX
    // before it and after it.
    if (!synced_file_write_end(track->file, track->bodyEnd, body + GPX_TRACK_TAIL, reason)) return false;
    // Moved only after the write succeeded, and without the tail, so that the next point replaces
    // the closing tags.
    track->bodyEnd += body.size();
    track->segmentHasPoints = true;
    ++track->points;
    if (++track->unsynced >= TRACK_SYNC_POINTS) return sync(track, nowMs, reason);
    return true;
}

// Meant to be called repeatedly, since points below the count limit wait here for their sync. The
// time runs from the last sync or the opening, not from the oldest waiting point.
bool gpx_track_tend(GpxTrack* track, int64_t nowMs, std::string* reason)
{
    if (!track->open || !track->unsynced || nowMs - track->syncedMs < TRACK_SYNC_MS) return true;
    return sync(track, nowMs, reason);
}

bool gpx_track_close(GpxTrack* track, std::string* reason)
{
    if (!track->open) return true;
    const bool ok = !track->unsynced || synced_file_sync(track->file, reason);
    // Closed even when the sync failed; the result still reports that failure, and a second call
    // does nothing.
    synced_file_close(&track->file);
    track->open = false;
    return ok;
}
