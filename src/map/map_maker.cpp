// The map maker, on GDAL: the raster is warped to plain longitude and
// latitude (the map's calibration is linear in minutes of arc), scaled,
// read back a block at a time on every core and held only a few strips of
// rows at a time, so that no raster is ever held whole, turned into one
// bit and written through the map file's own writer. This is the one file
// of the program that knows GDAL.
#include "map/map_maker.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_multiproc.h>
#include <cpl_string.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <gdal_utils.h>
#include <gdal_vrt.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "map/map_projection.h"
#include "map/pcx_file.h"
#include "platform/files/file_replace.h"

namespace {

// Bounds the raster library's block cache, so memory stays flat however
// large the raster (GDAL_CACHEMAX in the environment still wins): the
// raster's blocks that a strip of the map's rows needs, and the warped ones.
constexpr GIntBig BLOCK_CACHE_BYTES = 48 * 1024 * 1024;
// The grey levels of at most about this many bytes of warped rows are held
// while they wait for the toning (two strips of blocks at least), so that
// the warp runs ahead of it while the toning waits for a core, and the
// toning catches up while the warp does.
constexpr size_t STRIPS_BYTES = 64 * 1024 * 1024;
constexpr int MOST_STRIPS = 16;
// The warp runs on at most this many threads, each with its own handles.
constexpr int MOST_WARPERS = 64;
// Auto tone: the share of a sample that must be near black or near white
// for the raster to count as line art.
constexpr double LINE_ART_SHARE = 0.90;
constexpr int SAMPLE_SIDE = 512;
// A map's longitudes run from -180 to 180; this much beyond is the rounding
// of a raster that ends on the meridian.
constexpr double MERIDIAN_SLACK = 1e-6;

struct DatasetCloser {
    void operator()(void* ds) const { GDALClose(static_cast<GDALDatasetH>(ds)); }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

struct ListFree {
    void operator()(char** list) const { CSLDestroy(list); }
};
using StringList = std::unique_ptr<char*, ListFree>;

StringList string_list(std::initializer_list<std::string> items)
{
    char** list = nullptr;
    for (const std::string& s : items) list = CSLAddString(list, s.c_str());
    return StringList(list);
}

// GDAL reports through its error handler; the reason of the last failure is
// kept and the handler stays quiet, so the user sees one clear message.
struct QuietErrors {
    QuietErrors()
    {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietErrors() { CPLPopErrorHandler(); }
};

// GDAL's own threads (reading a GeoTIFF on several when GDAL_NUM_THREADS
// asks for it) report through the process's handler: quiet too while a map
// is made, the reason reaching the thread that asked for the pixels.
struct QuietLibraryThreads {
    CPLErrorHandler before = CPLSetErrorHandler(CPLQuietErrorHandler);
    ~QuietLibraryThreads() { CPLSetErrorHandler(before); }
};

std::string last_reason()
{
    std::string msg = CPLGetLastErrorMsg();
    return msg.empty() ? "unknown error" : msg;
}

void library_start()
{
    GDALAllRegister();
    if (!getenv("GDAL_CACHEMAX")) GDALSetCacheMax64(BLOCK_CACHE_BYTES);
}

// A transform or control point that holds no number (a damaged file) is
// not handed on: the projection library recurses until the stack runs out
// on some of them.
bool georeference_finite(GDALDatasetH ds)
{
    double gt[6];
    if (GDALGetGeoTransform(ds, gt) == CE_None)
        for (double v : gt)
            if (!std::isfinite(v)) return false;
    const GDAL_GCP* points = GDALGetGCPs(ds);
    for (int i = 0; i < GDALGetGCPCount(ds); ++i)
        if (!std::isfinite(points[i].dfGCPPixel) || !std::isfinite(points[i].dfGCPLine) ||
            !std::isfinite(points[i].dfGCPX) || !std::isfinite(points[i].dfGCPY) || !std::isfinite(points[i].dfGCPZ))
            return false;
    return true;
}

// A pixel smaller than this share of the coordinates it lies at is one the
// numbers can barely tell from its neighbour (a damaged or mistyped
// transform): where a raster's corners fall on one number the projection
// library recurses until the stack runs out, and a map's calibration could
// place no such pixel. A millimetre at ten thousand kilometres still passes.
constexpr double LEAST_PIXEL_SHARE = 1e-10;

std::string number_text(double v)
{
    char text[32];
    snprintf(text, sizeof text, "%.3g", v);
    return text;
}

// Empty when the transform's pixels have a size a map can be made of,
// otherwise why they have none. Checked before any transform is made.
std::string pixel_size_fault(GDALDatasetH ds)
{
    double gt[6];
    if (GDALGetGeoTransform(ds, gt) != CE_None) return "";
    // A pixel's size along its row and along its column, rotated or not.
    const double across = std::max(std::fabs(gt[1]), std::fabs(gt[4]));
    const double down = std::max(std::fabs(gt[2]), std::fabs(gt[5]));
    const std::string size = number_text(across) + " x " + number_text(down);
    const double w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds);
    double reach = 0;
    for (double px : {0.0, w})
        for (double py : {0.0, h}) {
            const double x = gt[0] + px * gt[1] + py * gt[2], y = gt[3] + px * gt[4] + py * gt[5];
            if (!std::isfinite(x) || !std::isfinite(y))
                return "its pixels of " + size + " put its corners beyond any number";
            reach = std::max({reach, std::fabs(x), std::fabs(y)});
        }
    const double least = std::min(across, down);
    if (least == 0.0) return "its pixels have no size (" + size + ")";
    if (least < DBL_MIN)
        return "its pixels of " + size + " are too small to measure (less than " + number_text(DBL_MIN) + ")";
    if (least < LEAST_PIXEL_SHARE * reach)
        return "its pixels of " + size + " are too small to tell apart at coordinates of " + number_text(reach) +
               " (a pixel must be at least a ten-billionth of its coordinates)";
    return "";
}

// Empty when the raster can be placed on the earth, otherwise what it lacks
// and how to give it: a grid with coordinates but no coordinate system (a
// netCDF grid without its grid mapping, a PNG with a world file only) is
// told so, not that it has no georeference at all.
std::string georeference_fault(GDALDatasetH ds)
{
    double gt[6];
    const bool transform = GDALGetGeoTransform(ds, gt) == CE_None;
    const bool points = GDALGetGCPCount(ds) > 0;
    if ((transform && GDALGetSpatialRef(ds)) || (points && GDALGetGCPSpatialRef(ds))) return "";
    if (transform || points)
        return std::string("it has ") + (transform ? "coordinates" : "control points") +
               " but no coordinate system to read them in; give it one: a .prj beside it (as a PNG or JPEG has "
               "beside its world file), or gdal_translate -a_srs (gdal_translate -a_srs EPSG:4326 IN OUT.tif for "
               "degrees of WGS 84)";
    return "the raster has no georeference (no coordinate system and geotransform; a PNG or JPEG needs its world "
           "file and .prj beside it)";
}

// A paletted raster is warped as colours: averaging palette indices would
// give colours that are not in the picture.
Dataset expand_palette(GDALDatasetH src, std::string* error)
{
    if (GDALGetRasterCount(src) < 1 || !GDALGetRasterColorTable(GDALGetRasterBand(src, 1))) return nullptr;
    StringList args = string_list({"-of", "VRT", "-expand", "rgba"});
    GDALTranslateOptions* options = GDALTranslateOptionsNew(args.get(), nullptr);
    Dataset expanded(GDALTranslate("", src, options, nullptr));
    GDALTranslateOptionsFree(options);
    if (!expanded) *error = "can't expand its palette: " + last_reason();
    return expanded;
}

// The projection library on this system never comes back from the area
// GDAL works out for some rotated rasters (one turned a quarter beside a
// pole): a rotated raster's transforms are made for the whole world instead.
constexpr const char* WHOLE_WORLD = "AREA_OF_INTEREST=-180,-90,180,90";

bool rotated(GDALDatasetH src)
{
    double gt[6];
    return GDALGetGeoTransform(src, gt) == CE_None && (gt[2] != 0.0 || gt[4] != 0.0);
}

// The coordinate system of a raster whose format keeps none (a PNG or JPEG
// with a world file), from the .prj beside it, which GDAL does not read for
// these: a WKT, or the older ESRI lines. Null when there is no .prj, or the
// raster has a coordinate system already; the user's folder is not written.
Dataset described_by_prj(GDALDatasetH src, const std::string& input, std::string* error)
{
    double gt[6];
    if (GDALGetSpatialRef(src) || GDALGetGeoTransform(src, gt) != CE_None) return nullptr;
    std::string prj;
    for (const char* ext : {"prj", "PRJ"}) {
        const std::string path = CPLResetExtension(input.c_str(), ext);
        std::error_code ec;
        if (path != input && std::filesystem::is_regular_file(path, ec)) {
            prj = path;
            break;
        }
    }
    if (prj.empty()) return nullptr;
    std::ifstream in(prj, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    bool read = !text.empty() && OSRSetFromUserInput(srs, text.c_str()) == OGRERR_NONE;
    if (!read && !text.empty()) {
        StringList lines(CSLTokenizeString2(text.c_str(), "\r\n", 0));
        read = OSRImportFromESRI(srs, lines.get()) == OGRERR_NONE;
    }
    Dataset described;
    if (read) {
        StringList args = string_list({"-of", "VRT"});
        GDALTranslateOptions* options = GDALTranslateOptionsNew(args.get(), nullptr);
        described.reset(GDALTranslate("", src, options, nullptr));
        GDALTranslateOptionsFree(options);
        if (described) GDALSetSpatialRef(described.get(), srs);
    }
    OSRDestroySpatialReference(srs);
    if (!read) *error = "its " + std::filesystem::path(prj).filename().string() + " holds no coordinate system GDAL reads";
    else if (!described) *error = "can't give it the coordinate system of its .prj: " + last_reason();
    return described;
}

// A raster in longitude and latitude given from 0 to 360 degrees, or past
// 180 on either side, is read as the same places from -180 to 180: a world
// raster becomes one of -180 to 180 (its halves swapped), one wholly past
// the meridian is moved by 360. Null when nothing is to move; one that
// reaches past 180 part way is left for the area to refuse.
Dataset longitudes_wrapped(GDALDatasetH src, std::string* error)
{
    double gt[6];
    OGRSpatialReferenceH srs = GDALGetSpatialRef(src);
    if (!srs || !OSRIsGeographic(srs) || GDALGetGeoTransform(src, gt) != CE_None || rotated(src) || gt[1] <= 0)
        return nullptr;
    const double degree = M_PI / 180.0;
    if (std::fabs(OSRGetAngularUnits(srs, nullptr) - degree) > 1e-12 || OSRGetPrimeMeridian(srs, nullptr) != 0.0)
        return nullptr;
    const int w = GDALGetRasterXSize(src), h = GDALGetRasterYSize(src);
    const double west = gt[0], east = gt[0] + w * gt[1];
    double origin = west, step = gt[1];
    int columns = w;
    // A raster of more than one turn holds places twice: it is no world
    // raster, and is left for the area to refuse.
    if (east - west > 360.0 + MERIDIAN_SLACK) return nullptr;
    if (east - west >= 360.0 - MERIDIAN_SLACK && (west < -180.0 - MERIDIAN_SLACK || east > 180.0 + MERIDIAN_SLACK)) {
        columns = std::max(1, static_cast<int>(std::lround(360.0 / gt[1])));
        origin = -180.0;
        step = 360.0 / columns;
    } else if (west >= 180.0 - MERIDIAN_SLACK) {
        origin = west - 360.0 * std::floor((west + 180.0 + MERIDIAN_SLACK) / 360.0);
    } else if (east <= -180.0 + MERIDIAN_SLACK) {
        origin = west + 360.0 * std::ceil((-180.0 - east - MERIDIAN_SLACK) / 360.0);
    } else {
        return nullptr;
    }
    VRTDatasetH vrt = VRTCreate(columns, h);
    Dataset wrapped(vrt);
    double placed[] = {origin, step, 0.0, gt[3], 0.0, gt[5]};
    GDALSetGeoTransform(vrt, placed);
    GDALSetSpatialRef(vrt, srs);
    // The raster at its own place and one turn either way: the map's window
    // takes what falls inside -180 to 180.
    const double shift = 360.0 / step;
    const double at = (west - origin) / step;
    for (int i = 1; i <= GDALGetRasterCount(src); ++i) {
        GDALRasterBandH from = GDALGetRasterBand(src, i);
        if (GDALAddBand(vrt, GDALGetRasterDataType(from), nullptr) != CE_None) {
            *error = "can't bring its longitudes into -180 to 180: " + last_reason();
            return nullptr;
        }
        GDALRasterBandH to = GDALGetRasterBand(vrt, i);
        GDALSetRasterColorInterpretation(to, GDALGetRasterColorInterpretation(from));
        int has = 0;
        const double nodata = GDALGetRasterNoDataValue(from, &has);
        if (has) GDALSetRasterNoDataValue(to, nodata);
        if (GDALColorTableH colours = GDALGetRasterColorTable(from)) GDALSetRasterColorTable(to, colours);
        for (double turn : {-1.0, 0.0, 1.0}) {
            const double x = at + turn * shift, span = w * gt[1] / step;
            if (x + span <= 0 || x >= columns) continue;
            VRTAddSimpleSource(to, from, 0, 0, w, h, static_cast<int>(std::lround(x)), 0,
                               static_cast<int>(std::lround(span)), h, "near", VRT_NODATA_UNSET);
        }
    }
    return wrapped;
}

// The raster as it is warped: the file, its coordinate system from a .prj
// where the format keeps none, its palette expanded to colours, its
// longitudes brought into -180 to 180. Each warping thread opens its own.
struct SourceChain {
    Dataset file, described, expanded, wrapped;
    GDALDatasetH read() const { return described ? described.get() : file.get(); }
    GDALDatasetH top() const
    {
        return wrapped ? wrapped.get() : expanded ? expanded.get() : read();
    }
};

// The file and its coordinate system: what map_make checks before the rest.
bool source_open(const std::string& input, SourceChain* chain, std::string* reason)
{
    chain->file.reset(GDALOpenEx(input.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, nullptr,
                                 nullptr, nullptr));
    if (!chain->file) {
        *reason = "can't read it as a raster: " + last_reason();
        return false;
    }
    chain->described = described_by_prj(chain->file.get(), input, reason);
    return reason->empty();
}

bool source_finish(SourceChain* chain, std::string* reason)
{
    chain->expanded = expand_palette(chain->read(), reason);
    if (!reason->empty()) return false;
    chain->wrapped = longitudes_wrapped(chain->top(), reason);
    return reason->empty();
}

// The area the raster covers in longitude and latitude (degrees) and its
// number of pixels.
struct GeoArea {
    double west = 0, east = 0, south = 0, north = 0;
    double pixels = 0;
};

// The area the raster's edges reach in longitude and latitude, each edge
// taken at a number of points.
bool edge_extent(GDALDatasetH src, void* transformer, GeoArea* area)
{
    constexpr int STEPS = 32;
    const double w = GDALGetRasterXSize(src), h = GDALGetRasterYSize(src);
    std::vector<double> x, y;
    for (int i = 0; i <= STEPS; ++i) {
        const double t = static_cast<double>(i) / STEPS;
        x.insert(x.end(), {t * w, t * w, 0.0, w});
        y.insert(y.end(), {0.0, h, t * h, t * h});
    }
    std::vector<double> z(x.size(), 0.0);
    std::vector<int> done(x.size(), 0);
    GDALGenImgProjTransform(transformer, FALSE, static_cast<int>(x.size()), x.data(), y.data(), z.data(), done.data());
    bool any = false;
    for (size_t i = 0; i < x.size(); ++i) {
        if (!done[i] || !std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
        area->west = any ? std::min(area->west, x[i]) : x[i];
        area->east = any ? std::max(area->east, x[i]) : x[i];
        area->south = any ? std::min(area->south, y[i]) : y[i];
        area->north = any ? std::max(area->north, y[i]) : y[i];
        any = true;
    }
    return any;
}

// A map's calibration is linear in longitude and the Map view places a fix
// by its longitude from -180 to 180 as the receiver gives it: a map that
// ran on past the 180th meridian would show the far side's fixes at the
// other end of the world, so no map may cross it. Empty when the raster's
// edges, taken around in order, do not cross it, otherwise why. Edges that
// go once round a pole cover every longitude, which a map of -180 to 180
// shows whole.
std::string meridian_fault(GDALDatasetH src, void* transformer)
{
    constexpr int STEPS = 64;
    const double w = GDALGetRasterXSize(src), h = GDALGetRasterYSize(src);
    std::vector<double> x, y;
    // Top left to right, right side down, bottom right to left, left side up.
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i < STEPS; ++i) {
            const double t = static_cast<double>(i) / STEPS;
            const double px[] = {t * w, w, (1 - t) * w, 0.0}, py[] = {0.0, t * h, h, (1 - t) * h};
            x.push_back(px[side]);
            y.push_back(py[side]);
        }
    std::vector<double> z(x.size(), 0.0);
    std::vector<int> done(x.size(), 0);
    GDALGenImgProjTransform(transformer, FALSE, static_cast<int>(x.size()), x.data(), y.data(), z.data(), done.data());
    // A point on the meridian itself (an edge along it) comes out at either
    // end, 180 or -180, as the rounding falls: it takes no side.
    std::vector<double> lon;
    for (size_t i = 0; i < x.size(); ++i)
        if (done[i] && std::isfinite(x[i]) && std::isfinite(y[i]) && std::fabs(x[i]) < 180.0 - MERIDIAN_SLACK)
            lon.push_back(x[i]);
    bool jumps = false;
    double winding = 0;
    for (size_t i = 0; i < lon.size(); ++i) {
        double d = lon[(i + 1) % lon.size()] - lon[i];
        if (std::fabs(d) > 180.0) {
            jumps = true;
            d -= std::copysign(360.0, d);
        }
        winding += d;
    }
    if (jumps && std::fabs(winding) < 180.0)
        return "it crosses the 180th meridian, and a map's longitudes stop there; make a map of each side "
               "(gdalwarp -te can cut the raster at 180)";
    return "";
}

bool geographic_area(GDALDatasetH src, GeoArea* area, std::string* error)
{
    StringList options = rotated(src) ? string_list({"DST_SRS=EPSG:4326", WHOLE_WORLD})
                                      : string_list({"DST_SRS=EPSG:4326"});
    void* transformer = GDALCreateGenImgProjTransformer2(src, nullptr, options.get());
    if (!transformer) {
        *error = "can't transform it to longitude and latitude: " + last_reason();
        return false;
    }
    double gt[6];
    int pixels = 0, lines = 0;
    CPLErr e = GDALSuggestedWarpOutput(src, GDALGenImgProjTransform, transformer, gt, &pixels, &lines);
    bool found = e == CE_None && pixels > 0 && lines > 0;
    if (found) {
        area->west = gt[0];
        area->east = gt[0] + pixels * gt[1];
        area->north = gt[3];
        area->south = gt[3] + lines * gt[5];
    } else if (e == CE_None) {
        // A raster far longer than it is wide (200000 x 1) can cover less
        // than one of the square pixels GDAL suggests across its narrow
        // side, which GDAL gives as no rows: the area is still what its
        // edges reach, and the map's own limits are checked on that.
        found = edge_extent(src, transformer, area);
    }
    const std::string meridian = found ? meridian_fault(src, transformer) : "";
    GDALDestroyGenImgProjTransformer(transformer);
    if (!found) {
        *error = "can't find the area it covers: " + last_reason();
        return false;
    }
    if (!meridian.empty() || area->west < -180.0 - MERIDIAN_SLACK || area->east > 180.0 + MERIDIAN_SLACK) {
        *error = meridian.empty() ? "it reaches past the 180th meridian (longitudes " + number_text(area->west) +
                                        " to " + number_text(area->east) +
                                        "), and a map's longitudes stop there; make a map of each side "
                                        "(gdalwarp -te can cut the raster at 180)"
                                  : meridian;
        return false;
    }
    area->pixels = static_cast<double>(GDALGetRasterXSize(src)) * GDALGetRasterYSize(src);
    return true;
}

// The size asked for, a side not given following the area's shape on the
// ground (a minute of longitude is cos(latitude) of a minute of latitude).
// False when the area has no height or width on the ground to size a map
// by (a transform of pixels of no size, or latitudes past the poles).
bool ground_size(const GeoArea& a, double* latitudeMinutes, double* groundWidth)
{
    *latitudeMinutes = (a.north - a.south) * 60.0;
    *groundWidth = (a.east - a.west) * 60.0 * std::cos((a.north + a.south) / 2.0 * M_PI / 180.0);
    return *latitudeMinutes > 0 && *groundWidth > 0 && std::isfinite(*latitudeMinutes) && std::isfinite(*groundWidth);
}

void map_size(const MapMakeOptions& o, const GeoArea& a, double latitudeMinutes, double groundWidth, double* width,
              double* height)
{
    double aspect = groundWidth / latitudeMinutes;
    if (o.pixelsPerMinute > 0) {
        *height = std::round(latitudeMinutes * o.pixelsPerMinute);
        *width = std::round(groundWidth * o.pixelsPerMinute);
    } else if (o.width > 0 && o.height > 0) {
        *width = o.width;
        *height = o.height;
    } else if (o.width > 0) {
        *width = o.width;
        *height = std::round(o.width / aspect);
    } else {
        // Without a size the map keeps the raster's number of pixels.
        *height = o.height > 0 ? o.height : std::round(std::sqrt(a.pixels / aspect));
        *width = std::round(*height * aspect);
    }
}

// A side as the user reads it: whole pixels, or a power of ten for a side
// far beyond any map.
std::string side_text(double pixels)
{
    char text[32];
    snprintf(text, sizeof text, pixels < 1e12 ? "%.0f" : "%.3g", pixels);
    return text;
}

// The warped raster, lazily: pixels are warped only as rows are read.
Dataset warped_view(GDALDatasetH src, const MapCalibration& c, int32_t width, int32_t height, bool shrinking,
                    std::string* error)
{
    // The raster's georeference is taken from the calibration as the map
    // file holds it, so the map shows each place where its numbers say.
    double west = -static_cast<double>(c.leftLongitude) / 60.0;
    double north = static_cast<double>(c.topLatitude) / 60.0;
    double east = west + width * (-1.0 / (60.0 * c.columnsPerMinute));
    double south = north + height * (1.0 / (60.0 * c.rowsPerMinute));
    auto num = [](double v) {
        char text[64];
        snprintf(text, sizeof text, "%.17g", v);
        return std::string(text);
    };
    // The warped raster keeps GDAL's own blocks (512 x 128): each is warped
    // in one piece when it is first read.
    StringList args = string_list({"-of", "VRT", "-t_srs", "EPSG:4326", "-te", num(west), num(south), num(east),
                                   num(north), "-ts", std::to_string(width), std::to_string(height), "-r",
                                   shrinking ? "average" : "bilinear", "-dstalpha", "-wm", "64"});
    if (rotated(src)) {
        args.reset(CSLAddString(args.release(), "-to"));
        args.reset(CSLAddString(args.release(), WHOLE_WORLD));
    }
    GDALWarpAppOptions* options = GDALWarpAppOptionsNew(args.get(), nullptr);
    GDALDatasetH sources[] = {src};
    Dataset warped(GDALWarp("", nullptr, 1, sources, options, nullptr));
    GDALWarpAppOptionsFree(options);
    if (!warped) *error = "can't warp it to longitude and latitude: " + last_reason();
    return warped;
}

// How the bands make one grey level: red, green and blue, or one grey band;
// the alpha band marks what lies outside the raster, shown white.
struct Bands {
    std::vector<int> numbers;       // read in this order: colour bands, then alpha
    int colours = 0;                // 1 grey or 3 red, green, blue
    bool alpha = false;
    double offset = 0.0, scale = 1.0;   // grey level = (value - offset) * scale
};

Bands band_layout(GDALDatasetH ds, GDALDatasetH rangeFrom)
{
    Bands b;
    int alphaBand = 0;
    std::vector<int> colour;
    for (int i = 1; i <= GDALGetRasterCount(ds); ++i) {
        GDALRasterBandH band = GDALGetRasterBand(ds, i);
        if (GDALGetRasterColorInterpretation(band) == GCI_AlphaBand) alphaBand = alphaBand ? alphaBand : i;
        else colour.push_back(i);
    }
    b.colours = colour.size() >= 3 ? 3 : 1;
    if (colour.empty()) colour.push_back(1);
    b.numbers.assign(colour.begin(), colour.begin() + b.colours);
    if (alphaBand) {
        b.numbers.push_back(alphaBand);
        b.alpha = true;
    }
    // Values that are not bytes (a 16-bit scan, a float hillshade) are
    // spread over the grey levels by the range of the raster's own valid
    // pixels (NoData left out), taken from the raster as it was given: the
    // warped one holds the empty area round its footprint too.
    GDALRasterBandH first =
        GDALGetRasterBand(b.numbers[0] <= GDALGetRasterCount(rangeFrom) ? rangeFrom : ds, b.numbers[0]);
    if (GDALGetRasterDataType(first) != GDT_Byte) {
        double range[2] = {0, 255};
        if (GDALComputeRasterMinMax(first, TRUE, range) == CE_None && range[1] > range[0]) {
            b.offset = range[0];
            b.scale = 255.0 / (range[1] - range[0]);
        }
    }
    return b;
}

// Grey levels 0 (black) to 255 of one row of pixel-interleaved values.
void grey_row(const Bands& b, const float* values, int32_t width, float* grey)
{
    size_t step = b.numbers.size();
    for (int32_t x = 0; x < width; ++x) {
        const float* p = values + static_cast<size_t>(x) * step;
        if (b.alpha && p[step - 1] <= 0.0f) {
            grey[x] = 255.0f;
            continue;
        }
        double v = b.colours == 3 ? 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2] : p[0];
        grey[x] = static_cast<float>(std::clamp((v - b.offset) * b.scale, 0.0, 255.0));
    }
}

// One block of the warped raster, pixel-interleaved values of the bands.
bool read_block(GDALDatasetH ds, const Bands& b, int32_t x, int32_t y, int32_t columns, int32_t rows,
                std::vector<float>* values)
{
    int count = static_cast<int>(b.numbers.size());
    values->resize(static_cast<size_t>(columns) * rows * count);
    int pixelSpace = count * static_cast<int>(sizeof(float));
    return GDALDatasetRasterIO(ds, GF_Read, x, y, columns, rows, values->data(), columns, rows, GDT_Float32, count,
                               const_cast<int*>(b.numbers.data()), pixelSpace,
                               static_cast<GSpacing>(pixelSpace) * columns, sizeof(float)) == CE_None;
}

// Line art when nearly every pixel of a coarse sample of the raster is
// close to black or to white.
MapTone tone_of(GDALDatasetH src)
{
    Bands b = band_layout(src, src);
    int w = std::min(SAMPLE_SIDE, GDALGetRasterXSize(src)), h = std::min(SAMPLE_SIDE, GDALGetRasterYSize(src));
    int count = static_cast<int>(b.numbers.size());
    std::vector<float> values(static_cast<size_t>(w) * h * count);
    int pixelSpace = count * static_cast<int>(sizeof(float));
    if (GDALDatasetRasterIO(src, GF_Read, 0, 0, GDALGetRasterXSize(src), GDALGetRasterYSize(src), values.data(), w,
                            h, GDT_Float32, count, b.numbers.data(), pixelSpace,
                            static_cast<GSpacing>(pixelSpace) * w, sizeof(float)) != CE_None)
        return MapTone::Dither;
    std::vector<float> grey(static_cast<size_t>(w));
    size_t plain = 0, all = 0;
    for (int y = 0; y < h; ++y) {
        grey_row(b, values.data() + static_cast<size_t>(y) * w * count, w, grey.data());
        for (float g : grey) plain += g < 64.0f || g > 191.0f;
        all += static_cast<size_t>(w);
    }
    return plain >= LINE_ART_SHARE * static_cast<double>(all) ? MapTone::Threshold : MapTone::Dither;
}

// The raster's own handles for one thread: GDAL's datasets serve one
// thread at a time, so every warping thread but the first opens the raster
// for itself and makes the same warped view of it.
struct WarpHandles {
    SourceChain source;
    Dataset warped;
};

bool warp_handles_open(const std::string& input, const MapCalibration& c, int32_t width, int32_t height,
                       bool shrinking, WarpHandles* handles, std::string* reason)
{
    if (!source_open(input, &handles->source, reason) || !source_finish(&handles->source, reason)) return false;
    handles->warped = warped_view(handles->source.top(), c, width, height, shrinking, reason);
    return handles->warped != nullptr;
}

// The map is warped on every core a block of the warped raster at a time.
// Each block is warped whole by one thread, exactly as one reader going
// down the raster would warp it, so the map does not depend on the number
// of threads. A block's grey levels go into its strip (the block's rows
// across the whole map); the toning takes the strips in order, and the
// threads work at most a few strips ahead of it.
struct WarpQueue {
    // Set before the threads start.
    std::string input;
    MapCalibration calibration;
    int32_t width = 0, height = 0;
    bool shrinking = false;
    Bands bands;
    int32_t blockWidth = 0, blockHeight = 0, columns = 0, strips = 0;
    std::vector<std::vector<float>> grey;   // the strips held, one strip's rows each

