/*
 * Converts between waypoint files or receiver logs and GPX, with gpx_read and gpx_write doing the
 * XML. An import reads the whole GPX document, turns each point into one waypoint line and appends
 * the lines together; an export gathers the points and then writes a new document. On the way
 * longitude changes sign, numbers change between DDDMM.MMMM or minutes and degrees, and text
 * changes between CP437 and UTF-8. Functions that return false have put a reason starting with the
 * file's path or name in *error.
 */
#include "nav/gpx_convert.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "nav/coordinates.h"
#include "nav/waypoint_file.h"
#include "platform/cp437.h"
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
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole path is the name. Only the
    // last extension goes: "trip.2.way" gives "trip.2". A dot in first place stays, or ".way"
    // would leave nothing.
    std::string name = path.substr(path.rfind('/') + 1);
    if (size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// Lets an export report why a waypoint file cannot be opened, since the code takes no result from
// load_waypoint_file.
bool readable(const std::string& path, std::string* error)
{
    errno = 0;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = path + ": " + std::strerror(errno ? errno : EIO);
        return false;
    }
    std::fclose(f);
    return true;
}

bool append_lines(const std::string& wayPath, const std::vector<GpxPoint>& points, int* count, std::string* error)
{
    std::vector<std::string> lines;
    // The lines are all made before the file is touched, and *count is set only after the append
    // succeeded.
    for (const GpxPoint& p : points) lines.push_back(waypoint_line_from_gpx(p));
    std::string reason;
    if (!waypoint_lines_append(wayPath.c_str(), lines, &reason)) {
        *error = wayPath + ": " + reason;
        return false;
    }
    *count = static_cast<int>(lines.size());
    return true;
}

std::string track_time(const TrackPoint& p)
{
    // Year 0 marks a point without a date. The empty string makes gpx_write leave out the time
    // element.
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
    // XML 1.0 cannot hold most control characters, so they are replaced before the conversion; the
    // tab is allowed and stays.
    std::string clean(cp437);
    for (char& c : clean)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') c = NO_EQUIVALENT;
    return cp437_to_utf8(clean);
}

std::string waypoint_line_from_gpx(const GpxPoint& point)
{
    std::string nameAndTags;
    // Each word of the type becomes a tag in front of the name: type "Airport Grass" with name
    // "Old Field" gives "@Airport @Grass Old Field".
    for (const std::string& tag : words(gpx_text_to_cp437(point.type))) nameAndTags += "@" + tag + " ";
    std::string name = gpx_text_to_cp437(point.name);
    // Blanks and '@' at the start of the name are dropped, or its first word would be read back as
    // one more tag.
    size_t start = 0;
    while (start < name.size() && (is_blank(name[start]) || name[start] == '@')) ++start;
    nameAndTags += name.substr(start);
    // East is positive in GPX and west in the file, so longitude is negated: -12.5 degrees becomes
    // 1230. A missing elevation is written as 0.
    std::string line = waypoint_line_format(degrees_to_nmea(point.latitude), degrees_to_nmea(-point.longitude),
                                            point.hasElevation ? point.elevation : 0.0, nameAndTags.c_str());
    // The cut takes the end of the line, which is the name, and leaves the numbers alone. CP437
    // has one byte per character, so none is split.
    if (line.size() > WAYPOINT_LINE_MAX) line.resize(WAYPOINT_LINE_MAX);
    return line;
}

GpxPoint gpx_point_from_waypoint_line(const WaypointLine& entry)
{
    double number[3];
    waypoint_line_numbers(entry.line.c_str(), number);
    GpxPoint p;
    // West is positive in the files, east in GPX.
    p.latitude = nmea_to_degrees(number[0]);
    p.longitude = -nmea_to_degrees(number[1]);
    // A waypoint line has an altitude field in any case, so a point imported without elevation is
    // exported with elevation 0.
    p.hasElevation = true;
    p.elevation = number[2];
    p.name = gpx_text_from_cp437(waypoint_line_name(entry));
    std::string tags;
    for (const std::string& tag : waypoint_line_tags(entry)) tags += (tags.empty() ? "" : " ") + tag;
    p.type = gpx_text_from_cp437(tags);
    return p;
}

bool gpx_import_waypoints(const std::string& gpxPath, const std::string& wayPath, int* count, std::string* error)
{
    GpxDocument doc;
    if (!gpx_read(gpxPath, &doc, error)) return false;
    if (doc.waypoints.empty()) {
        *error = gpxPath + ": holds no waypoints (wpt)";
        return false;
    }
    return append_lines(wayPath, doc.waypoints, count, error);
}

bool gpx_import_route(const std::string& gpxPath, const std::string& listPath, const std::string& routeName,
                      int* count, std::string* error)
{
    GpxDocument doc;
    if (!gpx_read(gpxPath, &doc, error)) return false;
    // Points into doc, so doc must live until the lines are appended. An empty routeName takes the
    // first route in the file; where several share the name, the first one is used.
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
    if (route->points.empty()) {
        *error = gpxPath + ": the route " + route->name + " has no points (rtept)";
        return false;
    }
    return append_lines(listPath, route->points, count, error);
}

bool gpx_export_waypoints(const std::string& wayPath, const std::string& gpxPath, bool asRoute,
                          const std::string& creator, int* count, std::string* error)
{
    if (!readable(wayPath, error)) return false;
    WaypointLineList list;
    load_waypoint_file(&list, wayPath.c_str(), nullptr);
    std::vector<GpxPoint> points;
    for (const WaypointLine& entry : list.entries) {
        // A line of nothing but blanks is no place anyone saved.
        if (entry.line.find_first_not_of(" \t") == std::string::npos) continue;
        points.push_back(gpx_point_from_waypoint_line(entry));
    }
    // The points hold their own strings, so the list can go before they are used.
    free_waypoint_list(&list);
    if (points.empty()) {
        *error = wayPath + ": holds no waypoints";
        return false;
    }
    // base_name gives the route its name from the waypoint file. *count is set before the write,
    // so it means something only when the result is true.
    GpxDocument doc;
    if (asRoute) doc.routes.push_back(GpxPath{base_name(wayPath), points});
    else doc.waypoints = points;
    *count = static_cast<int>(points.size());
    return gpx_write(gpxPath, doc, creator, error);
}

bool gpx_export_track(const std::string& logPath, const std::string& gpxPath, const std::string& creator,
                      int* count, std::string* error)
{
    std::vector<TrackPoint> track;
    std::string reason;
    if (!log_track_read(logPath.c_str(), &track, &reason)) {
        *error = logPath + ": " + reason;
        return false;
    }
    if (track.empty()) {
        *error = logPath + ": holds no position sentences";
        return false;
    }
    GpxPath trk{base_name(logPath), {}};
    for (const TrackPoint& t : track) {
        GpxPoint p;
        // Log positions are minutes of arc with west positive: a longitude of 750 becomes -12.5
        // degrees.
        p.latitude = t.latitude / 60.0;
        p.longitude = -t.longitude / 60.0;
        p.hasElevation = t.hasAltitude;
        // Copied even when there is no altitude; put_point looks at hasElevation and then ignores
        // it.
        p.elevation = t.altitude;
        p.time = track_time(t);
        trk.points.push_back(p);
    }
    GpxDocument doc;
    doc.tracks.push_back(trk);
    *count = static_cast<int>(trk.points.size());
    return gpx_write(gpxPath, doc, creator, error);
}
