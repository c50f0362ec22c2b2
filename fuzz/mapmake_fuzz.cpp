// The map maker's input checks: a raster of any size, bands, pixel type,
// palette, coordinate system and georeference (a transform or ground
// control points, sensible or not), with any size and tone asked for. A
// raster that is refused gets a reason naming the raster or the map and
// leaves neither a map nor an index behind; one that is made gives a map
// whose header has the size asked (a side not given follows the area's
// shape), whose calibration reads back and puts the map's corners on the
// area's corners, whose rows decode to the end and whose index fits it.
// A map so made describes itself (--info) and exports as a GeoTIFF with its
// pixels; a raster that is all white is a map that is all white.
//
// The raster is built in memory from the input and handed over as a tiny
// GeoTIFF in GDAL's memory file system; the map is written to a real file.
//
// Seeds: mapmake
// Dictionary: mapmake
#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "map/map_maker.h"
#include "map/map_projection.h"
#include "map/pcx_file.h"

namespace {

// A few coordinate systems of every kind the maker meets: longitude and
// latitude, projected in metres, polar, one whose far corners lie off the
// globe, and one with no tie to the earth at all.
const char* const SYSTEMS[] = {
    "EPSG:4326",
    "EPSG:32633",
    "EPSG:3857",
    "EPSG:3413",
    "EPSG:3031",
    "EPSG:27700",
    "+proj=ortho +lat_0=45 +lon_0=10 +datum=WGS84",
    "+proj=longlat +datum=WGS84 +lon_wrap=180",
    "+proj=geos +h=35785831 +lon_0=0 +datum=WGS84",
    "LOCAL_CS[\"plan\",UNIT[\"metre\",1]]",
};
constexpr size_t SYSTEM_COUNT = sizeof SYSTEMS / sizeof SYSTEMS[0];

const GDALDataType TYPES[] = {GDT_Byte, GDT_UInt16, GDT_Int16, GDT_Float32};

// Maps larger than this are made by the maker's tests, not here: a run
// stays a few milliseconds.
constexpr double PIXEL_BUDGET = 1 << 18;

// The next sizeof(T) bytes taken as the bits of a T, NaN and infinities too.
template <typename T>
T take_bits(FuzzBytes* in)
{
    uint8_t b[sizeof(T)];
    for (uint8_t& x : b) x = in->take();
    T v;
    memcpy(&v, b, sizeof v);
    return v;
}

int32_t take_int(FuzzBytes* in)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in->take()) << (8 * i);
    return static_cast<int32_t>(v);
}

struct Dataset {
    GDALDatasetH h = nullptr;
    ~Dataset()
    {
        if (h) GDALClose(h);
    }
};

struct Raster {
    int width = 1, height = 1, bands = 1;
    bool allWhite = false;
    bool finite = true;   // every number of the georeference is one
};

