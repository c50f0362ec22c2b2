// The GPX reader: any file either reads or fails with "PATH:LINE: reason";
// what reads has positions that are numbers and writes a document that reads
// back to the same points (positions to the nine decimals written, elevations
// to three) and is a fixed point: written again, it is the same file.
//
// Seeds: gpx
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "gpx/gpx.h"

namespace {

void check_points(const std::vector<GpxPoint>& points)
{
    for (const GpxPoint& p : points) {
        FUZZ_CHECK(!std::isnan(p.latitude) && !std::isnan(p.longitude));
        if (p.hasElevation) FUZZ_CHECK(!std::isnan(p.elevation));
    }
}

bool same(const GpxPoint& a, const GpxPoint& b)
{
    auto near = [](double x, double y, double decimals) {
        return std::fabs(x - y) <= 0.5 * decimals + std::fabs(x) * 1e-15;
    };
    return near(a.latitude, b.latitude, 1e-9) && near(a.longitude, b.longitude, 1e-9) &&
           a.hasElevation == b.hasElevation && (!a.hasElevation || near(a.elevation, b.elevation, 1e-3)) &&
           a.name == b.name && a.type == b.type && a.time == b.time;
}

bool same(const std::vector<GpxPath>& a, const std::vector<GpxPath>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].points.size() != b[i].points.size()) return false;
        for (size_t j = 0; j < a[i].points.size(); ++j)
            if (!same(a[i].points[j], b[i].points[j])) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz_file("in.gpx");
    fuzz_write(path, data, size);
    GpxDocument doc;
    std::string error;
    if (!gpx_read(path, &doc, &error)) {
        FUZZ_CHECK(error.rfind(path + ":", 0) == 0);
        return 0;
    }
    check_points(doc.waypoints);
    for (const GpxPath& r : doc.routes) check_points(r.points);
    for (const GpxPath& t : doc.tracks) check_points(t.points);

    const std::string out = fuzz_file("out.gpx");
    FUZZ_CHECK(gpx_write(out, doc, "fuzz", &error));
    GpxDocument back;
    FUZZ_CHECK(gpx_read(out, &back, &error));
    FUZZ_CHECK(back.waypoints.size() == doc.waypoints.size());
    for (size_t i = 0; i < doc.waypoints.size(); ++i) FUZZ_CHECK(same(back.waypoints[i], doc.waypoints[i]));
    FUZZ_CHECK(same(back.routes, doc.routes));
    FUZZ_CHECK(same(back.tracks, doc.tracks));
    const std::string again = fuzz_file("again.gpx");
    FUZZ_CHECK(gpx_write(again, back, "fuzz", &error));
    FUZZ_CHECK(fuzz_read(again) == fuzz_read(out));
    return 0;
}
