#include "gpx/gpx_convert.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <vector>

#include "nav/coordinates.h"
#include "nav/waypoint_file.h"
#include "platform/files/file_checks.h"
#include "platform/files/file_replace.h"
#include "platform/files/stdio_file.h"
#include "platform/screen/cp437.h"
#include "receiver/log_track.h"

namespace {

constexpr char NO_EQUIVALENT = '?';

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The words of a text split at blanks and tabs.
std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_blank(text[i])) ++i;
        size_t start = i;
        while (i < text.size() && !is_blank(text[i])) ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

std::string base_name(const std::string& path)
{
    std::string name = path.substr(path.rfind('/') + 1);
    if (size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

void skip(GpxSkipped* skipped, const std::string& where, int line, const std::string& reason)
{
    if (skipped->count++ == 0) skipped->first = where + ":" + std::to_string(line) + ": " + reason;
}

bool write_all(FILE* f, const char* data, size_t n) { return std::fwrite(data, 1, n, f) == n; }

// The new lines go in as one step: the old contents and the new lines are
// written to a temporary file beside the old one, which takes its place
// once complete. Appending in place would leave part of the lines, the last
// one torn, when the tool is stopped half-way. The lines are written as the
// GPX file is read; a failure of the waypoint file is told only once the
// GPX file was read whole, since a fault of that file comes first.
struct LineSink {
    const std::string& wayPath;
    FileReplacement out;
    bool begun = false;
    std::string failure;   // the waypoint file's failure, "" = none
    int count = 0;

    explicit LineSink(const std::string& path) : wayPath(path) {}

    void fail(int reason)
    {
        if (failure.empty()) failure = wayPath + ": " + std::strerror(reason ? reason : EIO);
    }

    void begin()
    {
        begun = true;
        std::string reason;
        StdioFile old(input_file_open(wayPath, &reason));
        if (!old && errno != ENOENT) {
            failure = wayPath + ": " + reason;
            return;
        }
        errno = 0;
        bool ok = file_replace_begin(wayPath, &out);
        char last = '\n';
        if (ok && old) {
            std::vector<char> block(1 << 16);
            size_t n;
            while (ok && (n = std::fread(block.data(), 1, block.size(), old.get())) > 0) {
                ok = write_all(out.file, block.data(), n);
                last = block[n - 1];
            }
            ok = ok && !std::ferror(old.get());
            // A last line without its line end would swallow the first new line.
            if (ok && last != '\n') ok = write_all(out.file, "\n", 1);
        }
        if (!ok) fail(errno);
    }

    void add(const GpxPoint& point)
    {
        if (!begun) begin();
        ++count;
        if (!failure.empty()) return;
        const std::string line = waypoint_line_from_gpx(point) + "\n";
        if (!write_all(out.file, line.data(), line.size())) fail(errno);
    }

    // Drops what was written.
    void abandon()
    {
        if (begun) file_replace_abandon(&out);
        out = FileReplacement{};
        begun = false;
        failure.clear();
        count = 0;
    }

    bool commit(int* written, std::string* error)
    {
        errno = 0;
        if (failure.empty() && file_replace_commit(&out)) {
            *written = count;
            return true;
        }
        fail(errno);
        file_replace_abandon(&out);
        *error = failure;
        return false;
    }
};

// No point left to take: why, with the first point passed over.
bool none_usable(const std::string& what, const GpxSkipped& skipped, std::string* error)
{
    *error = what;
    if (skipped.count) *error += "; " + std::to_string(skipped.count) + " passed over, the first at " + skipped.first;
    return false;
}

std::string track_time(const TrackPoint& p)
{
    if (p.year == 0) return "";
    char text[40];
    // A fix within its second (a log of several a second) keeps its
    // milliseconds; one on the second is written as ever.
    if (p.millisecond)
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", p.year, p.month, p.day, p.hour,
                      p.minute, p.second, p.millisecond);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", p.year, p.month, p.day, p.hour, p.minute,
                      p.second);
    return text;
}

}  // namespace