// The raster the input describes, written as a GeoTIFF at path; false when
// GDAL takes no such raster (nothing the maker could be given).
bool make_raster(FuzzBytes* in, const std::string& path, Raster* r)
{
    const uint8_t kind = in->take();
    const uint8_t system = in->take();
    r->width = in->take() % 16 + 1;
    r->height = in->take() % 16 + 1;
    r->bands = in->take() % 4 + 1;
    const GDALDataType type = TYPES[kind & 3];
    const bool palette = (kind & 4) && (type == GDT_Byte || type == GDT_UInt16);
    const bool alpha = (kind & 8) && r->bands > 1;
    const int georef = (kind >> 4) & 3;   // 0 transform, 1 ground control points, 2 none, 3 transform, no system
    // On the earth's scale, as the points below; a number that is no
    // number at all stays one (a damaged file may hold it).
    double gt[6];
    for (double& v : gt) {
        v = take_bits<double>(in);
        if (std::isfinite(v)) v = std::fmod(v, 4e7);
        else r->finite = r->finite && !(georef == 0 || georef == 3);
    }
    GDAL_GCP gcps[4];
    const int gcpCount = 3 + (kind >> 6 & 1);
    char ids[4][2] = {{'a', 0}, {'b', 0}, {'c', 0}, {'d', 0}};
    // The points stand on the raster's corners, on the earth's scale:
    // points a light year apart, or all on one pixel, keep the raster
    // library's own search for the area going for minutes, which is no
    // check of the maker's.
    auto bounded = [&](double limit) {
        const double v = take_bits<float>(in);
        return std::isfinite(v) ? std::fmod(v, limit) : 0.0;
    };
    for (int i = 0; i < gcpCount; ++i) {
        (void)take_bits<float>(in);
        (void)take_bits<float>(in);
        const double pixel = (i & 1) ? r->width : 0, line = (i & 2) ? r->height : 0;
        const double x = bounded(4e7), y = bounded(4e7);
        gcps[i] = GDAL_GCP{ids[i], ids[i], pixel, line, x, y, 0.0};
    }

    // Written as a GeoTIFF straight away: a copy from a raster in memory
    // cost a third of the input again in the library's copying of its
    // georeference.
    Dataset tiff;
    tiff.h = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), r->width, r->height, r->bands, type, nullptr);
    if (!tiff.h) return false;
    const std::string pixels = in->rest();
    const size_t count = static_cast<size_t>(r->width) * r->height;
    const int size = GDALGetDataTypeSizeBytes(type);
    r->allWhite = type == GDT_Byte && !palette;
    for (int b = 1; b <= r->bands; ++b) {
        std::vector<uint8_t> values(count * size);
        for (size_t i = 0; i < values.size(); ++i) {
            size_t at = (static_cast<size_t>(b - 1) * values.size() + i);
            values[i] = pixels.empty() ? 0 : static_cast<uint8_t>(pixels[at % pixels.size()]);
            if (values[i] != 255) r->allWhite = false;
        }
        GDALRasterBandH band = GDALGetRasterBand(tiff.h, b);
        if (GDALRasterIO(band, GF_Write, 0, 0, r->width, r->height, values.data(), r->width, r->height, type, 0,
                         0) != CE_None)
            return false;
        if (alpha && b == r->bands) GDALSetRasterColorInterpretation(band, GCI_AlphaBand);
    }
    if (palette) {
        GDALColorTableH colours = GDALCreateColorTable(GPI_RGB);
        const int entries = 2 + (pixels.empty() ? 0 : static_cast<uint8_t>(pixels[0]) % 254);
        for (int i = 0; i < entries; ++i) {
            const uint8_t g = static_cast<uint8_t>(i * 97);
            GDALColorEntry e{g, static_cast<short>(255 - g), g, 255};
            GDALSetColorEntry(colours, i, &e);
        }
        GDALSetRasterColorTable(GDALGetRasterBand(tiff.h, 1), colours);
        GDALDestroyColorTable(colours);
    }
    // The systems are looked up in the projection library's database once
    // (the raster takes a copy), and kept to the end of the process.
    static OGRSpatialReferenceH systems[SYSTEM_COUNT];
    static const bool looked = [] {
        for (size_t i = 0; i < SYSTEM_COUNT; ++i) {
            systems[i] = OSRNewSpatialReference(nullptr);
            OSRSetAxisMappingStrategy(systems[i], OAMS_TRADITIONAL_GIS_ORDER);
            if (OSRSetFromUserInput(systems[i], SYSTEMS[i]) != OGRERR_NONE) {
                OSRDestroySpatialReference(systems[i]);
                systems[i] = nullptr;
            }
        }
        return true;
    }();
    (void)looked;
    OGRSpatialReferenceH srs = systems[system % SYSTEM_COUNT];
    if (georef == 0 || georef == 3) {
        GDALSetGeoTransform(tiff.h, gt);
        if (georef == 0 && srs) GDALSetSpatialRef(tiff.h, srs);
    } else if (georef == 1 && srs) {
        GDALSetGCPs2(tiff.h, gcpCount, gcps, srs);
    }
    // Closing writes the file out.
    GDALClose(tiff.h);
    tiff.h = nullptr;
    return true;
}

// The area the raster covers in degrees, as a transform to longitude and
// latitude finds it; false where there is none (the maker must refuse),
// measurable false where the transform's pixels are not looked at.
struct Area {
    double west = 0, east = 0, south = 0, north = 0;
};