    std::mutex lock;
    std::condition_variable changed;
    std::vector<int32_t> blocksDone;        // of the strip each one holds
    int64_t nextBlock = 0;                  // strip by strip, left to right
    int32_t toned = 0;                      // strips the toning is done with
    bool stop = false;                      // a failure, or the map is done
    std::string reason;
};

void warp_queue_fail(WarpQueue* q, const std::string& reason)
{
    std::lock_guard<std::mutex> hold(q->lock);
    if (!q->stop) q->reason = reason;
    q->stop = true;
    q->changed.notify_all();
}

// A thread that warps blocks until there are none left: on the view the
// map maker made (lent, when given: it does not touch it meanwhile), or on
// handles of its own.
void warp_thread(WarpQueue* q, GDALDatasetH lent)
{
    // The error handler and the last error belong to each thread.
    QuietErrors quiet;
    WarpHandles own;
    std::string reason;
    if (!lent && !warp_handles_open(q->input, q->calibration, q->width, q->height, q->shrinking, &own, &reason)) {
        warp_queue_fail(q, reason);
        return;
    }
    GDALDatasetH warped = lent ? lent : own.warped.get();
    const auto held = static_cast<int32_t>(q->grey.size());
    const int64_t blocks = int64_t{q->columns} * q->strips;
    std::vector<float> values;
    for (;;) {
        int64_t block = 0;
        {
            std::unique_lock<std::mutex> hold(q->lock);
            q->changed.wait(hold, [&] {
                return q->stop || q->nextBlock >= blocks || q->nextBlock / q->columns < q->toned + held;
            });
            if (q->stop || q->nextBlock >= blocks) return;
            block = q->nextBlock++;
        }
        const auto strip = static_cast<int32_t>(block / q->columns);
        const int32_t x = static_cast<int32_t>(block % q->columns) * q->blockWidth, y = strip * q->blockHeight;
        const int32_t columns = std::min(q->blockWidth, q->width - x), rows = std::min(q->blockHeight, q->height - y);
        if (!read_block(warped, q->bands, x, y, columns, rows, &values)) {
            warp_queue_fail(q, "can't read the raster: " + last_reason());
            return;
        }
        float* grey = q->grey[static_cast<size_t>(strip % held)].data();
        const size_t step = q->bands.numbers.size();
        for (int32_t r = 0; r < rows; ++r)
            grey_row(q->bands, values.data() + static_cast<size_t>(r) * columns * step, columns,
                     grey + static_cast<size_t>(r) * q->width + x);
        std::lock_guard<std::mutex> hold(q->lock);
        ++q->blocksDone[static_cast<size_t>(strip % held)];
        q->changed.notify_all();
    }
}

// What one warping thread holds besides the source pixels of its block:
// its handles, its block's values, the projection library's context.
constexpr double WARPER_BYTES = 4.0 * 1024 * 1024;
// All the warping threads together hold about this much at most.
constexpr double WARPERS_BYTES = 80.0 * 1024 * 1024;

// GDAL's own setting for its threads, GDAL_NUM_THREADS (a number or
// ALL_CPUS, the default), sets how many threads warp the map, as long as
// their memory stays bounded: GDAL warps a block of the view in one piece
// whatever its warp memory limit, from a source window the larger the more
// the raster shrinks, so a map much smaller than its raster gets fewer.
int warp_thread_count(GDALDatasetH src, const WarpQueue& q, double sourcePixels)
{
    const char* setting = CPLGetConfigOption("GDAL_NUM_THREADS", "ALL_CPUS");
    const int asked = EQUAL(setting, "ALL_CPUS") ? CPLGetNumCPUs() : atoi(setting);
    double sourcePixelBytes = 1.0;   // the warp's masks
    for (int i = 1; i <= GDALGetRasterCount(src); ++i)
        sourcePixelBytes += GDALGetDataTypeSizeBytes(GDALGetRasterDataType(GDALGetRasterBand(src, i)));
    const double shrink = std::max(1.0, sourcePixels / (static_cast<double>(q.width) * q.height));
    const double one = WARPER_BYTES + static_cast<double>(q.blockWidth) * q.blockHeight * shrink * sourcePixelBytes;
    const double fit = std::floor(WARPERS_BYTES / one);
    return static_cast<int>(std::clamp(std::min(static_cast<double>(asked), fit), 1.0,
                                       static_cast<double>(MOST_WARPERS)));
}

// Grey to bits, 1 black, leftmost pixel in the top bit. Error diffusion
// (Floyd and Steinberg) carries each pixel's rounding error to its right
// and to the row below, so its state lives from row to row.
struct Toner {
    MapTone tone = MapTone::Threshold;
    float threshold = 128.0f;
    std::vector<float> errorHere, errorBelow;   // one extra cell each side
};

void tone_row(Toner* t, const float* grey, int32_t width, uint8_t* bits)
{
    std::fill_n(bits, pcx_row_bytes_for(width), uint8_t{0});
    if (t->tone == MapTone::Threshold) {
        for (int32_t x = 0; x < width; ++x)
            if (grey[x] < t->threshold) bits[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        return;
    }
    std::vector<float>& here = t->errorHere;
    std::vector<float>& below = t->errorBelow;
    here.resize(static_cast<size_t>(width) + 2, 0.0f);
    below.assign(static_cast<size_t>(width) + 2, 0.0f);
    // The error carried into the pixel from its left and from above, and the
    // errors so far of the two cells below it and to its right, are kept out
    // of memory: each pixel waits on the one before it, and not on memory
    // too. The sums are the same, in the same order, as cell by cell.
    const float threshold = t->threshold;
    const float* above = here.data();
    float* next = below.data();
    float carried = above[1], downLeft = 0.0f, down = 0.0f;
    for (int32_t x = 0; x < width; ++x) {
        const float v = grey[x] + carried;
        const bool black = v < threshold;
        if (black) bits[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        const float e = v - (black ? 0.0f : 255.0f);
        carried = above[x + 2] + e * 7.0f / 16.0f;
        next[x] = downLeft + e * 3.0f / 16.0f;
        downLeft = down + e * 5.0f / 16.0f;
        down = 0.0f + e * 1.0f / 16.0f;
    }
    next[width] = downLeft;
    next[width + 1] = down;
    std::swap(here, below);
}

// The folders of the path written that are not there yet are made, as
// mkdir -p makes them (the user's umask applies): "maps/topo.pcx" makes
// maps. Only once the map is known to be made, so a refused raster leaves
// no empty folders.
bool output_folders_made(const std::string& path, std::string* error)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (folder.empty() || path.rfind("/vsi", 0) == 0 || std::filesystem::is_directory(folder, ec)) return true;
    std::filesystem::create_directories(folder, ec);
    if (!ec) return true;
    *error = path + ": can't make its folder " + folder.string() + ": " + ec.message();
    return false;
}

// On a terminal one line counts up; in a log, a line every tenth.
struct Progress {
    bool on = false, terminal = false;
    int shown = -1;
};

void progress_show(Progress* p, int32_t done, int32_t total)
{
    if (!p->on) return;
    int percent = static_cast<int>(int64_t{done} * 100 / total);
    if (p->terminal ? percent == p->shown : percent / 10 == p->shown / 10) return;
    p->shown = percent;
    if (p->terminal) fprintf(stderr, "\rrovan-mapmake: %3d%%%s", percent, percent == 100 ? "\n" : "");
    else fprintf(stderr, "rovan-mapmake: %d%%\n", percent);
}

}  // namespace

int map_make(const MapMakeOptions& o, std::string* error)
{
    library_start();
    QuietErrors quiet;
    QuietLibraryThreads quietThreads;
    auto fail = [&](const std::string& reason) {
        *error = o.input + ": " + reason;
        return 0;
    };
    SourceChain chain;
    std::string reason;
    if (!source_open(o.input, &chain, &reason)) return fail(reason);
    GDALDatasetH source = chain.read();
    const std::string unplaced = georeference_fault(source);
    if (!unplaced.empty()) return fail(unplaced);
    if (!georeference_finite(source))
        return fail("its georeference is damaged: it holds a value that is not a finite number");
    const std::string pixels = pixel_size_fault(source);
    if (!pixels.empty()) return fail("its georeference can't make a map: " + pixels);
    if (!source_finish(&chain, &reason)) return fail(reason);
    GDALDatasetH src = chain.top();

    GeoArea area;
    if (!geographic_area(src, &area, &reason)) return fail(reason);
    double tall = 0, wide = 0, width = 0, height = 0;
    if (!ground_size(area, &tall, &wide)) return fail("the area it covers has no size on the ground to make a map of");
    // A map sized by the area's shape has square pixels on the ground: a
    // shape longer than a map's side can hold fits no such map.
    const double shape = std::max(wide / tall, tall / wide);
    if (!(o.width > 0 && o.height > 0) && std::round(shape) > PCX_MAX_SIDE)
        return fail("the area it covers is " + side_text(std::round(shape)) + " times as " +
                    (wide > tall ? "wide as it is high" : "high as it is wide") +
                    " on the ground, longer than a map with square pixels can be (" + std::to_string(PCX_MAX_SIDE) +
                    " pixels a side at most); give both --width and --height");
    map_size(o, area, tall, wide, &width, &height);
    // No number that is not one may become a side.
    if (std::isnan(width) || std::isnan(height))
        return fail("the area it covers has no size on the ground to make a map of");
    if (width < 1 || height < 1) {
        *error = o.output + ": a map of " + side_text(width) + " x " + side_text(height) +
                 " pixels has a side of no pixels; ask for a larger size";
        return 0;
    }
    if (width > PCX_MAX_SIDE || height > PCX_MAX_SIDE) {
        *error = o.output + ": a map of " + side_text(width) + " x " + side_text(height) +
                 " pixels is larger than a PCX map holds (" + std::to_string(PCX_MAX_SIDE) +
                 " pixels a side at most); ask for a smaller size";
        return 0;
    }
    auto w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    MapCalibration c;
    c.topLatitude = static_cast<float>(area.north * 60.0);
    c.leftLongitude = static_cast<float>(-area.west * 60.0);
    c.columnsPerMinute = static_cast<float>(-w / ((area.east - area.west) * 60.0));
    c.rowsPerMinute = static_cast<float>(-h / ((area.north - area.south) * 60.0));
    if (!calibration_usable(c)) return fail("the area it covers gives no usable calibration");

    const bool shrinking = area.pixels > 2.0 * w * h;
    Dataset warped = warped_view(src, c, w, h, shrinking, &reason);
    if (!warped) return fail(reason);
    Toner toner;
    toner.tone = o.tone == MapTone::Auto ? tone_of(src) : o.tone;
    toner.threshold = static_cast<float>(o.threshold);

    PcxWriter writer;
    if (!output_folders_made(o.output, error) || !pcx_writer_open(&writer, o.output, w, h, &c, error)) return 0;
    WarpQueue q;
    q.input = o.input;
    q.calibration = c;
    q.width = w;
    q.height = h;
    q.shrinking = shrinking;
    q.bands = band_layout(warped.get(), src);
    GDALGetBlockSize(GDALGetRasterBand(warped.get(), 1), &q.blockWidth, &q.blockHeight);
    q.blockWidth = std::clamp(q.blockWidth, 1, w);
    q.blockHeight = std::clamp(q.blockHeight, 1, h);
    q.columns = (w + q.blockWidth - 1) / q.blockWidth;
    q.strips = (h + q.blockHeight - 1) / q.blockHeight;
    int threads = warp_thread_count(src, q, area.pixels);
    // Strips enough for every thread to have several blocks ahead of the
    // toning, within their bound; and no more threads than blocks in them.
    const size_t stripValues = static_cast<size_t>(w) * q.blockHeight;
    const size_t fit = std::clamp<size_t>(STRIPS_BYTES / (stripValues * sizeof(float)), 2, MOST_STRIPS);
    const size_t ahead = 1 + (8 * static_cast<size_t>(threads) + q.columns - 1) / q.columns;
    const size_t held = std::min({std::max<size_t>(ahead, 2), fit, static_cast<size_t>(q.strips)});
    q.grey.assign(held, std::vector<float>(stripValues));
    q.blocksDone.assign(held, 0);
    threads = static_cast<int>(std::min<int64_t>(threads, int64_t{q.columns} * static_cast<int64_t>(held)));
    std::vector<std::thread> warpers;
    std::string unstarted;
    for (int i = 0; i < threads && unstarted.empty(); ++i) {
        try {
            warpers.emplace_back(warp_thread, &q, warpers.empty() ? warped.get() : nullptr);
        } catch (const std::system_error& e) {
            // The threads that did start make the same map.
            unstarted = e.what();
        }
    }
    if (warpers.empty()) {
        pcx_writer_close(&writer, nullptr);
        return fail("can't start the warp: " + unstarted);
    }

    std::vector<uint8_t> bits(pcx_row_bytes_for(w));
    Progress progress{o.progress, isatty(2) == 1, -1};
    bool whole = true;
    for (int32_t strip = 0; strip < q.strips && whole; ++strip) {
        const size_t slot = static_cast<size_t>(strip) % q.grey.size();
        {
            std::unique_lock<std::mutex> hold(q.lock);
            q.changed.wait(hold, [&] { return q.stop || q.blocksDone[slot] == q.columns; });
            whole = !q.stop;
        }
        if (!whole) break;
        const int32_t y = strip * q.blockHeight, rows = std::min(q.blockHeight, h - y);
        for (int32_t r = 0; r < rows; ++r) {
            tone_row(&toner, q.grey[slot].data() + static_cast<size_t>(r) * w, w, bits.data());
            pcx_writer_row(&writer, bits.data());
        }
        {
            std::lock_guard<std::mutex> hold(q.lock);
            q.blocksDone[slot] = 0;
            ++q.toned;
            q.changed.notify_all();
        }
        progress_show(&progress, y + rows, h);
    }
    {
        std::lock_guard<std::mutex> hold(q.lock);
        q.stop = true;
        q.changed.notify_all();
    }
    for (std::thread& t : warpers) t.join();
    if (!whole) {
        pcx_writer_close(&writer, nullptr);
        return fail(q.reason);
    }
    return pcx_writer_close(&writer, error);
}

int map_export_geotiff(const std::string& mapPath, const std::string& tiffPath, std::string* error)
{
    MapInfo info;
    std::string reason;
    if (!map_read_info(mapPath, &info, &reason)) {
        *error = mapPath + ": " + (reason.empty() ? "can't read it as a map" : reason);
        return 0;
    }
    const MapCalibration& c = info.calibration;
    if (!calibration_usable(c)) {
        *error = mapPath + ": the map is not calibrated, so it has no georeference to export";
        return 0;
    }
    FILE* map = fopen(mapPath.c_str(), "rb");
    PcxHeader h;
    if (!map || !pcx_header_read(map, &h)) {
        if (map) fclose(map);
        *error = mapPath + ": can't read it as a map";
        return 0;
    }
    library_start();
    QuietErrors quiet;
    // The GeoTIFF is made beside any old one, which stays until it is whole;
    // one of GDAL's own virtual files ("/vsimem/...") is GDAL's to write.
    const bool virtualFile = tiffPath.rfind("/vsi", 0) == 0;
    FileReplacement replacement;
    if (!output_folders_made(tiffPath, error)) {
        fclose(map);
        return 0;
    }
    if (!virtualFile && !file_replace_begin(tiffPath, &replacement)) {
        fclose(map);
        *error = tiffPath + ": " + file_replace_reason(replacement, errno);
        return 0;
    }
    const std::string madePath = virtualFile ? tiffPath : replacement.temporary;
    GDALDriverH gtiff = GDALGetDriverByName("GTiff");
    StringList creation = string_list({"NBITS=1", "COMPRESS=DEFLATE"});
    Dataset out(gtiff ? GDALCreate(gtiff, madePath.c_str(), info.width, info.height, 1, GDT_Byte, creation.get())
                      : nullptr);
    if (!out) {
        fclose(map);
        file_replace_abandon(&replacement);
        *error = tiffPath + ": " + last_reason();
        return 0;
    }
    double gt[6] = {-static_cast<double>(c.leftLongitude) / 60.0, -1.0 / (60.0 * c.columnsPerMinute), 0.0,
                    static_cast<double>(c.topLatitude) / 60.0, 0.0, 1.0 / (60.0 * c.rowsPerMinute)};
    GDALSetGeoTransform(out.get(), gt);
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, 4326);
    GDALSetSpatialRef(out.get(), srs);
    OSRDestroySpatialReference(srs);
    GDALRasterBandH band = GDALGetRasterBand(out.get(), 1);
    GDALColorTableH colours = GDALCreateColorTable(GPI_RGB);
    GDALColorEntry white{255, 255, 255, 255}, black{0, 0, 0, 255};
    GDALSetColorEntry(colours, 0, &white);
    GDALSetColorEntry(colours, 1, &black);
    GDALSetRasterColorTable(band, colours);
    GDALDestroyColorTable(colours);

