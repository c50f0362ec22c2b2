// The chart maker, on GDAL's OGR and Cairo. Features are read one at a
// time (OpenStreetMap in the file's own order, other sources layer by
// layer), moved to longitude and latitude, and drawn by the style's rules
// onto a one-bit surface of a band of the chart's rows; symbols and labels
// go on last in the screen's fonts. A chart larger than one band is drawn
// band by band, each a pass over the data, so neither the data nor the
// chart is ever held whole.
//
// Cairo draws: with antialiasing off on its one-bit surface it gives crisp
// lines of any width, dashes, joins and even-odd pattern fills, it is in
// every Debian, and GDAL's own rasterizer has no dashes or patterns.
#include "map/chart_maker.h"

#include <cairo.h>
#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <unordered_map>

#include "map/chart_draw.h"
#include "map/chart_marks.h"
#include "map/chart_style.h"
#include "map/map_projection.h"
#include "map/pcx_file.h"

namespace {

// A band of the chart is at most this many bytes of one-bit pixels.
constexpr size_t BAND_BYTES = 32 * 1024 * 1024;
constexpr GIntBig BLOCK_CACHE_BYTES = 64 * 1024 * 1024;

struct DatasetCloser {
    void operator()(void* ds) const { GDALClose(static_cast<GDALDatasetH>(ds)); }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;
struct FeatureFree {
    void operator()(void* f) const { OGR_F_Destroy(static_cast<OGRFeatureH>(f)); }
};
using Feature = std::unique_ptr<void, FeatureFree>;

struct QuietErrors {
    QuietErrors()
    {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietErrors() { CPLPopErrorHandler(); }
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

bool is_s57(GDALDatasetH ds)
{
    GDALDriverH d = GDALGetDatasetDriver(ds);
    return d && EQUAL(GDALGetDriverShortName(d), "S57");
}

bool is_osm(GDALDatasetH ds)
{
    GDALDriverH d = GDALGetDatasetDriver(ds);
    return d && EQUAL(GDALGetDriverShortName(d), "OSM");
}

Dataset open_vector(const std::string& path)
{
    const unsigned flags = GDAL_OF_VECTOR | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR;
    Dataset ds(GDALOpenEx(path.c_str(), flags, nullptr, nullptr, nullptr));
    if (!ds || !is_s57(ds.get())) return ds;
    // A chart's soundings come one to a point with their depth, and its
    // update files (.001, ...) are applied as it is read.
    const char* const s57[] = {"SPLIT_MULTIPOINT=ON", "ADD_SOUNDG_DEPTH=ON", "UPDATES=APPLY", nullptr};
    ds.reset();
    return Dataset(GDALOpenEx(path.c_str(), flags, nullptr, s57, nullptr));
}

struct Area {
    double west = 0, east = 0, south = 0, north = 0;
    bool any = false;
    void add(double w, double s, double e, double n)
    {
        if (!(std::isfinite(w) && std::isfinite(s) && std::isfinite(e) && std::isfinite(n))) return;
        west = any ? std::min(west, w) : w;
        east = any ? std::max(east, e) : e;
        south = any ? std::min(south, s) : s;
        north = any ? std::max(north, n) : n;
        any = true;
    }
};

bool has_geometry(OGRLayerH layer) { return OGR_L_GetGeomType(layer) != wkbNone; }

// The area of the data in longitude and latitude: the layers' extents, or,
// where a layer can't give one without a read (OpenStreetMap without its
// bounds), one pass over the features.
bool data_area(GDALDatasetH ds, Area* area, std::string* reason)
{
    ChartSrs target = chart_wgs84();
    bool scan = false;
    for (int i = 0; i < GDALDatasetGetLayerCount(ds); ++i) {
        OGRLayerH layer = GDALDatasetGetLayer(ds, i);
        if (!has_geometry(layer)) continue;
        if (OGR_L_GetFeatureCount(layer, FALSE) == 0) continue;
        OGREnvelope e;
        if (OGR_L_GetExtent(layer, &e, is_osm(ds) ? FALSE : TRUE) != OGRERR_NONE) {
            scan = true;
            continue;
        }
        ChartLayer plan;
        if (!chart_layer_transform(layer, target, &plan)) {
            *reason = "its layer " + std::string(OGR_L_GetName(layer)) + " can't be moved to longitude and latitude";
            return false;
        }
        if (!plan.transform) {
            area->add(e.MinX, e.MinY, e.MaxX, e.MaxY);
            continue;
        }
        double w = 0, s = 0, ea = 0, n = 0;
        if (OCTTransformBounds(static_cast<OGRCoordinateTransformationH>(plan.transform.get()), e.MinX, e.MinY,
                               e.MaxX, e.MaxY, &w, &s, &ea, &n, 21))
            area->add(w, s, ea, n);
    }
    if (!scan) return true;
    GDALDatasetResetReading(ds);
    std::unordered_map<OGRLayerH, ChartLayer> plans;
    OGRLayerH layer = nullptr;
    for (Feature f; f.reset(GDALDatasetGetNextFeature(ds, &layer, nullptr, nullptr, nullptr)), f;) {
        OGRGeometryH g = OGR_F_GetGeometryRef(static_cast<OGRFeatureH>(f.get()));
        if (!g || OGR_G_IsEmpty(g)) continue;
        auto found = plans.find(layer);
        if (found == plans.end()) {
            found = plans.emplace(layer, ChartLayer{}).first;
            chart_layer_transform(layer, target, &found->second);
        }
        if (!found->second.usable) continue;
        if (found->second.transform &&
            OGR_G_Transform(g, static_cast<OGRCoordinateTransformationH>(found->second.transform.get())) != OGRERR_NONE)
            continue;
        OGREnvelope e;
        OGR_G_GetEnvelope(g, &e);
        area->add(e.MinX, e.MinY, e.MaxX, e.MaxY);
    }
    return true;
}

struct Progress {
    bool on = false, terminal = false;
    int shown = -1;
    int band = 0, bands = 1;
};

void progress_show(Progress* p, double share)
{
    if (!p->on) return;
    const int percent = static_cast<int>((p->band + std::clamp(share, 0.0, 1.0)) * 100.0 / p->bands);
    if (p->terminal ? percent == p->shown : percent / 10 == p->shown / 10) return;
    p->shown = percent;
    if (p->terminal) fprintf(stderr, "\rrovan-mapmake: %3d%%%s", percent, percent == 100 ? "\n" : "");
    else fprintf(stderr, "rovan-mapmake: %d%%\n", percent);
}

int progress_step(double complete, const char*, void* data)
{
    progress_show(static_cast<Progress*>(data), complete);
    return TRUE;
}

// Every feature once: OpenStreetMap in the file's order (its layers are
// only read together), other sources layer by layer, only those styled.
// The error state is cleared before each read and looked at after it, so a
// feature that could not be moved or drawn is passed over, and only a read
// that failed (a file cut short) fails the chart.
bool draw_pass(GDALDatasetH ds, ChartDrawing* d, Progress* progress, std::string* reason)
{
    // The first failure's reason is kept: the next read clears it.
    auto read_failed = [reason] {
        if (CPLGetLastErrorType() < CE_Failure) return false;
        if (reason->empty()) *reason = last_reason();
        return true;
    };
    if (is_osm(ds)) {
        GDALDatasetResetReading(ds);
        OGRLayerH layer = nullptr;
        double share = 0;
        bool fault = false;
        for (Feature f; CPLErrorReset(), f.reset(GDALDatasetGetNextFeature(ds, &layer, &share, progress_step, progress)),
                        fault = fault || read_failed(), f;)
            chart_draw_feature(d, layer, static_cast<OGRFeatureH>(f.get()));
        return !fault;
    }
    const int count = GDALDatasetGetLayerCount(ds);
    for (int i = 0; i < count; ++i) {
        OGRLayerH layer = GDALDatasetGetLayer(ds, i);
        if (chart_plan_of(d, layer).rules.empty() || !has_geometry(layer)) continue;
        OGR_L_ResetReading(layer);
        bool fault = false;
        for (Feature f; CPLErrorReset(), f.reset(OGR_L_GetNextFeature(layer)), fault = fault || read_failed(), f;)
            chart_draw_feature(d, layer, static_cast<OGRFeatureH>(f.get()));
        if (fault) return false;
        progress_show(progress, static_cast<double>(i + 1) / count);
    }
    return true;
}

std::string side_text(double pixels)
{
    char text[32];
    snprintf(text, sizeof text, pixels < 1e12 ? "%.0f" : "%.3g", pixels);
    return text;
}

}  // namespace

bool chart_source_is_vector(const std::string& path)
{
    library_start();
    QuietErrors quiet;
    Dataset raster(GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (raster) return false;
    Dataset vector(GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    return vector != nullptr;
}

int chart_make(const MapMakeOptions& o, const ChartOptions& chart, std::string* error)
{
    library_start();
    QuietErrors quiet;
    auto fail = [&](const std::string& reason) {
        *error = o.input + ": " + reason;
        return 0;
    };
    Dataset source = open_vector(o.input);
    if (!source) return fail("can't read it as vector data: " + last_reason());
    GDALDatasetH ds = source.get();

    ChartStyle style;
    const std::string styleName = !chart.style.empty() ? chart.style : is_s57(ds) ? "sea" : "land";
    if (!chart_style_load(styleName, &style, error) || !chart_style_resolve(&style, chart.settings, error)) return 0;

    // A style for other data (sea on an OpenStreetMap extract) would draw a
    // blank chart.
    std::string layers;
    bool styled = false;
    for (int i = 0; i < GDALDatasetGetLayerCount(ds); ++i) {
        const char* name = OGR_L_GetName(GDALDatasetGetLayer(ds, i));
        layers += (layers.empty() ? "" : ", ") + std::string(name);
        for (const std::string& l : chart_style_layers(style)) styled = styled || EQUAL(l.c_str(), name);
    }
    if (!styled)
        return fail("the style " + styleName + " draws none of its layers (" + (layers.empty() ? "none" : layers) + ")");

    Area area;
    std::string reason;
    if (!data_area(ds, &area, &reason)) return fail(reason);
    if (!area.any) return fail("it holds no features with a place on the earth");
    if (area.west < -180.0 || area.east > 180.0 || area.south < -90.0 || area.north > 90.0)
        return fail("its coordinates reach past the earth's longitudes and latitudes; it has no coordinate system "
                    "GDAL can read (a shapefile needs its .prj)");
    const double tall = (area.north - area.south) * 60.0;
    const double wide = (area.east - area.west) * 60.0 * std::cos((area.north + area.south) / 2.0 * M_PI / 180.0);
    if (!(tall > 0 && wide > 0)) return fail("its features cover no area to make a chart of");

    double width = 0, height = 0;
    const double aspect = wide / tall;
    if (o.pixelsPerMinute > 0) {
        height = std::round(tall * o.pixelsPerMinute);
        width = std::round(wide * o.pixelsPerMinute);
    } else if (o.width > 0 && o.height > 0) {
        width = o.width;
        height = o.height;
    } else if (o.width > 0) {
        width = o.width;
        height = std::round(o.width / aspect);
    } else if (o.height > 0) {
        height = o.height;
        width = std::round(o.height * aspect);
    } else if (aspect >= 1) {
        width = CHART_DEFAULT_SIDE;
        height = std::round(CHART_DEFAULT_SIDE / aspect);
    } else {
        height = CHART_DEFAULT_SIDE;
        width = std::round(CHART_DEFAULT_SIDE * aspect);
    }
    if (!(width >= 1 && height >= 1)) {
        *error = o.output + ": a chart of " + side_text(width) + " x " + side_text(height) +
                 " pixels has a side of no pixels; ask for a larger size";
        return 0;
    }
    if (width > PCX_MAX_SIDE || height > PCX_MAX_SIDE) {
        *error = o.output + ": a chart of " + side_text(width) + " x " + side_text(height) +
                 " pixels is larger than a PCX map holds (" + std::to_string(PCX_MAX_SIDE) +
                 " pixels a side at most); ask for a smaller size";
        return 0;
    }
    const auto w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    MapCalibration c;
    c.topLatitude = static_cast<float>(area.north * 60.0);
    c.leftLongitude = static_cast<float>(-area.west * 60.0);
    c.columnsPerMinute = static_cast<float>(-w / ((area.east - area.west) * 60.0));
    c.rowsPerMinute = static_cast<float>(-h / ((area.north - area.south) * 60.0));
    if (!calibration_usable(c)) return fail("the area it covers gives no usable calibration");

    ChartDrawing d;
    d.style = &style;
    d.target = chart_wgs84();
    d.frame = {c.leftLongitude, c.topLatitude, c.columnsPerMinute, c.rowsPerMinute};
    d.pixelsPerMinute = -static_cast<double>(c.rowsPerMinute);
    for (int p = 0; p <= static_cast<int>(ChartPattern::Forest); ++p)
        d.patterns.push_back(chart_fill_make(static_cast<ChartPattern>(p)));

    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A1, w);
    int bandRows = static_cast<int>(std::clamp<size_t>(BAND_BYTES / static_cast<size_t>(stride), 1, static_cast<size_t>(h)));
    // Fewer rows a band, so the tests can draw a small chart in several
    // bands and see it come out as it does in one.
    if (const char* rows = getenv("ROVAN_CHART_BAND_ROWS"); rows && atoi(rows) > 0)
        bandRows = std::min(bandRows, atoi(rows));
    Progress progress{o.progress, isatty(2) == 1, -1, 0, (h + bandRows - 1) / bandRows};

    PcxWriter writer;
    if (!pcx_writer_open(&writer, o.output, w, h, &c, error)) return 0;
    std::vector<uint8_t> row(pcx_row_bytes_for(w));
    for (int top = 0; top < h; top += bandRows, ++progress.band) {
        const int rows = std::min(bandRows, h - top);
        ChartSurface surface(cairo_image_surface_create(CAIRO_FORMAT_A1, w, rows));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
            pcx_writer_close(&writer, nullptr);
            return fail(std::string("can't draw the chart: ") + cairo_status_to_string(cairo_surface_status(surface.get())));
        }
        ChartContext cr(cairo_create(surface.get()));
        cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
        cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
        cairo_set_fill_rule(cr.get(), CAIRO_FILL_RULE_EVEN_ODD);
        cairo_translate(cr.get(), 0, -top);
        d.cr = cr.get();
        d.marks = ChartMarks{};
        d.marks.width = w;
        d.marks.height = h;
        if (!draw_pass(ds, &d, &progress, &reason)) {
            pcx_writer_close(&writer, nullptr);
            return fail("can't read it: " + reason);
        }
        cairo_surface_flush(surface.get());
        ChartBits bits{cairo_image_surface_get_data(surface.get()), stride, w, top, rows};
        chart_marks_draw(d.marks, &bits);
        for (int y = 0; y < rows; ++y) {
            const uint8_t* in = bits.data + static_cast<size_t>(y) * stride;
            std::fill(row.begin(), row.end(), uint8_t{0});
            for (size_t b = 0; b < static_cast<size_t>((w + 7) / 8); ++b) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
                // The map's leftmost pixel is its top bit, Cairo's bit 0.
                uint8_t v = in[b];
                v = static_cast<uint8_t>((v & 0xF0) >> 4 | (v & 0x0F) << 4);
                v = static_cast<uint8_t>((v & 0xCC) >> 2 | (v & 0x33) << 2);
                v = static_cast<uint8_t>((v & 0xAA) >> 1 | (v & 0x55) << 1);
                row[b] = v;
#else
                row[b] = in[b];
#endif
            }
            pcx_writer_row(&writer, row.data());
        }
        progress_show(&progress, 1.0);
    }
    progress.band = progress.bands - 1;
    progress_show(&progress, 1.0);
    return pcx_writer_close(&writer, error);
}
