// rovan-mapmake on rasters drawn here in UTM: every drawn mark lands on the
// map pixel that the program's own position conversion gives for GDAL's
// position of the mark; netpbm reads the map as the program does; the index
// is the one the program builds; shades are dithered; --info and --export
// tell the same georeference; and the errors a user meets are clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "map/map_index.h"
#include "map/map_projection.h"
#include "map/pcx_file.h"
#include "map/pcx_fixture.h"
#include "support/small_disk.h"
#include "support/tool_run.h"
#include "tools/raster_fixture.h"

namespace {

// A 600 x 400 raster of 10 m pixels with a 4 x 3 grid of 7 x 7 marks.
std::vector<std::pair<int, int>> mark_centres()
{
    std::vector<std::pair<int, int>> c;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) c.push_back({60 + 160 * i, 60 + 140 * j});
    return c;
}

ProgramResult mapmake(const std::vector<std::string>& args) { return run_tool(ROVAN_MAPMAKE_BINARY, args); }

class MapMake : public ::testing::Test {
protected:
    void SetUp() override
    {
        raster = drawn_marks(600, 400, mark_centres(), 3);
        ASSERT_TRUE(save_raster(raster, dir.file("utm.tif")));
    }
    TempDir dir;
    DrawnRaster raster;
};

TEST_F(MapMake, MarksLandWhereTheMapsCalibrationPutsGdalsPositionsOfThem)
{
    for (const char* width : {"600", "300"}) {
        SCOPED_TRACE(std::string("width ") + width);
        std::string map = dir.file("utm.pcx");
        ProgramResult r = mapmake({"--quiet", "--width", width, dir.file("utm.tif"), map});
        ASSERT_EQ(r.status, 0) << r.err;
        MapInfo info;
        ASSERT_EQ(map_read_info(map, &info), 1);
        ASSERT_TRUE(calibration_usable(info.calibration));
        EXPECT_EQ(info.width, std::stoi(width));
        MapBits bits = read_map_bits(map);
        ASSERT_EQ(bits.height, info.height);
        for (auto [cx, cy] : mark_centres()) {
            // GDAL's position of the mark's centre, and where the map's own
            // conversion puts it (fractional pixels).
            Degrees d = raster_point_degrees(raster, cx + 0.5, cy + 0.5);
            float latitude = static_cast<float>(d.latitude * 60), longitude = static_cast<float>(-d.longitude * 60);
            const MapCalibration& c = info.calibration;
            double fx = (longitude - c.leftLongitude) * static_cast<double>(c.columnsPerMinute);
            double fy = (latitude - c.topLatitude) * static_cast<double>(c.rowsPerMinute);
            MapPixel p = map_to_pixel(c, latitude, longitude);
            // The mark as drawn on the map: the centre of its black pixels.
            double sx = 0, sy = 0, n = 0;
            for (int y = p.y - 10; y <= p.y + 10; ++y)
                for (int x = p.x - 10; x <= p.x + 10; ++x)
                    if (x >= 0 && y >= 0 && x < bits.width && y < bits.height && bits.at(x, y)) {
                        sx += x + 0.5;
                        sy += y + 0.5;
                        ++n;
                    }
            ASSERT_GT(n, 0) << "no mark near pixel " << p.x << ", " << p.y;
            EXPECT_NEAR(sx / n, fx, 1.0) << "mark " << cx << ", " << cy;
            EXPECT_NEAR(sy / n, fy, 1.0) << "mark " << cx << ", " << cy;
            // And back: the position the map gives for the mark's pixel is
            // GDAL's within one pixel.
            MapPosition back = pixel_to_map(c, static_cast<int32_t>(sx / n), static_cast<int32_t>(sy / n));
            EXPECT_LE(std::fabs((back.longitude - longitude) * c.columnsPerMinute), 1.0);
            EXPECT_LE(std::fabs((back.latitude - latitude) * c.rowsPerMinute), 1.0);
        }
        // Nothing but the marks is black: line art keeps its white.
        size_t black = 0;
        for (uint8_t b : bits.pixels) black += b;
        double markArea = 12 * 49.0 * (std::stoi(width) / 600.0) * (std::stoi(width) / 600.0);
        EXPECT_NEAR(static_cast<double>(black), markArea, markArea * 0.5);
    }
}