std::string gpx_text_to_cp437(std::string_view utf8)
{
    std::string out;
    for (const char32_t code : utf8_characters(utf8)) {
        if (code == '\t') out.push_back('\t');
        else if (code < 0x20 || code == 0x7F) out.push_back(' ');
        else {
            int byte = cp437_from_unicode(code);
            out.push_back(byte < 0 ? NO_EQUIVALENT : static_cast<char>(byte));
        }
    }
    return out;
}

std::string gpx_text_from_cp437(std::string_view cp437)
{
    std::string clean(cp437);
    for (char& c : clean)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') c = NO_EQUIVALENT;
    return cp437_to_utf8(clean);
}

std::string waypoint_line_from_gpx(const GpxPoint& point)
{
    const double elevation = point.hasElevation ? std::clamp(point.elevation, -double(FLT_MAX), double(FLT_MAX)) : 0.0;
    const std::string numbers = waypoint_line_format(degrees_to_nmea(point.latitude),
                                                     degrees_to_nmea(-point.longitude), elevation, "");
    const size_t room = WAYPOINT_LINE_MAX > numbers.size() ? WAYPOINT_LINE_MAX - numbers.size() : 0;
    std::string name = gpx_text_to_cp437(point.name);
    size_t start = 0;
    while (start < name.size() && (is_blank(name[start]) || name[start] == '@')) ++start;
    name = name.substr(start, room);
    // However many tags a point has, they cannot push its name off the line.
    std::string tags;
    for (const std::string& tag : words(gpx_text_to_cp437(point.type))) {
        if (tags.size() + tag.size() + 2 + name.size() > room) break;
        tags += "@" + tag + " ";
    }
    return numbers + tags + name;
}

bool gpx_point_from_waypoint_line(const WaypointLine& entry, GpxPoint* out, std::string* reason)
{
    double number[3];
    if (!waypoint_line_position(entry.line.c_str(), number, reason)) return false;
    GpxPoint p;
    // West is positive in the files, east in GPX.
    p.latitude = nmea_to_degrees(number[0]);
    p.longitude = -nmea_to_degrees(number[1]);
    p.hasElevation = true;
    p.elevation = number[2];
    p.name = gpx_text_from_cp437(waypoint_line_name(entry));
    std::string tags;
    for (const std::string& tag : waypoint_line_tags(entry)) tags += (tags.empty() ? "" : " ") + tag;
    p.type = gpx_text_from_cp437(tags);
    *out = std::move(p);
    return true;
}

GpxPoint gpx_point_from_track_point(const TrackPoint& t)
{
    GpxPoint p;
    p.latitude = t.latitude / 60.0;
    p.longitude = -t.longitude / 60.0;
    p.hasElevation = t.hasAltitude;
    p.elevation = t.altitude;
    p.time = track_time(t);
    return p;
}

bool gpx_import_waypoints(const std::string& gpxPath, const std::string& wayPath, int* count, GpxSkipped* skipped,
                          std::string* error)
{
    LineSink sink(wayPath);
    GpxReadEvents events;
    events.context = &sink;
    events.restart = [](void* c) { static_cast<LineSink*>(c)->abandon(); };
    events.waypoint = [](void* c, const GpxPoint& p) { static_cast<LineSink*>(c)->add(p); };
    events.tracks = false;
    if (!gpx_read_stream(gpxPath, events, skipped, error)) {
        sink.abandon();
        return false;
    }
    if (sink.count == 0) return none_usable(gpxPath + ": holds no waypoints (wpt)", *skipped, error);
    return sink.commit(count, error);
}

namespace {

// The path an import takes: the route named, else the first; in a file of
// no route (a fitness export holds tracks only), or when tracks are asked
// for, the track named, else the first. A path's name may come after some
// of its points; a path looked for by name holds them until its name tells
// whether it is the one. A track taken before any route was seen is given
// up for a route that comes after it (the schema puts routes first).
struct RouteTaker {
    const std::string& routeName;
    bool tracksOnly;
    LineSink sink;
    bool found = false;        // a path is taken (or being taken)
    bool routeSeen = false;
    bool inPath = false;       // a path is being read that may be the one
    bool taking = false;       // its points go into the file
    bool takenIsRoute = true;
    std::vector<GpxPoint> held;
    std::string name;
    GpxSkipped skipped;

