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
// one torn, when the tool is stopped half-way.
bool add_lines(const std::string& wayPath, const std::vector<GpxPoint>& points, int* count, std::string* error)
{
    std::string reason;
    StdioFile old(input_file_open(wayPath, &reason));
    if (!old && errno != ENOENT) {
        *error = wayPath + ": " + reason;
        return false;
    }
    FileReplacement out;
    errno = 0;
    bool ok = file_replace_begin(wayPath, &out);
    char last = '\n';
    if (ok && old) {
        std::vector<char> block(1 << 20);
        size_t n;
        while (ok && (n = std::fread(block.data(), 1, block.size(), old.get())) > 0) {
            ok = write_all(out.file, block.data(), n);
            last = block[n - 1];
        }
        ok = ok && !std::ferror(old.get());
        // A last line without its line end would swallow the first new line.
        if (ok && last != '\n') ok = write_all(out.file, "\n", 1);
    }
    for (size_t i = 0; ok && i < points.size(); ++i) {
        const std::string line = waypoint_line_from_gpx(points[i]) + "\n";
        ok = write_all(out.file, line.data(), line.size());
    }
    if (ok && file_replace_commit(&out)) {
        *count = static_cast<int>(points.size());
        return true;
    }
    const int failure = errno ? errno : EIO;
    file_replace_abandon(&out);
    *error = wayPath + ": " + std::strerror(failure);
    return false;
}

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
    char text[32];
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
    GpxDocument doc;
    if (!gpx_read(gpxPath, &doc, error)) return false;
    *skipped = doc.waypointsSkipped;
    if (doc.waypoints.empty()) return none_usable(gpxPath + ": holds no waypoints (wpt)", *skipped, error);
    return add_lines(wayPath, doc.waypoints, count, error);
}

bool gpx_import_route(const std::string& gpxPath, const std::string& listPath, const std::string& routeName,
                      int* count, GpxSkipped* skipped, std::string* error)
{
    GpxDocument doc;
    if (!gpx_read(gpxPath, &doc, error)) return false;
    const GpxPath* route = nullptr;
    for (const GpxPath& r : doc.routes)
        if (routeName.empty() || r.name == routeName) {
            route = &r;
            break;
        }
    if (!route) {
        *error = gpxPath + (routeName.empty() ? ": holds no route (rte)" : ": holds no route named " + routeName);
        return false;
    }
    *skipped = route->skipped;
    if (route->points.empty())
        return none_usable(gpxPath + ": the route " + route->name + " has no points (rtept)", *skipped, error);
    return add_lines(listPath, route->points, count, error);
}

bool gpx_export_waypoints(const std::string& wayPath, const std::string& gpxPath, bool asRoute,
                          const std::string& creator, int* count, GpxSkipped* skipped, std::string* error)
{
    std::vector<WaypointFileLine> lines;
    std::string reason;
    if (!waypoint_file_lines(wayPath, &lines, &reason)) {
        *error = wayPath + ": " + reason;
        return false;
    }
    std::vector<GpxPoint> points;
    for (WaypointFileLine& line : lines) {
        GpxPoint p;
        if (line.tooLong)
            skip(skipped, wayPath, line.number,
                 "longer than the " + std::to_string(WAYPOINT_LINE_MAX) + " characters of a waypoint line");
        // A line of nothing but blanks is no place anyone saved.
        else if (line.text.find_first_not_of(" \t") == std::string::npos) continue;
        else if (!gpx_point_from_waypoint_line(waypoint_line_of(std::move(line.text)), &p, &reason))
            skip(skipped, wayPath, line.number, reason);
        else points.push_back(std::move(p));
    }
    if (points.empty()) return none_usable(wayPath + ": holds no waypoints", *skipped, error);
    GpxDocument doc;
    if (asRoute) doc.routes.push_back(GpxPath{base_name(wayPath), points, {}});
    else doc.waypoints = points;
    *count = static_cast<int>(points.size());
    return gpx_write(gpxPath, doc, creator, error);
}

bool gpx_export_track(const std::string& logPath, const std::string& gpxPath, const std::string& creator,
                      int* count, GpxSkipped* skipped, std::string* error)
{
    std::vector<TrackPoint> track;
    std::string reason;
    LogTrackSkipped passedOver;
    if (!log_track_read(logPath.c_str(), &track, &reason, &passedOver)) {
        *error = logPath + ": " + reason;
        return false;
    }
    if (passedOver.count) {
        skip(skipped, logPath, passedOver.firstLine, "a sentence whose position or altitude is out of range");
        skipped->count = passedOver.count;
    }
    if (track.empty()) return none_usable(logPath + ": holds no position sentences", *skipped, error);
    GpxPath trk{base_name(logPath), {}, {}};
    for (const TrackPoint& t : track) trk.points.push_back(gpx_point_from_track_point(t));
    GpxDocument doc;
    doc.tracks.push_back(trk);
    *count = static_cast<int>(trk.points.size());
    return gpx_write(gpxPath, doc, creator, error);
}