// Whether a transform's pixels can be told apart at the coordinates its
// corners reach: each step of a row or a column at least a hundred-billionth
// of them, a number of full precision, and corners that are numbers. A
// raster whose corners fall on one number sends the projection library
// into endless recursion, so none is looked at; the maker must refuse what
// fails here (ten times below its own limit, so a rounding at the edge is
// no finding).
bool pixels_measurable(GDALDatasetH ds, const double gt[6])
{
    const double w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds);
    const double steps[4] = {gt[1], gt[4], gt[2], gt[5]};
    double reach = 0.0;
    for (int corner = 0; corner < 4; ++corner) {
        const double px = (corner & 1) ? w : 0.0, py = (corner & 2) ? h : 0.0;
        const double x = gt[0] + px * gt[1] + py * gt[2], y = gt[3] + px * gt[4] + py * gt[5];
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        reach = std::max(reach, std::max(std::fabs(x), std::fabs(y)));
    }
    for (int axis = 0; axis < 2; ++axis) {
        const double step = std::max(std::fabs(steps[2 * axis]), std::fabs(steps[2 * axis + 1]));
        if (!std::isnormal(step) || step < 1e-11 * reach) return false;
    }
    return true;
}

bool area_of(const std::string& path, Area* a, bool* measurable)
{
    Dataset ds;
    ds.h = GDALOpen(path.c_str(), GA_ReadOnly);
    if (!ds.h) return false;
    double rotation[6];
    const bool transformed = GDALGetGeoTransform(ds.h, rotation) == CE_None;
    *measurable = !transformed || pixels_measurable(ds.h, rotation);
    if (!*measurable) return false;
    char** options = CSLAddString(nullptr, "DST_SRS=EPSG:4326");
    // As the maker looks at a rotated raster: over the whole world, where
    // the area GDAL works out would send the projection library into
    // endless recursion.
    if (transformed && (rotation[2] != 0.0 || rotation[4] != 0.0))
        options = CSLAddString(options, "AREA_OF_INTEREST=-180,-90,180,90");
    void* transformer = GDALCreateGenImgProjTransformer2(ds.h, nullptr, options);
    CSLDestroy(options);
    if (!transformer) return false;
    double gt[6];
    int pixels = 0, lines = 0;
    const CPLErr e = GDALSuggestedWarpOutput(ds.h, GDALGenImgProjTransform, transformer, gt, &pixels, &lines);
    const bool suggested = e == CE_None && pixels > 0 && lines > 0;
    bool found = suggested;
    if (suggested) *a = Area{gt[0], gt[0] + pixels * gt[1], gt[3] + lines * gt[5], gt[3]};
    // A raster thinner than one of the square pixels GDAL suggests has no
    // rows of them (or a size beyond an int): its area is what its four
    // edges reach.
    const double w = GDALGetRasterXSize(ds.h), h = GDALGetRasterYSize(ds.h);
    for (int i = 0; e == CE_None && !suggested && i <= 32; ++i) {
        const double t = i / 32.0;
        double x[4] = {t * w, t * w, 0, w}, y[4] = {0, h, t * h, t * h}, z[4] = {};
        int done[4] = {};
        GDALGenImgProjTransform(transformer, FALSE, 4, x, y, z, done);
        for (int k = 0; k < 4; ++k) {
            if (!done[k] || !std::isfinite(x[k]) || !std::isfinite(y[k])) continue;
            *a = found ? Area{std::min(a->west, x[k]), std::max(a->east, x[k]), std::min(a->south, y[k]),
                              std::max(a->north, y[k])}
                       : Area{x[k], x[k], y[k], y[k]};
            found = true;
        }
    }
    GDALDestroyGenImgProjTransformer(transformer);
    return found;
}

// The size the options ask for over this area: given sides as given, one
// not given following the shape on the ground, none about the raster's own
// number of pixels. NaN where the area has no shape.
void size_asked(const MapMakeOptions& o, const Area& a, const Raster& r, double* w, double* h)
{
    const double tall = (a.north - a.south) * 60.0;
    const double wide = (a.east - a.west) * 60.0 * std::cos((a.north + a.south) / 2.0 * M_PI / 180.0);
    const double aspect = wide / tall;
    if (o.pixelsPerMinute > 0) {
        *w = wide * o.pixelsPerMinute;
        *h = tall * o.pixelsPerMinute;
    } else if (o.width > 0 && o.height > 0) {
        *w = o.width;
        *h = o.height;
    } else if (o.width > 0) {
        *w = o.width;
        *h = o.width / aspect;
    } else {
        *h = o.height > 0 ? o.height : std::sqrt(static_cast<double>(r.width) * r.height / aspect);
        *w = *h * aspect;
    }
}

