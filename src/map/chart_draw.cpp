// The style's rules applied to one feature: its fields and OpenStreetMap
// tags tested, its geometry moved to longitude and latitude and drawn with
// Cairo, its symbols and labels placed.
#include "map/chart_draw.h"

#include <cpl_string.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// 8 x 8 fill patterns, '#' ink; set in the chart's own pixels, so they meet
// without a seam from band to band and from area to area.
const char* const PATTERN_ROWS[][8] = {
    {"########", "########", "########", "########", "########", "########", "########", "########"},   // solid
    {"#.......", "........", "....#...", "........", "#.......", "........", "....#...", "........"},   // dots
    {"#.......", "........", "........", "........", "....#...", "........", "........", "........"},   // sparse
    {"########", "........", "........", "........", "########", "........", "........", "........"},   // lines
    {"########", "#.......", "#.......", "#.......", "#.......", "#.......", "#.......", "#......."},   // grid
    {"..#.....", ".###....", "........", "........", "......#.", ".....###", "........", "........"},   // forest
};



// A field's value, or an OpenStreetMap tag kept among the other_tags
// ("key"=>"value",...); null when the feature has neither.
bool tag_value(OGRFeatureH f, const ChartLayer& plan, const std::string& key, std::string* value)
{
    // A field of that name settles the matter: when it is unset or null the answer is false, and
    // the other_tags are not searched for the same key.
    int i = OGR_F_GetFieldIndex(f, key.c_str());
    if (i >= 0) {
        if (!OGR_F_IsFieldSetAndNotNull(f, i)) return false;
        *value = OGR_F_GetFieldAsString(f, i);
        return true;
    }
    if (plan.otherTags < 0 || !OGR_F_IsFieldSetAndNotNull(f, plan.otherTags)) return false;
    const std::string tags = OGR_F_GetFieldAsString(f, plan.otherTags);
    const std::string head = "\"" + key + "\"=>\"";
    for (size_t at = tags.find(head); at != std::string::npos; at = tags.find(head, at + 1)) {
        // A match counts only at the start of the list or right after a comma, where an entry
        // begins; otherwise the search goes on one character further.
        if (at != 0 && tags[at - 1] != ',') continue;
        std::string out;
        for (size_t i2 = at + head.size(); i2 < tags.size() && tags[i2] != '"'; ++i2) {
            // A backslash makes the next character plain text, so an escaped quote inside a value
            // is copied and does not end it.
            if (tags[i2] == '\\' && i2 + 1 < tags.size()) ++i2;
            out.push_back(tags[i2]);
        }
        *value = out;
        return true;
    }
    return false;
}

// The key "ppm" is tested against the drawing's scale and needs nothing from the feature. Other
// keys are looked up with tag_value: Equal and NotEqual compare them as text, the four remaining
// tests as numbers.
bool condition_holds(const ChartDrawing& d, OGRFeatureH f, const ChartLayer& plan, const ChartCondition& c)
{
    std::string text;
    double number = 0;
    if (c.key == "ppm") {
        number = d.pixelsPerMinute;
    } else {
        const bool present = tag_value(f, plan, c.key, &text);
        if (c.test == ChartTest::Equal || c.test == ChartTest::NotEqual) {
            bool any = false;
            // "*" matches whatever value is present. A missing tag matches nothing, so Equal fails
            // and NotEqual holds; NotEqual with "*" therefore means that the feature has no such
            // tag.
            for (const std::string& v : c.values) any = any || (present && (v == "*" || v == text));
            return c.test == ChartTest::Equal ? any : !any;
        }
        char* end = nullptr;
        // strtod takes the leading number and ignores what follows, so "12 m" compares as 12. A
        // tag that is missing, has no number at its start or is not finite fails all four
        // comparisons, Less as well as Greater.
        number = present ? strtod(text.c_str(), &end) : NAN;
        if (!present || end == text.c_str() || !std::isfinite(number)) return false;
    }
    switch (c.test) {
    case ChartTest::Less: return number < c.limit;
    case ChartTest::LessEqual: return number <= c.limit;
    case ChartTest::Greater: return number > c.limit;
    case ChartTest::GreaterEqual: return number >= c.limit;
    // Equal and NotEqual get here only with "ppm", for which they never hold.
    default: return false;
    }
}