TEST_F(MapMake, NetpbmReadsTheMapAsTheProgramDoesAndTheIndexIsTheProgramsOwn)
{
    std::string map = dir.file("utm.pcx");
    ASSERT_EQ(mapmake({"-q", dir.file("utm.tif"), map}).status, 0);
    MapBits bits = read_map_bits(map);
    std::string ppm = dir.file("utm.ppm");
    ASSERT_EQ(system(("pcxtoppm '" + map + "' > '" + ppm + "' 2>/dev/null").c_str()), 0);
    std::istringstream in(read_file(ppm));
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    in >> magic >> w >> h >> maxval;
    in.get();
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(w, bits.width);
    ASSERT_EQ(h, bits.height);
    std::string rgb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(rgb.size(), 3u * w * h);
    size_t differing = 0;
    for (size_t i = 0; i < bits.pixels.size(); ++i) {
        unsigned char want = bits.pixels[i] ? 0 : 255;
        for (int k = 0; k < 3; ++k) differing += static_cast<unsigned char>(rgb[3 * i + k]) != want;
    }
    EXPECT_EQ(differing, 0u);

    std::string made = read_file(map_index_path(map));
    ASSERT_EQ(made.size(), 4u * bits.height);
    std::filesystem::copy_file(map, dir.file("copy.pcx"));
    ASSERT_EQ(map_index_build(dir.file("copy.pcx")), 1);
    EXPECT_EQ(read_file(dir.file("copy.ind")), made);
}

TEST_F(MapMake, ShadesAreDitheredAndLineArtIsThresholdedByDefault)
{
    // A ramp from black at the left to white at the right.
    DrawnRaster ramp = drawn_marks(512, 128, {}, 0);
    for (int y = 0; y < ramp.height; ++y)
        for (int x = 0; x < ramp.width; ++x) ramp.at(x, y) = static_cast<uint8_t>(x / 2);
    ASSERT_TRUE(save_raster(ramp, dir.file("ramp.tif")));
    struct Case {
        const char* legend;
        std::vector<std::string> tone;
        bool dithered;
    } cases[] = {
        {"auto", {}, true},
        {"dither", {"--tone", "dither"}, true},
        {"threshold", {"--tone", "threshold"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::vector<std::string> args = {"-q", "--width", "512"};
        args.insert(args.end(), c.tone.begin(), c.tone.end());
        args.insert(args.end(), {dir.file("ramp.tif"), dir.file("ramp.pcx")});
        ASSERT_EQ(mapmake(args).status, 0);
        MapBits bits = read_map_bits(dir.file("ramp.pcx"));
        ASSERT_EQ(bits.width, 512);
        // Share of black in the quarter around the ramp's middle grey.
        double black = 0, all = 0;
        for (int y = 0; y < bits.height; ++y)
            for (int x = 192; x < 320; ++x) {
                black += bits.at(x, y);
                ++all;
            }
        if (c.dithered) EXPECT_NEAR(black / all, 0.5, 0.08);
        else EXPECT_TRUE(black / all > 0.4 && black / all < 0.6);   // half solid black, half white
        // Dithering mixes black and white along every row of the middle.
        int changes = 0;
        for (int x = 193; x < 320; ++x) changes += bits.at(x, bits.height / 2) != bits.at(x - 1, bits.height / 2);
        if (c.dithered) EXPECT_GT(changes, 30);
        else EXPECT_LE(changes, 2);
    }
    // The marks, line art, stay crisp by default: no dither speckle around them.
    ASSERT_EQ(mapmake({"-q", dir.file("utm.tif"), dir.file("marks.pcx")}).status, 0);
    size_t black = 0;
    for (uint8_t b : read_map_bits(dir.file("marks.pcx")).pixels) black += b;
    EXPECT_NEAR(static_cast<double>(black), 12 * 49.0, 12 * 49.0 * 0.5);
}

TEST_F(MapMake, InfoAndExportGiveTheMapsGeoreference)
{
    std::string map = dir.file("utm.pcx"), tif = dir.file("back.tif");
    ASSERT_EQ(mapmake({"-q", "--width", "300", dir.file("utm.tif"), map}).status, 0);
    MapInfo info;
    ASSERT_EQ(map_read_info(map, &info), 1);
    const MapCalibration& c = info.calibration;

    ProgramResult shown = mapmake({"--info", map});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find(": 300 x " + std::to_string(info.height) + " pixels"), std::string::npos) << shown.out;
    MapPosition lowerRight = pixel_to_map(c, info.width, info.height);
    char corner[96];
    snprintf(corner, sizeof corner, "Lower right  %12.7f N  %12.7f W", lowerRight.latitude / 60.0,
             lowerRight.longitude / 60.0);
    EXPECT_NE(shown.out.find(corner), std::string::npos) << shown.out;

    ProgramResult exported = mapmake({"--export", map, tif});
    ASSERT_EQ(exported.status, 0) << exported.err;
    GDALAllRegister();
    GDALDatasetH ds = GDALOpen(tif.c_str(), GA_ReadOnly);
    ASSERT_NE(ds, nullptr);
    double gt[6];
    ASSERT_EQ(GDALGetGeoTransform(ds, gt), CE_None);
    EXPECT_NEAR(gt[0], -c.leftLongitude / 60.0, 1e-9);
    EXPECT_NEAR(gt[3], c.topLatitude / 60.0, 1e-9);
    EXPECT_NEAR(gt[1] * info.width, -info.width / (60.0 * c.columnsPerMinute), 1e-9);
    EXPECT_NEAR(gt[5] * info.height, info.height / (60.0 * c.rowsPerMinute), 1e-9);
    const char* wkt = GDALGetProjectionRef(ds);
    EXPECT_NE(std::string(wkt).find("WGS 84"), std::string::npos);
    std::vector<uint8_t> pixels(static_cast<size_t>(info.width) * info.height);
    ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, info.width, info.height, pixels.data(),
                           info.width, info.height, GDT_Byte, 0, 0),
              CE_None);
    GDALClose(ds);
    EXPECT_TRUE(pixels == read_map_bits(map).pixels);
}

