// rovan-mapmake: turns a georeferenced raster or vector data into a
// calibrated ROVAN map (or a set of them at several scales), describes a
// map, or exports one as a GeoTIFF. Only the arguments are read here; the
// work is in src/map/map_maker.cpp, chart_maker.cpp and map_set.cpp.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "map/chart_maker.h"
#include "map/map_maker.h"
#include "map/map_set.h"
#include "platform/files/file_replace.h"
#include "rovan_version.h"

namespace {

const char USAGE[] =
    "Usage: rovan-mapmake [OPTIONS] SOURCE MAP.pcx\n"
    "       rovan-mapmake [OPTIONS] --set FOLDER SOURCE\n"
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
    "Vector data (OpenStreetMap .osm.pbf or .osm, an S-57 chart .000 with its\n"
    "updates, GeoPackage, shapefile, GeoJSON, anything GDAL reads as vector)\n"
    "is drawn as a one-bit chart through a style of rules per layer: water,\n"
    "coast, roads by class, railways, rivers, woods, place names for land;\n"
    "land, shallow depth areas, contours, soundings, buoys, beacons, lights\n"
    "and names at sea. Labels are set in ROVAN's own fonts, never overlapping.\n"
    "\n"
    "Size (default: about the raster's own resolution, 4000 pixels on the\n"
    "longer side for vector data; a side not given follows from the shape of\n"
    "the area on the ground):\n"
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
    "Vector data:\n"
    "      --vector               read the source as vector data (the default\n"
    "                             when it is no raster)\n"
    "      --style STYLE          land (OpenStreetMap), sea (S-57) or a style\n"
    "                             file; default sea for an S-57 chart, else land\n"
    "      --shallow METRES       depth areas shallower than this are shaded\n"
    "                             (the sea style's setting, default 10)\n"
    "\n"
    "Map sets:\n"
    "      --set FOLDER           make maps of the source's area at several\n"
    "                             scales in FOLDER (made when missing):\n"
    "                             NAME-1.pcx as the size options ask, each next\n"
    "                             with 3 times fewer pixels a minute; the Map\n"
    "                             view's + and - switch among them\n"
    "      --set-maps N           2 or 3 maps in the set (default 3)\n"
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
    "  rovan-mapmake --set maps/zadar --width 6000 zadar.osm.pbf\n"
    "  rovan-mapmake --style sea US5NY1CM.000 maps/harbour.pcx\n"
    "\n"
    "Exit status: 0 done, 1 the raster or map could not be made, 2 wrong\n"
    "arguments.\n";

// Returns the status so that callers can report and leave in one statement, as in "return
// usage_error(...)". It points to --help and does not print the long text, which would push the
// message off the screen.
int usage_error(const std::string& message)
{
    fprintf(stderr, "rovan-mapmake: %s\nTry 'rovan-mapmake --help'.\n", message.c_str());
    return 2;
}

// Accepts text that is one decimal integer from low to high, both included, and leaves *out alone
// otherwise.
bool whole_number(const std::string& text, long low, long high, long* out)
{
    char* end = nullptr;
    long v = strtol(text.c_str(), &end, 10);
    // The end pointer must have reached the terminator, so "12px" fails at the p. Empty text needs
    // its own test: strtol reads nothing from it and leaves end on the terminator, which would
    // pass as 0. A number too big for long is clamped by strtol to the type's limit and then fails
    // the range test.
    if (text.empty() || *end != '\0' || v < low || v > high) return false;
    *out = v;
    return true;
}

// Status 1 is for work that was tried and failed, as against 2 from usage_error for arguments that
// were refused beforehand.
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
    ChartOptions chart;
    MapSetOptions set;
    // vector is set by --vector and by the options that make sense for vector data alone; when it
    // stays false, the source itself is examined after parsing.
    bool vector = false, setAsked = false;
    std::vector<std::string> files;
    std::string info, exportMap;
    for (size_t i = 0; i < args.size(); ++i) {
        // A reference to the element, not to the index: it still names the option after value()
        // has moved i on, so the error messages below can quote it. args must not grow or shrink
        // inside the loop.
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like, so "--shallow -2" reads -2 as the depth
        // and not as an option. At the end of the arguments it returns false and leaves both i and
        // *out as they were.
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
            // The upper bound, 1073741824, fits in int32_t, so the cast below loses nothing. The
            // 65536 limit of the help text is not tested here.
            if (!value(&v) || !whole_number(v, 1, 1L << 30, &n)) return usage_error(a + " needs a number of pixels");
            (a == "-W" || a == "--width" ? options.width : options.height) = static_cast<int32_t>(n);
        } else if (a == "-p" || a == "--pixels-per-minute") {
            char* end = nullptr;
            // The order matters: value() fails first when nothing follows, so end is not read
            // while null, and the comma operator runs strtod before *end is looked at. Writing !(x
            // > 0) instead of x <= 0 also refuses NaN, and an empty value, which strtod turns into
            // 0.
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
        } else if (a == "--vector") {
            vector = true;
        } else if (a == "--style") {
            // A style implies vector data, so a source that GDAL could also read as a raster is
            // still drawn as a chart.
            if (!value(&chart.style) || chart.style.empty()) return usage_error("--style needs land, sea or a style file");
            vector = true;
        } else if (a == "--shallow") {
            char* end = nullptr;
            double metres = 0;
            // The explicit test for empty text is needed because strtod gives 0 for it with end on
            // the terminator, and 0 is a depth accepted here. "inf" and "nan" are numbers to
            // strtod, so isfinite turns them away.
            if (!value(&v) || (metres = strtod(v.c_str(), &end), *end != '\0') || v.empty() || !std::isfinite(metres))
                return usage_error(a + " needs a depth in metres");
            // Stored as a named setting for the style and not as a field of its own. Repeating the
            // option adds a second entry; it does not replace the first.
            chart.settings.emplace_back("shallow", metres);
            vector = true;
        } else if (a == "--set") {
            if (!value(&set.folder) || set.folder.empty()) return usage_error("--set needs a folder");
            setAsked = true;
        } else if (a == "--set-maps") {
            if (!value(&v) || !whole_number(v, 2, 3, &n)) return usage_error(a + " needs 2 or 3");
            set.maps = static_cast<int>(n);
        } else if (a == "-q" || a == "--quiet") {
            // Besides the progress, this also silences the list of map names printed after --set.
            options.progress = false;
        } else if (a == "--info") {
            // Only remembered here: the rest of the line is still parsed, so a wrong option after
            // --info is reported before the map is opened.
            if (!value(&info)) return usage_error("--info needs a map");
        } else if (a == "--export") {
            // Takes the map alone. The GeoTIFF's name arrives as an ordinary file argument, which
            // is why exactly one file is expected when the export runs.
            if (!value(&exportMap)) return usage_error("--export needs a map and a GeoTIFF");
        } else if (a == "--") {
            // Everything after "--" is a file, even a name that begins with a dash. The loop must
            // end here, or those names would be parsed a second time.
            files.insert(files.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" has size 1 and so goes on to the branch below as a file name.
            return usage_error("unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    // Zero stands for "not given" in this test. That works because the parsing above refuses 0 for
    // each of the three options. The check waits until here so that the order of the options does
    // not matter.
    if (options.pixelsPerMinute > 0 && (options.width || options.height))
        return usage_error("--pixels-per-minute goes without --width and --height");

    std::string error, text;
    // The modes are tried in a fixed order: --info, then --export, then --set, then a single map.
    // Each returns, so when several are asked for, the earliest in this order is the one that
    // runs.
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
    if (setAsked) {
        if (files.size() != 1) return usage_error("--set takes one source: the maps are named after it");
        options.input = files[0];
        // With vector already set, the short circuit skips examining the source. The answer goes
        // into the set's own options because one call serves both kinds of source.
        set.vector = vector || chart_source_is_vector(options.input);
        std::vector<std::string> made;
        const int done = map_set_make(options, chart, set, &made, &error);
        // Printed before the result is looked at, so names already in the list are shown even when
        // the set as a whole failed. They go to standard output, apart from the error message.
        if (options.progress)
            for (const std::string& m : made) printf("%s\n", m.c_str());
        return done ? 0 : fail(error);
    }
    // The order is fixed, source first and map second, and a missing or extra name stops the run
    // before anything is written.
    if (files.size() != 2) return usage_error("give a raster or vector data and the map to make");
    options.input = files[0];
    options.output = files[1];
    // The same choice as for a set, but here it selects between two makers: charts also need the
    // style and settings gathered in chart, while a raster is made from options alone.
    if (vector || chart_source_is_vector(options.input)) return chart_make(options, chart, &error) ? 0 : fail(error);
    return map_make(options, &error) ? 0 : fail(error);
}