// Adds the geometry's lines (rings closed) to the path; areas only, for fills.
void geometry_path(cairo_t* cr, const ChartFrame& fr, OGRGeometryH g, bool areasOnly)
{
    // Flattening drops the Z and M variants of a type, so a line with heights takes the same case
    // as a flat one.
    const OGRwkbGeometryType type = wkbFlatten(OGR_G_GetGeometryType(g));
    switch (type) {
    case wkbLineString:
    case wkbLinearRing: {
        if (areasOnly && type == wkbLineString) return;
        const int n = OGR_G_GetPointCount(g);
        for (int i = 0; i < n; ++i) {
            const double x = fr.x(OGR_G_GetX(g, i)), y = fr.y(OGR_G_GetY(g, i));
            if (i == 0) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
        }
        if (type == wkbLinearRing && n > 0) cairo_close_path(cr);
        return;
    }
    case wkbPolygon:
        // The outer ring and the holes go into one path as closed subpaths, so a single fill sees
        // them together and the context's fill rule decides what the inner rings leave open.
        for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i) {
            OGRGeometryH ring = OGR_G_GetGeometryRef(g, i);
            const int n = OGR_G_GetPointCount(ring);
            for (int k = 0; k < n; ++k) {
                const double x = fr.x(OGR_G_GetX(ring, k)), y = fr.y(OGR_G_GetY(ring, k));
                if (k == 0) cairo_move_to(cr, x, y);
                else cairo_line_to(cr, x, y);
            }
            if (n > 0) cairo_close_path(cr);
        }
        return;
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection:
        for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i)
            geometry_path(cr, fr, OGR_G_GetGeometryRef(g, i), areasOnly);
        return;
    default:
        // Curves (arcs of some sources) are drawn as the lines GDAL makes of them.
        if (OGR_GT_IsCurve(type) || OGR_GT_IsSurface(type) || OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
            OGRGeometryH linear = OGR_G_GetLinearGeometry(g, 0, nullptr);
            // Recursing only when the type has changed keeps this from running forever: a
            // multipoint, which counts as a kind of collection, comes back as a multipoint and
            // adds nothing to the path. The linear geometry is a new one owned here, unlike the
            // borrowed parts above, and has to be destroyed.
            if (linear && wkbFlatten(OGR_G_GetGeometryType(linear)) != type) geometry_path(cr, fr, linear, areasOnly);
            if (linear) OGR_G_DestroyGeometry(linear);
        }
        return;
    }
}

// Where a symbol or a label of the feature stands: the point itself, the
// middle of a line's length, a point inside an area.
bool anchor_of(OGRGeometryH g, double* lon, double* lat)
{
    const OGRwkbGeometryType type = wkbFlatten(OGR_G_GetGeometryType(g));
    if (type == wkbPoint) {
        *lon = OGR_G_GetX(g, 0);
        *lat = OGR_G_GetY(g, 0);
        return true;
    }
    if (type == wkbMultiPoint && OGR_G_GetGeometryCount(g) > 0) return anchor_of(OGR_G_GetGeometryRef(g, 0), lon, lat);
    if (type == wkbLineString || type == wkbMultiLineString) {
        // Of several lines only the first carries the anchor, even if a later one is longer.
        OGRGeometryH line = type == wkbLineString ? g : OGR_G_GetGeometryRef(g, 0);
        const int n = line ? OGR_G_GetPointCount(line) : 0;
        if (n == 0) return false;
        double total = 0;
        for (int i = 1; i < n; ++i)
            total += std::hypot(OGR_G_GetX(line, i) - OGR_G_GetX(line, i - 1), OGR_G_GetY(line, i) - OGR_G_GetY(line, i - 1));
        // The walk takes each segment's length off the remaining half until one contains the rest.
        // With segments of 3 and 5 the half is 4: the first leaves 1, so the anchor lies 1/5 along
        // the second. Lengths are in the geometry's own coordinates, degrees once it has been
        // transformed, not distances on the ground.
        double half = total / 2;
        for (int i = 1; i < n; ++i) {
            const double dx = OGR_G_GetX(line, i) - OGR_G_GetX(line, i - 1), dy = OGR_G_GetY(line, i) - OGR_G_GetY(line, i - 1);
            const double step = std::hypot(dx, dy);
            // A segment between two equal points has length 0 and must not be divided by. A line
            // of one point, or of points all alike, passes through the loop and is anchored at its
            // first point.
            if (step >= half && step > 0) {
                *lon = OGR_G_GetX(line, i - 1) + dx * half / step;
                *lat = OGR_G_GetY(line, i - 1) + dy * half / step;
                return true;
            }
            half -= step;
        }
        *lon = OGR_G_GetX(line, 0);
        *lat = OGR_G_GetY(line, 0);
        return true;
    }
    OGRGeometryH inside = OGR_G_PointOnSurface(g);
    if (!inside) {
        // GDAL built without GEOS has no point on a surface: the centroid.
        inside = OGR_G_CreateGeometry(wkbPoint);
        // A failed centroid is emptied so that the check below reports no anchor instead of
        // reading a meaningless position.
        if (OGR_G_Centroid(g, inside) != OGRERR_NONE) OGR_G_Empty(inside);
    }
    const bool found = inside && !OGR_G_IsEmpty(inside);
    if (found) {
        *lon = OGR_G_GetX(inside, 0);
        *lat = OGR_G_GetY(inside, 0);
    }
    if (inside) OGR_G_DestroyGeometry(inside);
    return found;
}

