// rovan-mapmake: turns a georeferenced raster into a calibrated ROVAN map,
// describes a map, or exports one as a GeoTIFF. Only the arguments are
// read here; the work is in src/map/map_maker.cpp.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "map/map_maker.h"
#include "platform/files/file_replace.h"
#include "rovan_version.h"

namespace {

const char USAGE[] =
    "Usage: rovan-mapmake [OPTIONS] RASTER MAP.pcx\n"
    "       rovan-mapmake --info MAP.pcx\n"
    "       rovan-mapmake --export MAP.pcx OUT.tif\n"
    "\n"
    "Makes a ROVAN map from a georeferenced raster: a GeoTIFF, a PNG or JPEG\n"
    "with its world file and .prj, a VRT, or any other raster GDAL reads with\n"
    "a coordinate system. The raster is warped to longitude and latitude\n"
    "(WGS 84), scaled, turned into black and white and written as a one-bit\n"
    "PCX map with its calibration filled in, and its row index (MAP.ind)\n"
    "beside it. Rasters larger than memory are read a strip at a time; the\n"
    "warp runs on every core (GDAL_NUM_THREADS sets how many threads).\n"
    "\n"
    "Size (default: about the raster's own resolution; a side not given\n"
    "follows from the shape of the area on the ground):\n"
    "  -W, --width N              map width in pixels\n"
    "  -H, --height N             map height in pixels\n"
    "  -p, --pixels-per-minute P  rows per minute of latitude, with columns\n"
    "                             that cover the same ground distance\n"
    "                             (not with --width or --height)\n"
    "A map holds at most 65536 pixels a side.\n"
    "\n"
    "Black and white:\n"
    "  -t, --tone MODE            threshold: crisp line art (scanned maps,\n"
    "                             charts); dither: error diffusion for shaded\n"
    "                             or photographic rasters; auto (default):\n"
    "                             threshold when the raster is nearly all\n"
    "                             black and white, else dither\n"
    "  -T, --threshold N          grey level 0-255 below which a pixel is\n"
    "                             black (default 128)\n"
    "\n"
    "Other:\n"
    "  -q, --quiet                no progress on standard error\n"
    "      --info MAP.pcx         print the map's size, scales and the\n"
    "                             latitude and longitude of its corners\n"
    "      --export MAP.pcx OUT.tif\n"
    "                             write a calibrated map as a one-bit GeoTIFF\n"
    "                             in longitude and latitude, to check it in\n"
    "                             QGIS or GDAL\n"
    "      --help                 show this text\n"
    "      --version              show the version\n"
    "\n"
    "Example:\n"
    "  rovan-mapmake --width 4000 topo.tif maps/topo.pcx\n"
    "\n"
    "Exit status: 0 done, 1 the raster or map could not be made, 2 wrong\n"
    "arguments.\n";

int usage_error(const std::string& message)
{
    fprintf(stderr, "rovan-mapmake: %s\nTry 'rovan-mapmake --help'.\n", message.c_str());
    return 2;
}

bool whole_number(const std::string& text, long low, long high, long* out)
{
    char* end = nullptr;
    long v = strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < low || v > high) return false;
    *out = v;
    return true;
}

int fail(const std::string& error)
{
    fprintf(stderr, "rovan-mapmake: %s\n", error.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // Ctrl+C while a map is made leaves no half-made map beside the old one.
    file_replace_end_on_signals();
    std::vector<std::string> args(argv + 1, argv + argc);
    MapMakeOptions options;
    std::vector<std::string> files;
    std::string info, exportMap;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) return false;
            *out = args[++i];
            return true;
        };
        std::string v;
        long n = 0;
        if (a == "--help") {
            fputs(USAGE, stdout);
            return 0;
        } else if (a == "--version") {
            printf("rovan-mapmake %s\n", ROVAN_VERSION);
            return 0;
        } else if (a == "-W" || a == "--width" || a == "-H" || a == "--height") {
            if (!value(&v) || !whole_number(v, 1, 1L << 30, &n)) return usage_error(a + " needs a number of pixels");
            (a == "-W" || a == "--width" ? options.width : options.height) = static_cast<int32_t>(n);
        } else if (a == "-p" || a == "--pixels-per-minute") {
            char* end = nullptr;
            if (!value(&v) || (options.pixelsPerMinute = strtod(v.c_str(), &end), *end != '\0') ||
                !(options.pixelsPerMinute > 0))
                return usage_error(a + " needs a number above 0");
        } else if (a == "-t" || a == "--tone") {
            if (!value(&v)) return usage_error(a + " needs auto, threshold or dither");
            if (v == "auto") options.tone = MapTone::Auto;
            else if (v == "threshold") options.tone = MapTone::Threshold;
            else if (v == "dither") options.tone = MapTone::Dither;
            else return usage_error("unknown tone '" + v + "' (auto, threshold or dither)");
        } else if (a == "-T" || a == "--threshold") {
            if (!value(&v) || !whole_number(v, 0, 255, &n)) return usage_error(a + " needs a grey level 0-255");
            options.threshold = static_cast<int>(n);
        } else if (a == "-q" || a == "--quiet") {
            options.progress = false;
        } else if (a == "--info") {
            if (!value(&info)) return usage_error("--info needs a map");
        } else if (a == "--export") {
            if (!value(&exportMap)) return usage_error("--export needs a map and a GeoTIFF");
        } else if (a == "--") {
            files.insert(files.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            return usage_error("unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    if (options.pixelsPerMinute > 0 && (options.width || options.height))
        return usage_error("--pixels-per-minute goes without --width and --height");

    std::string error, text;
    if (!info.empty()) {
        if (!files.empty()) return usage_error("--info takes one map");
        if (!map_summary(info, &text, &error)) return fail(error);
        fputs(text.c_str(), stdout);
        return 0;
    }
    if (!exportMap.empty()) {
        if (files.size() != 1) return usage_error("--export needs a map and a GeoTIFF");
        return map_export_geotiff(exportMap, files[0], &error) ? 0 : fail(error);
    }
    if (files.size() != 2) return usage_error("give a raster and the map to make");
    options.input = files[0];
    options.output = files[1];
    return map_make(options, &error) ? 0 : fail(error);
}