TEST_F(MapMake, ErrorsNameTheFileAndTheReasonAndMakeNoMap)
{
    ASSERT_TRUE(save_raster(raster, dir.file("plain.png"), "PNG", false));
    write_file(dir.file("text.tif"), "not a raster\n");
    write_file(dir.file("unmade.pcx"), bytes_text(pcx_file(64, 10, map_pattern)));
    // A damaged georeference: a transform that holds no number.
    DrawnRaster damaged = raster;
    damaged.metres = NAN;
    ASSERT_TRUE(save_raster(damaged, dir.file("damaged.tif")));
    struct Case {
        const char* legend;
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {"no georeference", {dir.file("plain.png"), dir.file("out.pcx")}, 1, "plain.png: the raster has no georeference"},
        {"not a raster", {dir.file("text.tif"), dir.file("out.pcx")}, 1, "text.tif: can't read it as a raster"},
        {"missing", {dir.file("gone.tif"), dir.file("out.pcx")}, 1, "gone.tif: can't read it as a raster"},
        {"larger than PCX holds", {"--width", "70000", dir.file("utm.tif"), dir.file("out.pcx")}, 1,
         "is larger than a PCX map holds"},
        {"larger than any number", {"-p", "inf", dir.file("utm.tif"), dir.file("out.pcx")}, 1,
         "out.pcx: a map of inf x inf pixels is larger than a PCX map holds"},
        {"no number in the transform", {dir.file("damaged.tif"), dir.file("out.pcx")}, 1,
         "damaged.tif: its georeference is damaged: it holds a value that is not a finite number"},
        {"a folder under a file", {dir.file("utm.tif"), dir.file("utm.tif/out.pcx")}, 1,
         "utm.tif/out.pcx: can't make its folder " + dir.file("utm.tif") + ": Not a directory"},
        {"a refused raster makes no folder", {dir.file("plain.png"), dir.file("none/out.pcx")}, 1,
         "plain.png: the raster has no georeference"},
        {"export of an uncalibrated map", {"--export", dir.file("unmade.pcx"), dir.file("out.tif")}, 1,
         "unmade.pcx: the map is not calibrated"},
        {"info of no map", {"--info", dir.file("text.tif")}, 1, "text.tif: "},
        {"unknown option", {"--colour", dir.file("utm.tif"), dir.file("out.pcx")}, 2, "unknown option --colour"},
        {"size two ways", {"-p", "100", "-W", "20", dir.file("utm.tif"), dir.file("out.pcx")}, 2,
         "--pixels-per-minute goes without --width and --height"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ProgramResult r = mapmake(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.pcx")));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("none")));
    ProgramResult help = mapmake({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: rovan-mapmake"), std::string::npos);
    EXPECT_EQ(mapmake({"--version"}).out.rfind("rovan-mapmake ", 0), 0u);
}

// A raster turned a quarter in Antarctic polar stereographic, one edge on
// the line through the pole: the projection library overflowed its stack
// on the area GDAL worked out for it. It is made into a map.
TEST_F(MapMake, ARasterTurnedAQuarterBesideThePoleIsMade)
{
    DrawnRaster turned = drawn_marks(40, 30, {{20, 15}}, 3);
    turned.epsg = 3031;
    turned.east = 0;
    turned.north = -100000;
    turned.metres = 1000;
    turned.quarterTurned = true;
    ASSERT_TRUE(save_raster(turned, dir.file("turned.tif")));
    ProgramResult r = mapmake({"--width", "200", dir.file("turned.tif"), dir.file("turned.pcx")});
    EXPECT_EQ(r.status, 0) << r.err;
    MapInfo info;
    ASSERT_EQ(map_read_info(dir.file("turned.pcx"), &info), 1);
    EXPECT_EQ(info.width, 200);
    EXPECT_LT(info.calibration.topLatitude, -88 * 60.0f);
}

// Pixels too small for their numbers: subnormal ones at the Antarctic
// pole, and ones below the coordinates' own precision a thousand
// kilometres from it (the projection library overflowed its stack on both,
// and the map maker died), or of no size at all. Each is refused before any
// transform, naming the cause; millimetre pixels ten thousand kilometres
// from the equator still make a map.
TEST_F(MapMake, PixelsTooSmallForTheirCoordinatesAreRefused)
{
    struct Case {
        const char* legend;
        double east, north, metres;
        std::string message;
    } cases[] = {
        {"subnormal at the pole", 8e-320, -8e-174, 3.3e-310,
         "its pixels of 3.3e-310 x 3.3e-310 are too small to measure"},
        {"lost in their coordinates", 0, -1e6, 1e-20,
         "its pixels of 1e-20 x 1e-20 are too small to tell apart at coordinates of 1e+06"},
        {"no size", 0, -1e6, 0, "its pixels have no size (0 x 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        DrawnRaster tiny = drawn_marks(2, 1, {}, 0);
        tiny.epsg = 3031;
        tiny.east = c.east;
        tiny.north = c.north;
        tiny.metres = c.metres;
        ASSERT_TRUE(save_raster(tiny, dir.file("tiny.tif")));
        ProgramResult r = mapmake({"--width", "120", "--height", "100", dir.file("tiny.tif"), dir.file("tiny.pcx")});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("tiny.tif: its georeference can't make a map: " + c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("tiny.pcx")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("tiny.ind")));
    }
    DrawnRaster fine = drawn_marks(40, 30, {{20, 15}}, 3);
    fine.epsg = 32733;   // UTM zone 33 south: northings near 10,000 km
    fine.east = 500000;
    fine.north = 9900000;
    fine.metres = 0.001;
    ASSERT_TRUE(save_raster(fine, dir.file("fine.tif")));
    ProgramResult r = mapmake({"--width", "80", dir.file("fine.tif"), dir.file("fine.pcx")});
    EXPECT_EQ(r.status, 0) << r.err;
    MapInfo info;
    ASSERT_EQ(map_read_info(dir.file("fine.pcx"), &info), 1);
    EXPECT_EQ(info.width, 80);
}

// The map is warped on several threads a block of the warp at a time, and
// the blocks finish in any order: one thread and many make the same bytes,
// for a map warped bilinear and for one averaged down, both dithered down
// across the blocks' edges, in one strip of blocks or in many.
TEST_F(MapMake, OneWarpingThreadAndManyMakeTheSameMap)
{
    // Smooth shades and black marks over several blocks across and down.
    DrawnRaster shaded = drawn_marks(1400, 900, {{100, 100}, {700, 450}, {1300, 800}}, 5);
    for (int y = 0; y < shaded.height; ++y)
        for (int x = 0; x < shaded.width; ++x)
            if (shaded.at(x, y) == 255)
                shaded.at(x, y) = static_cast<uint8_t>(128 + 100 * std::sin(x / 40.0) * std::cos(y / 55.0));
    ASSERT_TRUE(save_raster(shaded, dir.file("shaded.tif")));
    for (const char* width : {"1400", "500", "100"}) {
        SCOPED_TRACE(std::string("width ") + width);
        std::vector<std::string> made;
        for (const char* threads : {"1", "8"}) {
            const std::string map = dir.file(std::string("t") + threads + ".pcx");
            ProgramResult r = run_program({ROVAN_MAPMAKE_BINARY, "-q", "--width", width, dir.file("shaded.tif"), map},
                                          {std::string("GDAL_NUM_THREADS=") + threads});
            ASSERT_EQ(r.status, 0) << r.err;
            made.push_back(read_file(map) + read_file(map_index_path(map)));
        }
        EXPECT_TRUE(made[0] == made[1]);
        MapBits bits = read_map_bits(dir.file("t8.pcx"));
        EXPECT_EQ(bits.width, std::stoi(width));
        size_t black = 0;
        for (uint8_t b : bits.pixels) black += b;
        EXPECT_GT(black, bits.pixels.size() / 4);
        EXPECT_LT(black, bits.pixels.size() * 3 / 4);
    }
}

// A raster whose rows end inside the file: the threads that warp it meet
// the end part way down; the error names the file and the reason, and no
// map or index is left.
TEST_F(MapMake, ARasterCutShortIsReportedAndMakesNoMap)
{
    DrawnRaster tall = drawn_marks(600, 1200, {{300, 100}}, 3);
    ASSERT_TRUE(save_raster(tall, dir.file("tall.tif")));
    const std::string whole = read_file(dir.file("tall.tif"));
    write_file(dir.file("cut.tif"), whole.substr(0, whole.size() * 6 / 10));
    ProgramResult r = mapmake({"-q", dir.file("cut.tif"), dir.file("cut.pcx")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cut.tif: can't read the raster: "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("cut.pcx")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("cut.ind")));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"cut.tif", "tall.tif", "utm.tif"}));
}

// A map made over an old one on a disk that fills up: the old map and its
// index stay as they were, nothing half-made is left beside them, and the
// error names the map and the reason.
TEST_F(MapMake, AMapThatCannotBeMadeWholeLeavesTheOldOne)
{
    SmallDisk disk(dir.file("disk"));
    if (!disk.mounted) GTEST_SKIP() << "no file system can be mounted here";
    const std::string old = bytes_text(pcx_file(64, 10, map_pattern)), oldIndex = "old index";
    write_file(disk.folder + "/area.pcx", old);
    write_file(disk.folder + "/area.ind", oldIndex);
    disk.fill();
    // Larger than the old map's blocks, which the old way freed first.
    ProgramResult r = mapmake({"--width", "4000", dir.file("utm.tif"), disk.folder + "/area.pcx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("area.pcx: No space left on device"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(disk.folder + "/area.pcx"), old);
    EXPECT_EQ(read_file(disk.folder + "/area.ind"), oldIndex);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(disk.folder))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"area.ind", "area.pcx", "filler"}));
}

// A raster a line high: 200000 x 1 pixels of 1e-5 x 1e-6 degrees (GDAL's
// suggested warp gives it no rows), and 200000 square metres in a row. A
// map of the area's shape with square pixels would be longer than a map's
// side can be, which the message says; a size given both ways makes it.
TEST_F(MapMake, ARasterALineHighIsMadeToTheSizeGivenOrRefusedWithTheLimit)
{
    struct Line {
        const char* name;
        int epsg;
        double gt[6];
        const char* shape;
    } lines[] = {
        {"thin.tif", 4326, {10, 1e-5, 0, 60, 0, -1e-6}, "1000000 times as wide as it is high"},
        {"metres.tif", 3857, {0, 1, 0, 1, 0, -1}, "200000 times as wide as it is high"},
    };
    GDALAllRegister();
    for (const Line& line : lines) {
        SCOPED_TRACE(line.name);
        GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), dir.file(line.name).c_str(), 200000, 1, 1, GDT_Byte,
                                     nullptr);
        ASSERT_NE(ds, nullptr);
        double gt[6];
        std::copy(line.gt, line.gt + 6, gt);
        GDALSetGeoTransform(ds, gt);
        OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
        OSRImportFromEPSG(srs, line.epsg);
        GDALSetSpatialRef(ds, srs);
        OSRDestroySpatialReference(srs);
        GDALClose(ds);
        for (std::vector<std::string> size : {std::vector<std::string>{}, {"--height", "1"}}) {
            size.insert(size.end(), {dir.file(line.name), dir.file("out.pcx")});
            ProgramResult r = mapmake(size);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "rovan-mapmake: " + dir.file(line.name) + ": the area it covers is " + line.shape +
                                 " on the ground, longer than a map with square pixels can be (65536 pixels a side at "
                                 "most); give both --width and --height\n");
            EXPECT_FALSE(std::filesystem::exists(dir.file("out.pcx")));
        }
    }
    ProgramResult made = mapmake({"--width", "4000", "--height", "1", dir.file("thin.tif"), dir.file("thin.pcx")});
    ASSERT_EQ(made.status, 0) << made.err;
    MapInfo info;
    ASSERT_EQ(map_read_info(dir.file("thin.pcx"), &info), 1);
    EXPECT_EQ(info.width, 4000);
    EXPECT_EQ(info.height, 1);
    EXPECT_NEAR(info.calibration.topLatitude, 3600, 1e-3);
    EXPECT_NEAR(info.calibration.leftLongitude, -600, 1e-3);
    EXPECT_NEAR(info.calibration.columnsPerMinute, -4000 / 120.0, 1e-3);
    EXPECT_NEAR(info.calibration.rowsPerMinute, -1 / 6e-5, 1);
}

}  // namespace

namespace {

// Whether the map shows black at a position (degrees, east and north
// positive), or within a pixel of it.
bool black_near(const MapInfo& info, const MapBits& bits, double longitude, double latitude)
{
    MapPixel p = map_to_pixel(info.calibration, static_cast<float>(latitude * 60), static_cast<float>(-longitude * 60));
    for (int y = p.y - 1; y <= p.y + 1; ++y)
        for (int x = p.x - 1; x <= p.x + 1; ++x)
            if (x >= 0 && y >= 0 && x < bits.width && y < bits.height && bits.at(x, y)) return true;
    return false;
}
bool black_near(const std::string& map, double longitude, double latitude)
{
    MapInfo info;
    return map_read_info(map, &info) == 1 && black_near(info, read_map_bits(map), longitude, latitude);
}

// A raster across the 180th meridian would make a map whose far side the
// Map view cannot place (its fixes run from W180 to E180): one in UTM zone
// 60 south around Fiji, and ones in degrees past 180 either way, are
// refused with the reason. A world raster given from 0 to 360 degrees is
// made as one of -180 to 180, each place where it is, and one wholly past
// 180 is made where it lies.
TEST(MapMakeMeridian, ARasterAcrossThe180thMeridianIsRefusedAndOnePast180IsMadeWhereItLies)
{
    TempDir dir;
    DrawnRaster fiji = drawn_marks(200, 100, {{100, 50}}, 2);
    fiji.epsg = 32760;
    fiji.east = 700000;
    fiji.north = 8100000;
    fiji.metres = 1000;
    DrawnRaster east = drawn_marks(200, 100, {{100, 50}}, 2);
    east.epsg = 4326;
    east.east = 179;
    east.north = -17;
    east.metres = 0.01;
    DrawnRaster west = east;
    west.east = -181;
    // More than one turn round the earth (400 degrees): no world raster to
    // bring into -180 to 180, but places held twice.
    DrawnRaster twice = drawn_marks(200, 20, {{100, 10}}, 2);
    twice.epsg = 4326;
    twice.east = -180;
    twice.north = 20;
    twice.metres = 2;
    ASSERT_TRUE(save_raster(fiji, dir.file("fiji.tif")));
    ASSERT_TRUE(save_raster(east, dir.file("east.tif")));
    ASSERT_TRUE(save_raster(west, dir.file("west.tif")));
    ASSERT_TRUE(save_raster(twice, dir.file("twice.tif")));
    for (auto [name, message] : {std::pair<std::string, std::string>{"fiji.tif", "fiji.tif: it crosses the 180th meridian"},
                                 {"east.tif", "east.tif: it reaches past the 180th meridian (longitudes 179 to 181)"},
                                 {"west.tif", "west.tif: it reaches past the 180th meridian (longitudes -181 to -179)"},
                                 {"twice.tif", "twice.tif: it reaches past the 180th meridian (longitudes -180 to 220)"}}) {
        SCOPED_TRACE(name);
        ProgramResult r = mapmake({"-q", dir.file(name), dir.file("out.pcx")});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("make a map of each side"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.pcx")));
    }

    // One-degree pixels from 0 to 360: marks at E10.5 and at E270.5 (W89.5).
    DrawnRaster world = drawn_marks(360, 180, {{10, 40}, {270, 120}}, 0);
    world.epsg = 4326;
    world.east = 0;
    world.north = 90;
    world.metres = 1;
    ASSERT_TRUE(save_raster(world, dir.file("world.tif")));
    ProgramResult r = mapmake({"-q", "--width", "720", dir.file("world.tif"), dir.file("world.pcx")});
    ASSERT_EQ(r.status, 0) << r.err;
    MapInfo info;
    ASSERT_EQ(map_read_info(dir.file("world.pcx"), &info), 1);
    EXPECT_EQ(info.width, 720);
    EXPECT_NEAR(info.calibration.leftLongitude, 180 * 60, 1e-2);
    MapExtent e = map_extent(info);
    EXPECT_NEAR(e.right, -180 * 60 + 60 * 360.0 / 720, 1e-1);
    EXPECT_TRUE(black_near(dir.file("world.pcx"), 10.5, 49.5));
    EXPECT_TRUE(black_near(dir.file("world.pcx"), -89.5, -30.5));
    EXPECT_FALSE(black_near(dir.file("world.pcx"), 100.5, -30.5));

    // Round the pole: every longitude, which a map of -180 to 180 holds.
    DrawnRaster pole = drawn_marks(200, 200, {{100, 100}}, 2);
    pole.epsg = 3031;
    pole.east = -100000;
    pole.north = 100000;
    pole.metres = 1000;
    ASSERT_TRUE(save_raster(pole, dir.file("pole.tif")));
    r = mapmake({"-q", "--width", "400", dir.file("pole.tif"), dir.file("pole.pcx")});
    EXPECT_EQ(r.status, 0) << r.err;

    // Wholly past 180: E190 to E192 is W170 to W168.
    DrawnRaster past = drawn_marks(200, 100, {{50, 50}}, 2);
    past.epsg = 4326;
    past.east = 190;
    past.north = 10;
    past.metres = 0.01;
    ASSERT_TRUE(save_raster(past, dir.file("past.tif")));
    r = mapmake({"-q", dir.file("past.tif"), dir.file("past.pcx")});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(map_read_info(dir.file("past.pcx"), &info), 1);
    EXPECT_NEAR(info.calibration.leftLongitude, 170 * 60, 1e-2);
    EXPECT_TRUE(black_near(dir.file("past.pcx"), -169.495, 9.495));
}

}  // namespace

namespace {

// The folders of the map's path that are not there are made, as mkdir -p
// makes them with the user's umask (README's own "maps/topo.pcx"); the
// GeoTIFF export makes its folders too.
TEST(MapMakeFolders, TheMissingFoldersOfTheMapsPathAreMadeWithTheUsersUmask)
{
    TempDir dir;
    ASSERT_TRUE(save_raster(drawn_marks(120, 80, {{60, 40}}, 3), dir.file("area.tif")));
    const std::string map = dir.file("maps/coast/area.pcx");
    ProgramResult r = run_program({"/bin/sh", "-c", "umask 027 && exec \"$0\" \"$@\"", ROVAN_MAPMAKE_BINARY, "-q",
                                   dir.file("area.tif"), map});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(read_map_bits(map).width, 0);
    EXPECT_TRUE(std::filesystem::exists(map_index_path(map)));
    for (const char* folder : {"maps", "maps/coast"}) {
        SCOPED_TRACE(folder);
        auto perms = std::filesystem::status(dir.file(folder)).permissions();
        EXPECT_EQ(perms, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                             std::filesystem::perms::group_exec);
    }
    r = mapmake({"--export", map, dir.file("out/tif/area.tif")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("out/tif/area.tif")));
}

}  // namespace

namespace {

std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A PNG or JPEG with a world file and a .prj (ESRI's WKT, or its older
// lines), which GDAL reads only the world file of, makes a map with every
// mark where GDAL puts it in the .prj's coordinate system, and nothing is
// written beside the user's files. Coordinates without any coordinate
// system (a world file alone, a netCDF grid without its grid mapping) are
// told so, with how to give one.
TEST(MapMakeWorldFile, APngOrJpegWithItsWorldFileAndPrjIsMadeAndCoordinatesWithoutASystemAreToldSo)
{
    TempDir dir;
    DrawnRaster marks = drawn_marks(300, 200, {{60, 50}, {240, 150}}, 4);
    OGRSpatialReferenceH utm = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(utm, marks.epsg);
    OSRMorphToESRI(utm);
    char* esri = nullptr;
    OSRExportToWkt(utm, &esri);
    const std::string esriWkt = esri;
    CPLFree(esri);
    OSRDestroySpatialReference(utm);
    char world[160];
    snprintf(world, sizeof world, "%.3f\n0\n0\n%.3f\n%.3f\n%.3f\n", marks.metres, -marks.metres,
             marks.east + marks.metres / 2, marks.north - marks.metres / 2);
    struct Case {
        const char* name;
        const char* driver;
        const char* worldFile;
        std::string prj;
    } cases[] = {
        {"scan.png", "PNG", "scan.pgw", esriWkt},
        {"photo.jpg", "JPEG", "photo.jgw", esriWkt},
        {"lines.png", "PNG", "lines.pgw",
         "Projection    UTM\nZone          10\nDatum         WGS84\nSpheroid      WGS84\nUnits         METERS\n"
         "Zunits        NO\nXshift        0.0\nYshift        0.0\nParameters\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(save_raster(marks, dir.file(c.name), c.driver, false));
        std::filesystem::remove(dir.file(std::string(c.name) + ".aux.xml"));
        write_file(dir.file(c.worldFile), world);
        write_file(std::filesystem::path(dir.file(c.name)).replace_extension(".prj").string(), c.prj);
        const auto before = names_in(dir.path);
        const std::string map = dir.file("made.pcx");
        ProgramResult r = mapmake({"-q", dir.file(c.name), map});
        ASSERT_EQ(r.status, 0) << r.err;
        for (auto [x, y] : {std::pair<int, int>{60, 50}, {240, 150}}) {
            Degrees d = raster_point_degrees(marks, x + 0.5, y + 0.5);
            EXPECT_TRUE(black_near(map, d.longitude, d.latitude)) << x << ", " << y;
        }
        std::filesystem::remove(map);
        std::filesystem::remove(map_index_path(map));
        EXPECT_EQ(names_in(dir.path), before);
    }

    // The world file alone, and a netCDF grid of metres without its system.
    std::filesystem::remove(dir.file("scan.prj"));
    GDALAllRegister();
    GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", 40, 30, 1, GDT_Byte, nullptr);
    double gt[6] = {500000, 1000, 0, 5000000, 0, -1000};
    GDALSetGeoTransform(mem, gt);
    GDALDatasetH nc = GDALCreateCopy(GDALGetDriverByName("netCDF"), dir.file("grid.nc").c_str(), mem, FALSE, nullptr,
                                     nullptr, nullptr);
    GDALClose(mem);
    ASSERT_NE(nc, nullptr);
    GDALClose(nc);
    for (const char* name : {"scan.png", "grid.nc"}) {
        SCOPED_TRACE(name);
        ProgramResult r = mapmake({"-q", dir.file(name), dir.file("out.pcx")});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(std::string(name) + ": it has coordinates but no coordinate system to read them in; "
                                                 "give it one: a .prj beside it"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("gdal_translate -a_srs EPSG:4326 IN OUT.tif"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.pcx")));
    }
}

}  // namespace

namespace {

// 16-bit and float rasters are spread over the grey levels by the range of
// their own valid pixels: a UTM raster of two levels, its left half dark and
// its right half light, beside a stripe of NoData, gives a black half and a
// white one, not greys shrunk towards white by the NoData's zeros and by the
// empty corners the warp adds round the footprint.
TEST(MapMakeRange, SixteenBitAndFloatRastersKeepTheirWholeContrast)
{
    TempDir dir;
    GDALAllRegister();
    for (GDALDataType type : {GDT_UInt16, GDT_Float32}) {
        SCOPED_TRACE(GDALGetDataTypeName(type));
        const int w = 400, h = 300;
        std::vector<float> values(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) values[static_cast<size_t>(y) * w + x] = x < 40 ? 0 : x < 220 ? 30000 : 40000;
        GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", w, h, 1, type, nullptr);
        ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(mem, 1), GF_Write, 0, 0, w, h, values.data(), w, h, GDT_Float32, 0, 0),
                  CE_None);
        GDALSetRasterNoDataValue(GDALGetRasterBand(mem, 1), 0);
        DrawnRaster place = drawn_marks(w, h, {}, 0);
        double gt[6] = {place.east, place.metres, 0, place.north, 0, -place.metres};
        GDALSetGeoTransform(mem, gt);
        OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
        OSRImportFromEPSG(srs, place.epsg);
        GDALSetSpatialRef(mem, srs);
        OSRDestroySpatialReference(srs);
        const std::string tif = dir.file("levels.tif"), map = dir.file("levels.pcx");
        GDALDatasetH out = GDALCreateCopy(GDALGetDriverByName("GTiff"), tif.c_str(), mem, FALSE, nullptr, nullptr, nullptr);
        GDALClose(mem);
        ASSERT_NE(out, nullptr);
        GDALClose(out);
        ProgramResult r = mapmake({"-q", "--width", "400", tif, map});
        ASSERT_EQ(r.status, 0) << r.err;
        // The share of black round the middle of each half, where GDAL puts it.
        MapInfo info;
        ASSERT_EQ(map_read_info(map, &info), 1);
        const MapBits bits = read_map_bits(map);
        auto black_share = [&](int x0, int x1) {
            double black = 0, all = 0;
            for (int y = 100; y < 200; y += 5)
                for (int x = x0; x < x1; x += 5) {
                    Degrees d = raster_point_degrees(place, x + 0.5, y + 0.5);
                    black += black_near(info, bits, d.longitude, d.latitude) ? 1 : 0;
                    ++all;
                }
            return black / all;
        };
        EXPECT_GT(black_share(80, 190), 0.95);
        EXPECT_LT(black_share(250, 380), 0.05);
        EXPECT_LT(black_share(5, 30), 0.05);   // NoData shows white
    }
}

}  // namespace