    RouteTaker(const std::string& route, bool tracks, const std::string& listPath)
        : routeName(route), tracksOnly(tracks), sink(listPath)
    {
    }

    static RouteTaker* of(void* c) { return static_cast<RouteTaker*>(c); }

    void reset()
    {
        sink.abandon();
        found = inPath = taking = false;
        held.clear();
        name.clear();
        skipped = {};
    }

    void begin(bool route)
    {
        if (route && !tracksOnly && !routeSeen) {
            routeSeen = true;
            if (found) reset();
        }
        inPath = !found && (tracksOnly ? !route : route || !routeSeen);
        if (!inPath) return;
        takenIsRoute = route;
        taking = routeName.empty();
        found = taking;
        name.clear();
    }

    void named(const std::string& n)
    {
        if (!inPath) return;
        name = n;
        if (taking || n != routeName) {
            // Not the path looked for: the next one may be.
            if (!taking) inPath = false;
            held.clear();
            return;
        }
        taking = found = true;
        for (const GpxPoint& p : held) sink.add(p);
        held.clear();
    }

    void point(const GpxPoint& p)
    {
        if (taking) sink.add(p);
        else if (inPath) held.push_back(p);
    }

    void end(const GpxSkipped& s)
    {
        if (taking) skipped = s;
        inPath = taking = false;
        held.clear();
    }
};

}  // namespace

bool gpx_import_route(const std::string& gpxPath, const std::string& listPath, const std::string& routeName,
                      bool track, int* count, GpxSkipped* skipped, std::string* error)
{
    RouteTaker taker(routeName, track, listPath);
    GpxReadEvents events;
    events.context = &taker;
    events.restart = [](void* c) {
        RouteTaker* t = RouteTaker::of(c);
        t->reset();
        t->routeSeen = false;
    };
    events.path_begin = [](void* c, bool route) { RouteTaker::of(c)->begin(route); };
    events.path_name = [](void* c, const std::string& name) { RouteTaker::of(c)->named(name); };
    events.path_point = [](void* c, const GpxPoint& p) { RouteTaker::of(c)->point(p); };
    events.path_end = [](void* c, const GpxSkipped& s) { RouteTaker::of(c)->end(s); };
    // The points of the paths not taken are not read.
    events.path_wanted = [](void* c) { return RouteTaker::of(c)->inPath; };
    GpxSkipped waypointsSkipped;
    if (!gpx_read_stream(gpxPath, events, &waypointsSkipped, error)) {
        taker.sink.abandon();
        return false;
    }
    if (!taker.found) {
        const char* kind = track ? "track" : taker.routeSeen ? "route" : "route or track";
        *error = gpxPath + (routeName.empty() ? track ? ": holds no track (trk)" : ": holds no route (rte) or track (trk)"
                                              : ": holds no " + std::string(kind) + " named " + routeName);
        return false;
    }
    *skipped = taker.skipped;
    if (taker.sink.count == 0) {
        taker.sink.abandon();
        return none_usable(gpxPath + (taker.takenIsRoute ? ": the route " + taker.name + " has no points (rtept)"
                                                         : ": the track " + taker.name + " has no points (trkpt)"),
                           *skipped, error);
    }
    return taker.sink.commit(count, error);
}

namespace {

// A GPX document begun at its first point, so that a file of no point
// writes nothing, and an error of the file read comes before one of the
// file written.
struct PointWriter {
    const std::string& gpxPath;
    const std::string& creator;
    GpxWriter writer;
    bool begun = false;
    std::string failure;   // why the document could not be begun
    int count = 0;