    uint32_t bytesPerLine = pcx_bytes_per_line(h);
    uint8_t invert = (c.flags & MAP_FLAG_INVERT) ? 1 : 0;
    std::vector<uint8_t> row(bytesPerLine), pixels(static_cast<size_t>(info.width));
    bool whole = true;
    for (int32_t y = 0; y < info.height && whole; ++y) {
        whole = pcx_decode_row(map, bytesPerLine, row.data(), 0, bytesPerLine);
        for (int32_t x = 0; x < info.width; ++x) {
            uint32_t at = static_cast<uint32_t>(x) / 8;
            uint8_t bit = at < bytesPerLine ? (row[at] >> (7 - x % 8)) & 1 : 0;
            pixels[static_cast<size_t>(x)] = bit ^ invert;
        }
        whole = whole && GDALRasterIO(band, GF_Write, 0, y, info.width, 1, pixels.data(), info.width, 1, GDT_Byte,
                                      0, 0) == CE_None;
    }
    fclose(map);
    GDALDatasetH done = out.release();
    GDALClose(done);
    // A GeoTIFF that was not written whole is not left behind.
    const auto drop = [&] {
        if (virtualFile) VSIUnlink(tiffPath.c_str());
        else file_replace_abandon(&replacement);
    };
    if (!whole) {
        *error = mapPath + ": the map ends inside its rows, or " + tiffPath + " could not take them";
        drop();
        return 0;
    }
    if (CPLGetLastErrorType() >= CE_Failure) {
        *error = tiffPath + ": " + last_reason();
        drop();
        return 0;
    }
    // GDAL wrote through a descriptor of its own; the replacement's, on the
    // same file, puts it on disk before it takes the old one's place.
    if (!virtualFile && !file_replace_commit(&replacement)) {
        *error = tiffPath + ": " + strerror(errno);
        file_replace_abandon(&replacement);
        return 0;
    }
    return 1;
}
