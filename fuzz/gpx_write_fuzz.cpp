// The GPX writer's output read back by the reader: a waypoint file (first
// byte even) or a recorded log (odd) as rovan-gpx exports it. Every point
// written is GPX the reader takes whole, back at the same position (to the
// nine decimals of a degree written), elevation (to three), name, tags and
// time; imported again, each waypoint is one whole line at the same place.
//
// Seeds: gpxlines
#include <cmath>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "gpx/gpx.h"
#include "gpx/gpx_convert.h"
#include "nav/coordinates.h"
#include "nav/waypoint_file.h"
#include "receiver/log_track.h"

namespace {

bool near(double x, double y, double decimals) { return std::fabs(x - y) <= 0.5 * decimals + std::fabs(x) * 1e-15; }

bool same(const GpxPoint& a, const GpxPoint& b)
{
    // E180 is written as W180, the same meridian.
    const bool sameMeridian = near(a.longitude, b.longitude, 1e-9) || near(std::fabs(a.longitude - b.longitude), 360, 1e-9);
    return near(a.latitude, b.latitude, 1e-9) && sameMeridian &&
           a.hasElevation == b.hasElevation && (!a.hasElevation || near(a.elevation, b.elevation, 1e-3)) &&
           a.name == b.name && a.type == b.type && a.time == b.time;
}

// The line an import makes of a point read back: whole, and at its place
// to the four decimals of a minute it writes.
void check_line(const GpxPoint& p)
{
    const std::string line = waypoint_line_from_gpx(p);
    FUZZ_CHECK(line.size() <= WAYPOINT_LINE_MAX);
    FUZZ_CHECK(line.find_first_of(std::string("\n\r\0", 3)) == std::string::npos);
    double number[3];
    std::string reason;
    FUZZ_CHECK(waypoint_line_position(line.c_str(), number, &reason));
    // Half a ten-thousandth of a minute, and the nine decimals of a degree.
    FUZZ_CHECK(std::fabs(nmea_to_degrees(number[0]) - p.latitude) <= 0.5e-4 / 60 + 1e-9);
    FUZZ_CHECK(std::fabs(-nmea_to_degrees(number[1]) - p.longitude) <= 0.5e-4 / 60 + 1e-9);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzBytes in{data, size};
    const bool log = in.take() & 1;
    const std::string path = fuzz_file(log ? "in.log" : "in.way");
    fuzz_write(path, in.rest());

    std::vector<GpxPoint> points;
    std::string error;
    if (log) {
        std::vector<TrackPoint> track;
        FUZZ_CHECK(log_track_read(path.c_str(), &track, &error));
        for (const TrackPoint& t : track) points.push_back(gpx_point_from_track_point(t));
    } else {
        std::vector<WaypointFileLine> lines;
        FUZZ_CHECK(waypoint_file_lines(path, &lines, &error));
        for (WaypointFileLine& line : lines) {
            GpxPoint p;
            if (!line.tooLong && gpx_point_from_waypoint_line(waypoint_line_of(line.text), &p, &error))
                points.push_back(p);
        }
    }
    if (points.empty()) return 0;

    GpxDocument doc;
    (log ? doc.tracks : doc.routes).push_back(GpxPath{"fuzz", points, {}});
    if (!log) doc.waypoints = points;
    GpxDocument back;
    FUZZ_CHECK(gpx_read_text("out.gpx", gpx_write_text(doc, "fuzz"), &back, &error));
    FUZZ_CHECK(back.waypointsSkipped.count == 0);
    const std::vector<GpxPath>& paths = log ? back.tracks : back.routes;
    FUZZ_CHECK(paths.size() == 1 && paths[0].skipped.count == 0 && paths[0].points.size() == points.size());
    FUZZ_CHECK(back.waypoints.size() == doc.waypoints.size());
    for (size_t i = 0; i < points.size(); ++i) {
        FUZZ_CHECK(same(points[i], paths[0].points[i]));
        if (!log) FUZZ_CHECK(same(points[i], back.waypoints[i]));
        check_line(paths[0].points[i]);
    }
    return 0;
}