    PointWriter(const std::string& path, const std::string& c) : gpxPath(path), creator(c) {}

    // Whether the point may be written: false once the document failed.
    bool ready()
    {
        if (!begun) {
            begun = true;
            if (!gpx_write_begin(&writer, gpxPath, creator, &failure)) return false;
        }
        return failure.empty();
    }

    void abandon()
    {
        if (begun && failure.empty()) gpx_write_abandon(&writer);
    }

    bool end(std::string* error)
    {
        if (!failure.empty()) {
            *error = failure;
            return false;
        }
        return gpx_write_end(&writer, error);
    }
};

struct WaypointExport {
    const std::string& wayPath;
    bool asRoute;
    PointWriter out;
    GpxSkipped* skipped;
};

void export_line(void* context, WaypointFileLine& line)
{
    WaypointExport* e = static_cast<WaypointExport*>(context);
    GpxPoint p;
    std::string reason;
    if (line.tooLong)
        skip(e->skipped, e->wayPath, line.number,
             "longer than the " + std::to_string(WAYPOINT_LINE_MAX) + " characters of a waypoint line");
    // A line of nothing but blanks is no place anyone saved.
    else if (line.text.find_first_not_of(" \t") == std::string::npos) return;
    else if (!gpx_point_from_waypoint_line(waypoint_line_of(std::move(line.text)), &p, &reason))
        skip(e->skipped, e->wayPath, line.number, reason);
    else {
        const bool first = !e->out.begun;
        ++e->out.count;
        if (!e->out.ready()) return;
        if (first && e->asRoute) gpx_write_path_begin(&e->out.writer, true, base_name(e->wayPath));
        if (e->asRoute) gpx_write_path_point(&e->out.writer, p);
        else gpx_write_waypoint(&e->out.writer, p);
    }
}

}  // namespace

bool gpx_export_waypoints(const std::string& wayPath, const std::string& gpxPath, bool asRoute,
                          const std::string& creator, int* count, GpxSkipped* skipped, std::string* error)
{
    WaypointExport e{wayPath, asRoute, PointWriter(gpxPath, creator), skipped};
    std::string reason;
    if (!waypoint_file_each_line(wayPath, export_line, &e, &reason)) {
        e.out.abandon();
        *error = wayPath + ": " + reason;
        return false;
    }
    if (e.out.count == 0) return none_usable(wayPath + ": holds no waypoints", *skipped, error);
    if (e.out.failure.empty() && asRoute) gpx_write_path_end(&e.out.writer);
    *count = e.out.count;
    return e.out.end(error);
}

bool gpx_export_track(const std::string& logPath, const std::string& gpxPath, const std::string& creator,
                      int* count, GpxSkipped* skipped, std::string* error)
{
    struct TrackExport {
        const std::string& logPath;
        PointWriter out;
    } e{logPath, PointWriter(gpxPath, creator)};
    std::string reason;
    LogTrackSkipped passedOver;
    auto each = [](void* context, const TrackPoint& t) {
        TrackExport* e = static_cast<TrackExport*>(context);
        const bool first = !e->out.begun;
        ++e->out.count;
        if (!e->out.ready()) return;
        if (first) gpx_write_path_begin(&e->out.writer, false, base_name(e->logPath));
        gpx_write_path_point(&e->out.writer, gpx_point_from_track_point(t));
    };
    if (!log_track_each(logPath.c_str(), each, &e, &reason, &passedOver)) {
        e.out.abandon();
        *error = logPath + ": " + reason;
        return false;
    }
    if (passedOver.count) {
        skip(skipped, logPath, passedOver.firstLine,
             passedOver.firstChecksum ? "a sentence whose checksum is wrong"
                                      : "a sentence whose position or altitude is out of range");
        skipped->count = passedOver.count;
    }
    if (e.out.count == 0) return none_usable(logPath + ": holds no position sentences", *skipped, error);
    if (e.out.failure.empty()) gpx_write_path_end(&e.out.writer);
    *count = e.out.count;
    return e.out.end(error);
}