// A depth as charts print it: whole metres, or one decimal below 31 m.
std::string figure_text(const std::string& value)
{
    char* end = nullptr;
    const double v = strtod(value.c_str(), &end);
    // Text that does not begin with a finite number is printed as it stands.
    if (end == value.c_str() || !std::isfinite(v)) return value;
    char text[32];
    // Rounding to tenths comes before the choice of form, so 4.26 gives "4.3" and 4.04 gives "4",
    // while 30.96 becomes 31.0 and is printed "31", not "31.0".
    const double tenths = std::round(v * 10.0) / 10.0;
    if (std::fabs(tenths) < 31.0 && tenths != std::round(tenths)) snprintf(text, sizeof text, "%.1f", tenths);
    else snprintf(text, sizeof text, "%.0f", std::round(v));
    return text;
}

}  // namespace

ChartSrs chart_wgs84()
{
    ChartSrs s(OSRNewSpatialReference(nullptr));
    OSRImportFromEPSG(static_cast<OGRSpatialReferenceH>(s.get()), 4326);
    // EPSG:4326 itself puts latitude first. The traditional order keeps longitude in x and
    // latitude in y, as the drawing code reads them.
    OSRSetAxisMappingStrategy(static_cast<OGRSpatialReferenceH>(s.get()), OAMS_TRADITIONAL_GIS_ORDER);
    return s;
}

// True without a transform means the coordinates can be used as they are: the layer names no
// reference system, or has the target's already. When GDAL finds no way between the two, the plan
// is marked unusable and chart_draw_feature passes over the layer's features.
bool chart_layer_transform(OGRLayerH layer, const ChartSrs& target, ChartLayer* plan)
{
    OGRSpatialReferenceH own = OGR_L_GetSpatialRef(layer);
    if (!own) return true;
    // The layer keeps ownership of its reference system, so the axis order is set on a clone and
    // the layer's own stays unchanged.
    ChartSrs source(OSRClone(own));
    OSRSetAxisMappingStrategy(static_cast<OGRSpatialReferenceH>(source.get()), OAMS_TRADITIONAL_GIS_ORDER);
    if (OSRIsSame(static_cast<OGRSpatialReferenceH>(source.get()), static_cast<OGRSpatialReferenceH>(target.get())))
        return true;
    plan->transform.reset(OCTNewCoordinateTransformation(static_cast<OGRSpatialReferenceH>(source.get()),
                                                         static_cast<OGRSpatialReferenceH>(target.get())));
    plan->usable = plan->transform != nullptr;
    return plan->usable;
}

ChartFill chart_fill_make(ChartPattern p)
{
    ChartSurface tile(cairo_image_surface_create(CAIRO_FORMAT_A1, 8, 8));
    ChartContext cr(cairo_create(tile.get()));
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
    // The enum's value is the row index, so the order of ChartPattern and of PATTERN_ROWS must
    // stay the same.
    const auto& rows = PATTERN_ROWS[static_cast<int>(p)];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (rows[y][x] == '#') cairo_rectangle(cr.get(), x, y, 1, 1);
    cairo_fill(cr.get());
    cairo_surface_flush(tile.get());
    // The pattern holds its own reference to the surface, so the tile may go out of scope on
    // return.
    ChartFill pattern(cairo_pattern_create_for_surface(tile.get()));
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
    return pattern;
}

