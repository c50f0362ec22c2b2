// rovan-mapmake on vector data written here: an OpenStreetMap extract and an
// S-57 cell drawn through the built-in styles, a projected GeoPackage
// through a style file of the test's own. Lines, fills and symbols land
// within a pixel of where GDAL's coordinates put them by the chart's own
// calibration; labels are there in the program's fonts and apart; map sets
// are made at their scales; the errors a user meets are clear.
#include <gtest/gtest.h>

#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "map/map_projection.h"
#include "map/pcx_file.h"
#include "support/tool_run.h"
#include "tools/chart_fixture.h"

namespace {

// The screen's small and large fonts, in which the chart sets its labels.
constexpr int SMALL = 0x0808, LARGE = 0x0A0B;

ProgramResult mapmake(const std::vector<std::string>& args) { return run_tool(ROVAN_MAPMAKE_BINARY, args); }

MapPixel pixel_of(const MapInfo& info, LonLat p)
{
    return map_to_pixel(info.calibration, static_cast<float>(p.lat * 60.0), static_cast<float>(-p.lon * 60.0));
}

// Ink pixels in the square of side 2 x half + 1 round (x, y).
int ink_in(const MapBits& m, int x, int y, int half)
{
    int n = 0;
    for (int py = y - half; py <= y + half; ++py)
        for (int px = x - half; px <= x + half; ++px) n += m.at(px, py);
    return n;
}

// The run of ink along a row through (x, y).
int run_across(const MapBits& m, int x, int y)
{
    if (!m.at(x, y)) return 0;
    int left = x, right = x;
    while (left > 0 && m.at(left - 1, y)) --left;
    while (right + 1 < m.width && m.at(right + 1, y)) ++right;
    return right - left + 1;
}

bool inside_any(const std::vector<TextFound>& boxes, int x, int y, int margin)
{
    for (const TextFound& b : boxes)
        if (x >= b.x - margin && x < b.x + b.width + margin && y >= b.y - margin && y < b.y + b.height + margin)
            return true;
    return false;
}

class ChartMake : public ::testing::Test {
protected:
    void SetUp() override { write_file(dir.file("coast.osm"), osm_xml()); }
    TempDir dir;
};

TEST_F(ChartMake, OpenStreetMapCoastRoadsRiverAndPlacesLandWhereTheirCoordinatesSay)
{
    const std::string chart = dir.file("coast.pcx");
    // 997 pixels wide: no point of the data falls on a pixel's edge.
    ProgramResult made = mapmake({"-q", "--width", "997", dir.file("coast.osm"), chart});
    ASSERT_EQ(made.status, 0) << made.err;
    MapInfo info;
    ASSERT_EQ(map_read_info(chart, &info), 1);
    EXPECT_EQ(info.width, 997);
    // The chart covers the extract's bounds.
    MapPixel corner = pixel_of(info, OSM_NORTH_EAST);
    EXPECT_NEAR(corner.x, info.width, 1);
    EXPECT_NEAR(pixel_of(info, OSM_SOUTH_WEST).y, info.height, 1);
    MapBits bits = read_map_bits(chart);

    // Labels: each name once, in its font, no two on each other, each by
    // the place it names (a line's name by the middle of its length).
    struct Label {
        const char* text;
        int font;
        LonLat at;
    } labels[] = {
        {"Zadar", LARGE, {15.230, 44.140}}, {"Nin", LARGE, {15.262, 44.135}}, {"Bibinje", SMALL, {15.288, 44.155}},
        {"Krka", SMALL, {15.250, 44.136}},  {"D8", SMALL, {15.245, 44.1415}},
    };
    std::vector<TextFound> boxes;
    for (const Label& l : labels) {
        SCOPED_TRACE(l.text);
        std::vector<TextFound> found = find_text(bits, l.text, l.font);
        ASSERT_EQ(found.size(), 1u);
        MapPixel at = pixel_of(info, l.at);
        EXPECT_LT(std::abs(found[0].x + found[0].width / 2 - at.x), 40);
        EXPECT_LT(std::abs(found[0].y + found[0].height / 2 - at.y), 20);
        boxes.push_back(found[0]);
    }
    // Nin is a town: its symbol on its point, its name beside it.
    MapPixel nin = pixel_of(info, {15.262, 44.135});
    EXPECT_EQ(bits.at(nin.x, nin.y), 1);
    EXPECT_GT(boxes[1].x, nin.x + 3);
    // Two villages on one spot: their names both fit, one above the other, or one gives way.
    std::vector<TextFound> preko = find_text(bits, "Preko", SMALL), kali = find_text(bits, "Kali", SMALL);
    EXPECT_GE(preko.size() + kali.size(), 1u);
    boxes.insert(boxes.end(), preko.begin(), preko.end());
    boxes.insert(boxes.end(), kali.begin(), kali.end());
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(boxes_overlap(boxes[i], boxes[j])) << i << " " << j;

    // Every way's line within a pixel of its points, except under a label's
    // cleared box; a track's dashes leave gaps.
    for (const OsmWay& w : osm_ways()) {
        SCOPED_TRACE(w.value);
        int samples = 0, inked = 0, near = 0;
        for (size_t i = 1; i < w.points.size(); ++i)
            for (int s = 0; s <= 200; ++s) {
                const double t = s / 200.0;
                const LonLat p{w.points[i - 1].lon + (w.points[i].lon - w.points[i - 1].lon) * t,
                               w.points[i - 1].lat + (w.points[i].lat - w.points[i - 1].lat) * t};
                MapPixel px = pixel_of(info, p);
                if (px.x < 1 || px.y < 1 || px.x >= info.width - 1 || px.y >= info.height - 1) continue;
                if (inside_any(boxes, px.x, px.y, 2) || (std::abs(px.x - nin.x) < 8 && std::abs(px.y - nin.y) < 8))
                    continue;
                ++samples;
                inked += bits.at(px.x, px.y);
                near += ink_near(bits, px.x, px.y);
            }
        ASSERT_GT(samples, 50);
        if (std::string(w.value) == "track") {
            EXPECT_GT(inked, samples * 3 / 10);
            EXPECT_LT(inked, samples * 9 / 10);
        } else {
            EXPECT_EQ(near, samples);
        }
    }
    // Roads by class in their widths, across a row clear of other lines.
    const int row = pixel_of(info, {15.2, 44.130}).y;
    struct Width {
        double lon;
        int pixels;
    } widths[] = {{15.215, 4}, {15.245, 3}, {15.275, 1}};
    for (const Width& w : widths) {
        SCOPED_TRACE(w.pixels);
        const int x = pixel_of(info, {w.lon, 44.130}).x;
        EXPECT_EQ(run_across(bits, x, row), w.pixels);
    }
    // Nothing where there is nothing.
    const MapPixel empty = pixel_of(info, {15.26, 44.145});
    EXPECT_EQ(ink_in(bits, empty.x, empty.y, 5), 0);
}

// A chart too large for one band is drawn band by band, a pass over the
// data each: lines, dashes, patterns, symbols and labels that cross from
// one band to the next come out as in one band.
TEST_F(ChartMake, AChartDrawnInBandsIsTheChartDrawnWhole)
{
    const std::string cell = dir.file("TEST0001.000");
    ASSERT_TRUE(write_s57_cell(dir, cell));
    for (const std::string& source : {dir.file("coast.osm"), cell}) {
        SCOPED_TRACE(source);
        ProgramResult whole = mapmake({"-q", "--width", "997", source, dir.file("whole.pcx")});
        ASSERT_EQ(whole.status, 0) << whole.err;
        ProgramResult banded = run_program({ROVAN_MAPMAKE_BINARY, "-q", "--width", "997", source, dir.file("bands.pcx")},
                                           {"ROVAN_CHART_BAND_ROWS=7"});
        ASSERT_EQ(banded.status, 0) << banded.err;
        EXPECT_TRUE(read_map_bits(dir.file("whole.pcx")).pixels == read_map_bits(dir.file("bands.pcx")).pixels);
    }
}

TEST_F(ChartMake, AnS57CellWrittenByGdalIsDrawnAsASeaChart)
{
    const std::string cell = dir.file("TEST0001.000");
    ASSERT_TRUE(write_s57_cell(dir, cell)) << CPLGetLastErrorMsg();
    const std::string chart = dir.file("sea.pcx");
    ProgramResult made = mapmake({"-q", "--width", "900", cell, chart});
    ASSERT_EQ(made.status, 0) << made.err;
    MapInfo info;
    ASSERT_EQ(map_read_info(chart, &info), 1);
    MapBits bits = read_map_bits(chart);
    auto quarter = [](const S57Square& q) {
        return LonLat{q.low.lon + (q.high.lon - q.low.lon) / 4, q.low.lat + (q.high.lat - q.low.lat) / 4};
    };
    // The island filled; its name on it.
    const MapPixel land = pixel_of(info, quarter(S57_ISLAND));
    EXPECT_EQ(ink_in(bits, land.x, land.y, 3), 49);
    EXPECT_EQ(find_text(bits, "Otok", SMALL).size(), 1u);
    // The shallow area shaded lightly, the deep one left white.
    const MapPixel shallow = pixel_of(info, quarter(S57_SHALLOW)), deep = pixel_of(info, quarter(S57_DEEP));
    const int shade = ink_in(bits, shallow.x, shallow.y, 8);
    EXPECT_GT(shade, 289 / 32);
    EXPECT_LT(shade, 289 / 4);
    EXPECT_EQ(ink_in(bits, deep.x, deep.y, 8), 0);
    // The island's edges within a pixel of where the cell puts them; the
    // shading inside the shallow area's edges, to a step of its pattern.
    const MapPixel a = pixel_of(info, S57_ISLAND.low), b = pixel_of(info, S57_ISLAND.high);
    for (int x = a.x + 2; x < b.x - 2; ++x) {
        EXPECT_TRUE(ink_near(bits, x, a.y) && !bits.at(x, a.y + 2)) << x;
        EXPECT_TRUE(ink_near(bits, x, b.y) && !bits.at(x, b.y - 2)) << x;
    }
    for (int y = b.y + 2; y < a.y - 2; ++y) {
        EXPECT_TRUE(ink_near(bits, a.x, y) && !bits.at(a.x - 2, y)) << y;
        EXPECT_TRUE(ink_near(bits, b.x, y) && !bits.at(b.x + 2, y)) << y;
    }
    const MapPixel low = pixel_of(info, S57_SHALLOW.low), high = pixel_of(info, S57_SHALLOW.high);
    int west = info.width, east = 0, north = info.height, south = 0;
    for (int y = high.y - 10; y <= low.y + 10; ++y)
        for (int x = low.x - 10; x <= std::min(high.x + 10, info.width - 1); ++x)
            if (bits.at(x, y)) {
                west = std::min(west, x);
                east = std::max(east, x);
                north = std::min(north, y);
                south = std::max(south, y);
            }
    EXPECT_NEAR(west, low.x, 8);
    EXPECT_NEAR(east, high.x, 8);
    EXPECT_NEAR(north, high.y, 8);
    EXPECT_NEAR(south, low.y, 8);
    // The depth contour dashed along its line.
    const MapPixel from = pixel_of(info, S57_CONTOUR_FROM), to = pixel_of(info, S57_CONTOUR_TO);
    int inked = 0;
    for (int x = from.x + 1; x < to.x; ++x) inked += ink_near(bits, x, from.y) ? bits.at(x, from.y) : 0;
    EXPECT_GT(inked, (to.x - from.x) * 3 / 10);
    EXPECT_LT(inked, (to.x - from.x) * 8 / 10);
    // Soundings as figures centred on their points.
    for (const S57Sounding& s : s57_soundings()) {
        if (!s.shown) continue;
        SCOPED_TRACE(s.shown);
        std::vector<TextFound> found = find_text(bits, s.shown, SMALL);
        ASSERT_EQ(found.size(), 1u);
        const MapPixel at = pixel_of(info, s.at);
        EXPECT_LE(std::abs(found[0].x + found[0].width / 2 - at.x), 1);
        EXPECT_LE(std::abs(found[0].y + found[0].height / 2 - at.y), 1);
    }
    // The buoy and the light as symbols on their points, the light's name beside it.
    for (LonLat p : {S57_BUOY, S57_LIGHT}) {
        const MapPixel at = pixel_of(info, p);
        EXPECT_EQ(bits.at(at.x, at.y), 1);
        const int ink = ink_in(bits, at.x, at.y, 4);
        EXPECT_GT(ink, 8);
        EXPECT_LT(ink, 60);
    }
    std::vector<TextFound> light = find_text(bits, "Svjetlo", SMALL);
    ASSERT_EQ(light.size(), 1u);
    EXPECT_GT(light[0].x, pixel_of(info, S57_LIGHT).x + 3);
}

TEST_F(ChartMake, TheShallowSettingDecidesWhichDepthAreasAreShaded)
{
    const std::string cell = dir.file("TEST0001.000");
    ASSERT_TRUE(write_s57_cell(dir, cell));
    struct Case {
        const char* legend;
        std::vector<std::string> args;
        bool shallowShaded, deepShaded;
    } cases[] = {
        {"the style's 10 m", {}, true, false},
        {"30 m", {"--shallow", "30"}, true, true},
        {"0 m", {"--shallow", "0"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-q", "--width", "600", cell, dir.file("sea.pcx")});
        ProgramResult made = mapmake(args);
        ASSERT_EQ(made.status, 0) << made.err;
        MapInfo info;
        ASSERT_EQ(map_read_info(dir.file("sea.pcx"), &info), 1);
        MapBits bits = read_map_bits(dir.file("sea.pcx"));
        const MapPixel shallow = pixel_of(info, {15.07, 44.015}), deep = pixel_of(info, {15.07, 44.040});
        EXPECT_EQ(ink_in(bits, shallow.x, shallow.y, 6) > 0, c.shallowShaded);
        EXPECT_EQ(ink_in(bits, deep.x, deep.y, 6) > 0, c.deepShaded);
    }
}

// A GeoPackage of roads in UTM zone 33 north: the chart maker moves them to
// longitude and latitude as GDAL does, and a style file of the user's own
// draws them.
TEST_F(ChartMake, AProjectedGeoPackageIsDrawnThroughAStyleFile)
{
    GDALAllRegister();
    const std::string gpkg = dir.file("roads.gpkg");
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GPKG"), gpkg.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    ASSERT_NE(ds, nullptr);
    OGRSpatialReferenceH utm = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(utm, 32633);
    OGRLayerH layer = GDALDatasetCreateLayer(ds, "roads", utm, wkbLineString, nullptr);
    OGRFieldDefnH kind = OGR_Fld_Create("kind", OFTString);
    OGR_L_CreateField(layer, kind, TRUE);
    OGR_Fld_Destroy(kind);
    struct Road {
        const char* kind;
        std::vector<std::pair<double, double>> points;   // UTM metres
    } roads[] = {
        {"main", {{400000, 4880000}, {404000, 4883000}, {408000, 4881000}}},
        {"lane", {{400500, 4884000}, {407500, 4884500}}},
    };
    for (const Road& r : roads) {
        OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        OGR_F_SetFieldString(f, 0, r.kind);
        OGRGeometryH line = OGR_G_CreateGeometry(wkbLineString);
        for (auto [x, y] : r.points) OGR_G_AddPoint_2D(line, x, y);
        OGR_F_SetGeometryDirectly(f, line);
        ASSERT_EQ(OGR_L_CreateFeature(layer, f), OGRERR_NONE);
        OGR_F_Destroy(f);
    }
    GDALClose(ds);
    write_file(dir.file("roads.style"), "# main roads wide, lanes thin\nroads kind=main : line 3\nroads kind!=main : line 1\n");

    ProgramResult made = mapmake({"-q", "--style", dir.file("roads.style"), "--width", "800", gpkg, dir.file("roads.pcx")});
    ASSERT_EQ(made.status, 0) << made.err;
    MapInfo info;
    ASSERT_EQ(map_read_info(dir.file("roads.pcx"), &info), 1);
    MapBits bits = read_map_bits(dir.file("roads.pcx"));

    OGRSpatialReferenceH wgs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(wgs, 4326);
    OSRSetAxisMappingStrategy(wgs, OAMS_TRADITIONAL_GIS_ORDER);
    OSRSetAxisMappingStrategy(utm, OAMS_TRADITIONAL_GIS_ORDER);
    OGRCoordinateTransformationH toDegrees = OCTNewCoordinateTransformation(utm, wgs);
    for (const Road& r : roads) {
        SCOPED_TRACE(r.kind);
        int samples = 0, near = 0;
        for (size_t i = 1; i < r.points.size(); ++i)
            for (int s = 0; s <= 100; ++s) {
                double x = r.points[i - 1].first + (r.points[i].first - r.points[i - 1].first) * s / 100.0;
                double y = r.points[i - 1].second + (r.points[i].second - r.points[i - 1].second) * s / 100.0;
                ASSERT_TRUE(OCTTransform(toDegrees, 1, &x, &y, nullptr));
                MapPixel p = pixel_of(info, {x, y});
                if (p.x < 1 || p.y < 1 || p.x >= info.width - 1 || p.y >= info.height - 1) continue;
                ++samples;
                near += ink_near(bits, p.x, p.y);
            }
        EXPECT_GT(samples, 90);
        EXPECT_EQ(near, samples);
    }
    OCTDestroyCoordinateTransformation(toDegrees);
    OSRDestroySpatialReference(wgs);
    OSRDestroySpatialReference(utm);
}

TEST_F(ChartMake, ErrorsNameTheFileOrTheStyleLineAndMakeNoChart)
{
    write_file(dir.file("paint.style"), "lines highway=* : line 1\n\nlines : paint red\n");
    write_file(dir.file("unset.style"), "multipolygons height<tall : fill dots\n");
    write_file(dir.file("empty.geojson"), "{\"type\":\"FeatureCollection\",\"features\":[]}");
    write_file(dir.file("empty.style"), "empty : line 1\n");
    // The extract ends inside its second way: GDAL reports the fault while
    // it still hands out the features it read before it.
    write_file(dir.file("cut.osm"), osm_xml().substr(0, 1500));
    struct Case {
        const char* legend;
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {"unknown style", {"--style", "nautical", dir.file("coast.osm"), dir.file("out.pcx")}, 1,
         "nautical: No such file or directory (the built-in styles are land, sea)"},
        {"a drawing the style has not", {"--style", dir.file("paint.style"), dir.file("coast.osm"), dir.file("out.pcx")},
         1, "paint.style:3: unknown drawing 'paint'"},
        {"a setting the style has not", {"--style", dir.file("unset.style"), dir.file("coast.osm"), dir.file("out.pcx")},
         1, "unset.style:1: 'tall' is neither a number nor a setting"},
        {"a style for other data", {"--style", "sea", dir.file("coast.osm"), dir.file("out.pcx")}, 1,
         "coast.osm: the style sea draws none of its layers (points, lines, multilinestrings, multipolygons"},
        {"an extract cut short", {dir.file("cut.osm"), dir.file("out.pcx")}, 1,
         "cut.osm: can't read it: An error occurred during the parsing of data"},
        {"no features", {"--style", dir.file("empty.style"), dir.file("empty.geojson"), dir.file("out.pcx")}, 1,
         "empty.geojson: it holds no features with a place on the earth"},
        {"too large", {"--width", "70000", dir.file("coast.osm"), dir.file("out.pcx")}, 1,
         "is larger than a PCX map holds"},
        {"a set of four", {"--set", dir.file("set"), "--set-maps", "4", dir.file("coast.osm")}, 2, "--set-maps needs 2 or 3"},
        {"a set and a map", {"--set", dir.file("set"), dir.file("coast.osm"), dir.file("out.pcx")}, 2,
         "--set takes one source"},
        {"a shallow depth that is none", {"--shallow", "deep", dir.file("coast.osm"), dir.file("out.pcx")}, 2,
         "--shallow needs a depth in metres"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ProgramResult r = mapmake(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.pcx")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("set")));
    }
}

// A set: three maps (or two) of one area, each calibrated and indexed, each
// three times fewer pixels a minute than the one before, in a folder made
// for them; from vector data and from a raster alike.
TEST_F(ChartMake, ASetHoldsTheAreaAtScalesAThirdApart)
{
    DrawnRaster raster = drawn_marks(300, 200, {{100, 100}}, 3);
    ASSERT_TRUE(save_raster(raster, dir.file("utm.tif")));
    struct Case {
        const char* legend;
        std::vector<std::string> args;
        std::string name;
        int maps;
    } cases[] = {
        {"vector, three maps", {"--width", "1800", dir.file("coast.osm")}, "coast", 3},
        {"vector, two maps", {"--set-maps", "2", "--width", "900", dir.file("coast.osm")}, "coast", 2},
        {"raster", {"--width", "900", dir.file("utm.tif")}, "utm", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const std::string folder = dir.file(std::string("sets/") + c.legend);
        std::vector<std::string> args = {"--set", folder};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProgramResult made = mapmake(args);
        ASSERT_EQ(made.status, 0) << made.err;
        std::vector<MapInfo> maps;
        std::string listed;
        for (int i = 1; i <= c.maps; ++i) {
            const std::string path = folder + "/" + c.name + "-" + std::to_string(i) + ".pcx";
            listed += path + "\n";
            MapInfo info;
            ASSERT_EQ(map_read_info(path, &info), 1) << path;
            EXPECT_TRUE(calibration_usable(info.calibration));
            EXPECT_TRUE(std::filesystem::exists(folder + "/" + c.name + "-" + std::to_string(i) + ".ind"));
            maps.push_back(info);
        }
        EXPECT_FALSE(std::filesystem::exists(folder + "/" + c.name + "-" + std::to_string(c.maps + 1) + ".pcx"));
        EXPECT_EQ(made.out, listed);
        for (size_t i = 1; i < maps.size(); ++i) {
            EXPECT_NEAR(maps[i - 1].calibration.rowsPerMinute / maps[i].calibration.rowsPerMinute, 3.0, 0.05);
            // The same area, to a pixel of the smaller map.
            MapExtent a = map_extent(maps[0]), b = map_extent(maps[i]);
            const double pixel = 1.0 / std::fabs(maps[i].calibration.rowsPerMinute);
            EXPECT_NEAR(a.top, b.top, pixel);
            EXPECT_NEAR(a.left, b.left, 1.0 / std::fabs(maps[i].calibration.columnsPerMinute));
            EXPECT_NEAR(a.bottom, b.bottom, 2 * pixel);
        }
    }
}

// The demo's archipelago drawn through the vector path at build time: a
// set of three maps of the GMT overview's area, the demo's harbours as dots
// where its waypoints are.
TEST(DemoCharts, TheVectorChartsOfZadarAreASetWithTheHarboursOnThem)
{
    std::vector<MapInfo> maps;
    for (int i = 1; i <= 3; ++i) {
        MapInfo info;
        ASSERT_EQ(map_read_info(ROVAN_DEMO_DIR "/charts/zadar-" + std::to_string(i) + ".pcx", &info), 1) << i;
        maps.push_back(info);
    }
    EXPECT_EQ(maps[0].width, 2880);
    MapExtent e = map_extent(maps[0]);
    EXPECT_NEAR(e.top, 44.20f * 60, 0.05);
    EXPECT_NEAR(e.left, -15.00f * 60, 0.05);
    MapBits bits = read_map_bits(ROVAN_DEMO_DIR "/charts/zadar-1.pcx");
    // Zadar ferry quay and Kali in tools/demo/master.way.
    for (LonLat harbour : {LonLat{15 + 13.41 / 60, 44 + 6.90 / 60}, LonLat{15 + 12.36 / 60, 44 + 3.90 / 60}}) {
        MapPixel p = pixel_of(maps[0], harbour);
        EXPECT_EQ(bits.at(p.x, p.y), 1);
    }
}

}  // namespace