bool exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// The map's rows, one byte a pixel (1 black), read through the map file's
// own decoder; false when a row is missing or bytes follow the last one.
bool map_pixels(const std::string& path, int32_t width, int32_t height, std::vector<uint8_t>* pixels)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    PcxHeader h;
    bool whole = pcx_header_read(f, &h) && pcx_is_one_bit(h) && pcx_width(h) == width && pcx_height(h) == height;
    const uint32_t bytes = whole ? pcx_bytes_per_line(h) : 0;
    std::vector<uint8_t> row(bytes);
    pixels->assign(static_cast<size_t>(width) * height, 0);
    for (int32_t y = 0; whole && y < height; ++y) {
        whole = pcx_decode_row(f, bytes, row.data(), 0, bytes);
        for (int32_t x = 0; whole && x < width; ++x)
            (*pixels)[static_cast<size_t>(y) * width + x] = (row[x / 8] >> (7 - x % 8)) & 1;
    }
    whole = whole && fgetc(f) == EOF;
    fclose(f);
    return whole;
}

// The exported GeoTIFF shows the map's pixels where its calibration puts them.
void check_export(const std::string& map, const MapCalibration& c, int32_t width, int32_t height,
                  const std::vector<uint8_t>& pixels)
{
    const std::string tiff = "/vsimem/rovan-fuzz/export.tif";
    std::string error;
    FUZZ_CHECK(map_export_geotiff(map, tiff, &error));
    Dataset ds;
    ds.h = GDALOpen(tiff.c_str(), GA_ReadOnly);
    FUZZ_CHECK(ds.h && GDALGetRasterXSize(ds.h) == width && GDALGetRasterYSize(ds.h) == height);
    double gt[6];
    FUZZ_CHECK(GDALGetGeoTransform(ds.h, gt) == CE_None);
    FUZZ_CHECK(near(gt[0] * 60.0, -c.leftLongitude, 1e-3 + std::fabs(c.leftLongitude) * 1e-6));
    FUZZ_CHECK(near(gt[3] * 60.0, c.topLatitude, 1e-3 + std::fabs(c.topLatitude) * 1e-6));
    std::vector<uint8_t> back(pixels.size());
    FUZZ_CHECK(GDALRasterIO(GDALGetRasterBand(ds.h, 1), GF_Read, 0, 0, width, height, back.data(), width, height,
                            GDT_Byte, 0, 0) == CE_None);
    FUZZ_CHECK(back == pixels);
    GDALClose(ds.h);
    ds.h = nullptr;
    VSIUnlink(tiff.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        GDALAllRegister();
        CPLSetErrorHandler(CPLQuietErrorHandler);
        // No side files (statistics kept beside the raster) carry one run
        // over into the next.
        CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
        return true;
    }();
    (void)started;
    FuzzBytes in{data, size};
    MapMakeOptions o;
    o.input = "/vsimem/rovan-fuzz/raster.tif";
    o.output = fuzz_file("made.pcx");
    o.progress = false;
    const uint8_t sizing = in.take();
    const int32_t width = take_int(&in), height = take_int(&in);
    const float perMinute = take_bits<float>(&in);
    // As the command line passes them: sides of 1 to 2^30 pixels, a scale
    // above 0 (infinity reads as a number there) and a grey level.
    if (sizing & 1) o.width = static_cast<int32_t>(static_cast<uint32_t>(width) % (1u << 30) + 1);
    if (sizing & 2) o.height = static_cast<int32_t>(static_cast<uint32_t>(height) % (1u << 30) + 1);
    if ((sizing & 4) && perMinute > 0) o.pixelsPerMinute = perMinute;
    o.tone = static_cast<MapTone>((sizing >> 3) % 3);
    o.threshold = in.take();

    const std::string index = map_index_path(o.output);
    std::error_code ignored;
    std::filesystem::remove(o.output, ignored);
    std::filesystem::remove(index, ignored);
    VSIRmdirRecursive("/vsimem/rovan-fuzz");
    Raster raster;
    if (!make_raster(&in, o.input, &raster)) return -1;

    Area area;
    // A damaged georeference is refused before anything looks for its area
    // (the projection library may never come back from it).
    bool measurable = true;
    const bool covered = raster.finite && area_of(o.input, &area, &measurable);
    double w = NAN, h = NAN;
    if (covered) size_asked(o, area, raster, &w, &h);
    // A side is rounded once; without a size the width follows the rounded
    // height, so it may be off by half the shape's ratio more.
    const bool sized = o.pixelsPerMinute > 0 || o.width > 0 || o.height > 0;
    const double tw = 0.51 + (sized ? 0.0 : 0.5 * std::fabs(w / h)), th = 0.51;
    const bool inRange = w >= 1 - tw && h >= 1 - th && w <= PCX_MAX_SIDE + tw && h <= PCX_MAX_SIDE + th;
    if (inRange && (w + tw) * (h + th) > PIXEL_BUDGET) return -1;

    std::string error;
    const int made = map_make(o, &error);
    VSIUnlink(o.input.c_str());
    // Pixels that cannot be measured are refused for the georeference, or
    // before that for coordinates without a system to read them in.
    if (!measurable)
        FUZZ_CHECK(!made && (error.find("georeference") != std::string::npos ||
                             error.find("no coordinate system") != std::string::npos));
    if (!made) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(error.rfind(o.input + ": ", 0) == 0 || error.rfind(o.output + ": ", 0) == 0);
        FUZZ_CHECK(!exists(o.output));
        FUZZ_CHECK(!exists(index));
        return 0;
    }
    // No area, or a size out of the format's range, is always refused.
    FUZZ_CHECK(covered && inRange);

    MapInfo info;
    FUZZ_CHECK(map_read_info(o.output, &info));
    FUZZ_CHECK(info.width >= 1 && info.height >= 1 && info.width <= PCX_MAX_SIDE && info.height <= PCX_MAX_SIDE);
    FUZZ_CHECK(near(info.width, w, tw) && near(info.height, h, th));

    // The calibration reads back, and the map's corners are the area's.
    const MapCalibration& c = info.calibration;
    FUZZ_CHECK(calibration_usable(c));
    FUZZ_CHECK(c.flags == 0);
    const double spanLat = std::fabs(area.north - area.south) * 60.0, spanLon = std::fabs(area.east - area.west) * 60.0;
    const MapPosition topLeft = pixel_to_map(c, 0, 0);
    const MapPosition bottomRight = pixel_to_map(c, info.width, info.height);
    FUZZ_CHECK(near(topLeft.latitude, area.north * 60.0, 1e-3 + spanLat * 1e-4 + std::fabs(area.north) * 1e-4));
    FUZZ_CHECK(near(topLeft.longitude, -area.west * 60.0, 1e-3 + spanLon * 1e-4 + std::fabs(area.west) * 1e-4));
    FUZZ_CHECK(near(bottomRight.latitude, area.south * 60.0, 1e-3 + spanLat * 1e-3 + std::fabs(area.south) * 1e-4));
    FUZZ_CHECK(near(bottomRight.longitude, -area.east * 60.0, 1e-3 + spanLon * 1e-3 + std::fabs(area.east) * 1e-4));

    // The rows decode to the end, the index fits them, the map describes itself.
    std::vector<uint8_t> pixels;
    FUZZ_CHECK(map_pixels(o.output, info.width, info.height, &pixels));
    FUZZ_CHECK(map_index_usable(o.output));
    std::string text;
    FUZZ_CHECK(map_summary(o.output, &text, &error));
    FUZZ_CHECK(text.rfind(o.output + ": " + std::to_string(info.width) + " x " + std::to_string(info.height), 0) == 0);
    if (raster.allWhite && o.threshold < 255)
        for (uint8_t p : pixels) FUZZ_CHECK(p == 0);
    check_export(o.output, c, info.width, info.height, pixels);
    return 0;
}