// The plan is made at the first feature of a layer and kept under the layer's handle, so matching
// rules and building the transform happen once per layer.
ChartLayer& chart_plan_of(ChartDrawing* d, OGRLayerH layer)
{
    auto found = d->plans.find(layer);
    if (found != d->plans.end()) return found->second;
    ChartLayer& plan = d->plans[layer];
    plan.name = OGR_L_GetName(layer);
    // Layer names match without regard to case. The indices are gathered in ascending order, which
    // chart_draw_feature relies on to apply rules in the order of the style.
    for (size_t i = 0; i < d->style->rules.size(); ++i)
        if (EQUAL(d->style->rules[i].layer.c_str(), plan.name.c_str())) plan.rules.push_back(i);
    if (!plan.rules.empty()) chart_layer_transform(layer, d->target, &plan);
    // The index is -1 for a layer without such a field, which tag_value tests before reading it.
    plan.otherTags = OGR_FD_GetFieldIndex(OGR_L_GetLayerDefn(layer), "other_tags");
    return plan;
}

void chart_draw_feature(ChartDrawing* d, OGRLayerH layer, OGRFeatureH f)
{
    ChartLayer& plan = chart_plan_of(d, layer);
    if (plan.rules.empty() || !plan.usable) return;
    OGRGeometryH g = OGR_F_GetGeometryRef(f);
    if (!g || OGR_G_IsEmpty(g)) return;
    // The transform changes the feature's own geometry in place, so a feature handed in a second
    // time would be transformed twice.
    if (plan.transform && OGR_G_Transform(g, static_cast<OGRCoordinateTransformationH>(plan.transform.get())) != OGRERR_NONE)
        return;
    cairo_t* cr = d->cr;
    // A label goes beside the feature's symbol, when one of its rules put one there.
    bool symbolPlaced = false;
    // Every rule that holds is applied, not just the first, and a later one paints over an earlier
    // one. A symbol rule has to stand before the label rule in the style for the label to know of
    // it.
    for (size_t index : plan.rules) {
        const ChartRule& r = d->style->rules[index];
        bool holds = true;
        // All conditions must hold; a rule without any applies to each feature of its layer.
        for (const ChartCondition& c : r.conditions) holds = holds && condition_holds(*d, f, plan, c);
        if (!holds) continue;
        const int priority = static_cast<int>(index);
        double lon = 0, lat = 0;
        std::string value;
        switch (r.draw) {
        case ChartDraw::Fill:
            cairo_new_path(cr);
            geometry_path(cr, d->frame, g, true);
            cairo_set_source(cr, d->patterns[static_cast<int>(r.pattern)].get());
            cairo_fill(cr);
            break;
        case ChartDraw::Line:
            cairo_new_path(cr);
            geometry_path(cr, d->frame, g, false);
            cairo_set_source_rgba(cr, 0, 0, 0, 1);
            cairo_set_line_width(cr, r.width);
            if (r.dashOn > 0) {
                const double dashes[] = {r.dashOn, r.dashOff};
                cairo_set_dash(cr, dashes, 2, 0);
            } else {
                // The dash stays set on the context, so a solid line has to clear what an earlier
                // dashed rule left.
                cairo_set_dash(cr, nullptr, 0, 0);
            }
            cairo_stroke(cr);
            break;
        case ChartDraw::Symbol:
            // The placing call stands first in the "or" so that it runs even when an earlier rule
            // has already placed a symbol; the other way round it would be skipped.
            if (anchor_of(g, &lon, &lat))
                symbolPlaced = chart_place_symbol(&d->marks, r.symbol, d->frame.x(lon), d->frame.y(lat), priority) ||
                               symbolPlaced;
            break;
        case ChartDraw::Label:
        case ChartDraw::Figure: {
            if (!anchor_of(g, &lon, &lat)) break;
            if (!tag_value(f, plan, r.field, &value) || value.empty()) {
                // A sounding without its depth field carries it as the height.
                if (r.draw != ChartDraw::Figure || wkbFlatten(OGR_G_GetGeometryType(g)) != wkbPoint ||
                    !OGR_G_Is3D(g))
                    break;
                // The height goes through text like a field's value: 4.3 becomes "4.300000", which
                // figure_text turns into "4.3".
                value = std::to_string(OGR_G_GetZ(g, 0));
            }
            if (r.draw == ChartDraw::Figure) value = figure_text(value);
            chart_place_text(&d->marks, chart_text_cp437(value), chart_font(r.large), d->frame.x(lon),
                             d->frame.y(lat), symbolPlaced, priority);
            break;
        }
        }
    }
}
