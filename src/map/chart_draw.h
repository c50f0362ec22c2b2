// Drawing one feature by the style's rules, for the chart maker: the
// layers' plans (their rules and their move to longitude and latitude), the
// chart's pixel frame, the fill patterns, and the rules applied to a
// feature. chart_maker.cpp reads the data and writes the chart; this file
// and it are the only ones that see GDAL's and Cairo's types.
#pragma once

#include <cairo.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "map/chart_marks.h"
#include "map/chart_style.h"

struct ChartSrsFree {
    void operator()(void* s) const { OSRRelease(static_cast<OGRSpatialReferenceH>(s)); }
};
using ChartSrs = std::unique_ptr<void, ChartSrsFree>;
struct ChartTransformFree {
    void operator()(void* t) const { OCTDestroyCoordinateTransformation(static_cast<OGRCoordinateTransformationH>(t)); }
};
using ChartTransform = std::unique_ptr<void, ChartTransformFree>;
struct ChartSurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using ChartSurface = std::unique_ptr<cairo_surface_t, ChartSurfaceFree>;
struct ChartFillFree {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using ChartFill = std::unique_ptr<cairo_pattern_t, ChartFillFree>;
struct ChartContextFree {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using ChartContext = std::unique_ptr<cairo_t, ChartContextFree>;

// A layer's coordinates to longitude and latitude: no transform when they
// are already (or when the layer names no system, as OpenStreetMap and
// GeoJSON data need not), otherwise GDAL's.
struct ChartLayer {
    std::vector<size_t> rules;
    ChartTransform transform;
    bool usable = true;   // false: its system can't be moved to longitude and latitude
    int otherTags = -1;   // OpenStreetMap's other_tags field
    std::string name;
};

// Longitude and latitude (degrees, east and north positive) to the chart's
// pixels, by the calibration as the map file holds it.
struct ChartFrame {
    double left = 0, top = 0, columns = 0, rows = 0;
    double x(double lon) const { return (-lon * 60.0 - left) * columns; }
    double y(double lat) const { return (lat * 60.0 - top) * rows; }
};

// One pass of drawing over the data, for the rows of one band.
struct ChartDrawing {
    const ChartStyle* style = nullptr;
    ChartFrame frame;
    double pixelsPerMinute = 0;
    cairo_t* cr = nullptr;
    std::vector<ChartFill> patterns;
    ChartMarks marks;
    std::unordered_map<OGRLayerH, ChartLayer> plans;
    ChartSrs target;
};

// WGS 84 in longitude, latitude order.
ChartSrs chart_wgs84();
// The transform of the layer's coordinates to target (none when they are
// in it already or name no system); false when GDAL has none.
bool chart_layer_transform(OGRLayerH layer, const ChartSrs& target, ChartLayer* plan);
// A fill pattern of the style, to set as Cairo's source.
ChartFill chart_fill_make(ChartPattern p);
// The layer's plan, made when the layer is first met.
ChartLayer& chart_plan_of(ChartDrawing* d, OGRLayerH layer);
// Draws the feature's fills and lines and places its symbols and labels by
// every rule of its layer that holds for it.
void chart_draw_feature(ChartDrawing* d, OGRLayerH layer, OGRFeatureH f);
