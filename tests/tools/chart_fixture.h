// Vector data written by the tests for the chart maker: an OpenStreetMap XML
// extract of a stretch of coast, and an S-57 cell written by GDAL's own S-57
// driver from GeoJSON layers (its primitives, nodes and edges, given as the
// driver writes them); and the search of a made chart for a text set in the
// program's fonts.
#pragma once

#include <gdal.h>
#include <gdal_utils.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/screen/fonts.h"
#include "support/program_run.h"
#include "tools/raster_fixture.h"

// Degrees, longitude first, which is also the order of GeoJSON coordinates; the OSM writer names
// its attributes and puts latitude first.
struct LonLat {
    double lon = 0, lat = 0;
};

// The extract's features, by where they are (degrees).
struct OsmPlace {
    const char* name;
    const char* kind;   // place=...
    LonLat at;
};
// One tag and the points in drawing order. The order matters for a coastline, where OSM takes the
// land to lie on the left of the way.
struct OsmWay {
    const char* key;
    const char* value;
    std::vector<LonLat> points;
    // Null leaves the name tag out of the XML.
    const char* name = nullptr;
};

// The coastline starts and ends exactly on these two longitudes, so it divides the extract from
// side to side; change them together.
constexpr LonLat OSM_SOUTH_WEST{15.20, 44.10}, OSM_NORTH_EAST{15.30, 44.16};

// The coastline runs west to east, which puts the land to the north, where the roads and the river
// are. The three north-south roads stand 0.03 degrees apart over the same latitudes, and the river
// crosses all three: at 15.245 it is at about 44.138. The track crosses the primary road alone,
// starting east of the motorway and ending short of the residential road.
inline std::vector<OsmWay> osm_ways()
{
    return {
        {"natural", "coastline", {{15.20, 44.115}, {15.25, 44.118}, {15.30, 44.115}}},
        {"highway", "motorway", {{15.215, 44.125}, {15.215, 44.158}}},
        {"highway", "primary", {{15.245, 44.125}, {15.245, 44.158}}, "D8"},
        {"highway", "residential", {{15.275, 44.125}, {15.275, 44.158}}},
        {"highway", "track", {{15.22, 44.152}, {15.27, 44.152}}},
        {"waterway", "river", {{15.205, 44.150}, {15.295, 44.122}}, "Krka"},
    };
}

inline std::vector<OsmPlace> osm_places()
{
    return {
        {"Zadar", "city", {15.230, 44.140}},
        {"Nin", "town", {15.262, 44.135}},
        {"Bibinje", "village", {15.288, 44.155}},
        // Two villages on one spot: their names must not land on each other.
        {"Preko", "village", {15.228, 44.105}},
        {"Kali", "village", {15.228, 44.105}},
    };
}

// Builds the extract with all nodes ahead of the ways that refer to them. Names and tag values go
// into the XML unescaped, so they must not contain quotes, ampersands or angle brackets.
inline std::string osm_xml()
{
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\" generator=\"test\">\n";
    char line[256];
    snprintf(line, sizeof line, "<bounds minlat=\"%.6f\" minlon=\"%.6f\" maxlat=\"%.6f\" maxlon=\"%.6f\"/>\n",
             OSM_SOUTH_WEST.lat, OSM_SOUTH_WEST.lon, OSM_NORTH_EAST.lat, OSM_NORTH_EAST.lon);
    x += line;
    int id = 1;
    // Ways are gathered apart and appended last, because their nodes are still being written to x
    // in the same loop.
    std::string ways;
    int wayId = 1000;
    for (const OsmWay& w : osm_ways()) {
        std::string refs;
        for (const LonLat& p : w.points) {
            snprintf(line, sizeof line, "<node id=\"%d\" lat=\"%.7f\" lon=\"%.7f\"/>\n", id, p.lat, p.lon);
            x += line;
            // The id moves on after the node line has used it, so the coastline refers to nodes 1
            // to 3 and the motorway to 4 and 5. No two ways share a node, even where they cross.
            refs += "<nd ref=\"" + std::to_string(id++) + "\"/>";
        }
        ways += "<way id=\"" + std::to_string(wayId++) + "\">" + refs + "<tag k=\"" + w.key + "\" v=\"" + w.value +
                "\"/>" + (w.name ? std::string("<tag k=\"name\" v=\"") + w.name + "\"/>" : "") + "</way>\n";
    }
    // Places continue the node numbering: the ways use up 13 points, so the first place is node
    // 14.
    for (const OsmPlace& p : osm_places()) {
        snprintf(line, sizeof line, "<node id=\"%d\" lat=\"%.7f\" lon=\"%.7f\">", id++, p.at.lat, p.at.lon);
        x += std::string(line) + "<tag k=\"place\" v=\"" + p.kind + "\"/><tag k=\"name\" v=\"" + p.name + "\"/></node>\n";
    }
    return x + ways + "</osm>\n";
}

// --- S-57 ---
// A cell of an island (LNDARE with its COALNE), a shallow and a deep depth
// area, a depth contour, two soundings, a lateral buoy and a light.
constexpr double S57_SHALLOW_DEPTH = 5, S57_DEEP_DEPTH = 20;

// low is the south-west corner and high the north-east one; the ring built from them relies on
// this for its direction.
struct S57Square {
    LonLat low, high;
};
// The squares do not touch: the shallow area ends at 44.03 and the deep one begins at 44.035. That
// lets each ring have nodes and edges of its own, with none shared between neighbours.
constexpr S57Square S57_ISLAND{{15.02, 44.02}, {15.04, 44.04}}, S57_SHALLOW{{15.06, 44.01}, {15.09, 44.03}},
    S57_DEEP{{15.06, 44.035}, {15.09, 44.055}};
// The contour lies south of all three squares, whose lowest latitude is 44.01, so it crosses none
// of them.
constexpr LonLat S57_CONTOUR_FROM{15.01, 44.005}, S57_CONTOUR_TO{15.05, 44.005};
// The buoy stands in the gap between the island and the depth areas, and the light just north of
// the island, so neither falls on another feature's outline.
constexpr LonLat S57_BUOY{15.05, 44.025}, S57_LIGHT{15.03, 44.047};
struct S57Sounding {
    LonLat at;
    double depth;
    // The figure expected on the chart, or null where none is drawn.
    const char* shown;
};
// The last, in the cell's corner, puts the contour inside the chart; its
// figure would reach off the chart and is not drawn.
inline std::vector<S57Sounding> s57_soundings()
{
    return {{{15.015, 44.050}, 14.0, "14"}, {{15.048, 44.050}, 3.2, "3.2"}, {{15.095, 44.0}, 30.0, nullptr}};
}

// Takes features that are already JSON text and joins them with commas; an empty list still gives
// a valid, empty collection.
inline std::string geojson_layer(const std::vector<std::string>& features)
{
    std::string s = "{\"type\":\"FeatureCollection\",\"features\":[";
    for (size_t i = 0; i < features.size(); ++i) s += (i ? "," : "") + features[i];
    return s + "]}";
}

inline std::string coordinates(const LonLat& p)
{
    char t[64];
    snprintf(t, sizeof t, "[%.7f,%.7f]", p.lon, p.lat);
    return t;
}

// Writes the cell through GDAL's S-57 driver; false when GDAL refuses it.
inline bool write_s57_cell(const TempDir& dir, const std::string& cell)
{
    // Spatial records are collected here first, and feature records then point at them by record
    // kind and id. Nodes and edges count separately, so connected node 1 and edge 1 can exist side
    // by side: RCNM tells them apart.
    std::vector<std::string> connected, edges, isolated;
    int nodeId = 1, edgeId = 1;
    // A square's ring: four connected nodes at its corners, four edges each
    // holding two points between them (the driver writes an edge's points
    // between its end nodes).
    auto ring = [&](const S57Square& q) {
        // Counter-clockwise from the south-west: south-east, north-east, north-west.
        const LonLat corners[] = {q.low, {q.high.lon, q.low.lat}, q.high, {q.low.lon, q.high.lat}};
        // Kept because nodeId moves on while the corners are written, and the edges need the
        // ring's first id to close on. For the second ring it is 5, and the edges join 5-6, 6-7,
        // 7-8 and 8-5.
        const int first = nodeId;
        for (const LonLat& c : corners)
            connected.push_back("{\"type\":\"Feature\",\"properties\":{\"RCNM\":120,\"RCID\":" +
                                std::to_string(nodeId++) + "},\"geometry\":{\"type\":\"Point\",\"coordinates\":" +
                                coordinates(c) + "}}");
        std::string ids;
        for (int i = 0; i < 4; ++i) {
            const LonLat a = corners[i], b = corners[(i + 1) % 4];
            // The points at one and two thirds of the side: the island's south side, from 15.02 to
            // 15.04, gets 15.0266667 and 15.0333333.
            const LonLat m1{a.lon + (b.lon - a.lon) / 3, a.lat + (b.lat - a.lat) / 3};
            const LonLat m2{a.lon + (b.lon - a.lon) * 2 / 3, a.lat + (b.lat - a.lat) * 2 / 3};
            edges.push_back("{\"type\":\"Feature\",\"properties\":{\"RCNM\":130,\"RCID\":" + std::to_string(edgeId) +
                            ",\"NAME_RCNM_0\":120,\"NAME_RCID_0\":" + std::to_string(first + i) +
                            ",\"ORNT_0\":255,\"USAG_0\":255,\"TOPI_0\":1,\"MASK_0\":255,\"NAME_RCNM_1\":120,"
                            "\"NAME_RCID_1\":" + std::to_string(first + (i + 1) % 4) +
                            ",\"ORNT_1\":255,\"USAG_1\":255,\"TOPI_1\":2,\"MASK_1\":255},\"geometry\":{\"type\":"
                            "\"LineString\",\"coordinates\":[" + coordinates(m1) + "," + coordinates(m2) + "]}}");
            ids += (i ? "," : "") + std::to_string(edgeId++);
        }
        // Returned as a bare comma-separated list, such as "1,2,3,4", ready to go between the
        // brackets of NAME_RCID.
        return ids;
    };
    int featureId = 1;
    // A feature record pointing at its spatial records.
    auto feature = [&](int prim, int objl, const std::string& attributes, int rcnm, const std::string& ids, int count,
                       int usage) {
        // These lists run parallel to ids, so count must equal the number of ids in it: four edges
        // give a rcnms of "130,130,130,130".
        std::string rcnms, ornts, usags, masks;
        for (int i = 0; i < count; ++i) {
            rcnms += (i ? "," : "") + std::to_string(rcnm);
            // Edges are taken in the direction they were written, which for a ring is the same way
            // round throughout; nodes have no direction and get 255.
            ornts += std::string(i ? "," : "") + (rcnm == 130 ? "1" : "255");
            usags += (i ? "," : "") + std::to_string(usage);
            masks += std::string(i ? "," : "") + "255";
        }
        // The id serves as both RCID and FIDN, so no two features of the cell have the same
        // identity. The geometry stays null, as the shape comes from the records pointed at.
        const int id = featureId++;
        return "{\"type\":\"Feature\",\"properties\":{\"RCID\":" + std::to_string(id) + ",\"PRIM\":" +
               std::to_string(prim) + ",\"GRUP\":1,\"OBJL\":" + std::to_string(objl) +
               ",\"AGEN\":540,\"FIDN\":" + std::to_string(id) + ",\"FIDS\":1" + attributes + ",\"NAME_RCNM\":[" +
               rcnms + "],\"NAME_RCID\":[" + ids + "],\"ORNT\":[" + ornts + "],\"USAG\":[" + usags +
               "],\"MASK\":[" + masks + "]},\"geometry\":null}";
    };
    auto isolated_node = [&](const std::string& geometry) {
        // Ids follow from the position in the list, starting at 1. They may repeat the connected
        // nodes' ids, since the record kind here is 110 and not 120.
        const int id = static_cast<int>(isolated.size()) + 1;
        isolated.push_back("{\"type\":\"Feature\",\"properties\":{\"RCNM\":110,\"RCID\":" + std::to_string(id) +
                           "},\"geometry\":" + geometry + "}");
        return std::to_string(id);
    };
    // The three rings use up nodes 1 to 12 and edges 1 to 12 in this order, which leaves 13 for
    // the contour's first node and its edge.
    const std::string island = ring(S57_ISLAND), shallow = ring(S57_SHALLOW), deep = ring(S57_DEEP);
    // The contour: one edge between two nodes of its own.
    connected.push_back("{\"type\":\"Feature\",\"properties\":{\"RCNM\":120,\"RCID\":" + std::to_string(nodeId) +
                        "},\"geometry\":{\"type\":\"Point\",\"coordinates\":" + coordinates(S57_CONTOUR_FROM) + "}}");
    connected.push_back("{\"type\":\"Feature\",\"properties\":{\"RCNM\":120,\"RCID\":" + std::to_string(nodeId + 1) +
                        "},\"geometry\":{\"type\":\"Point\",\"coordinates\":" + coordinates(S57_CONTOUR_TO) + "}}");
    // As with the rings, the edge holds only points between its end nodes, here 0.01 degrees in
    // from either end: 15.02 and 15.04. nodeId and edgeId are not advanced, so anything added
    // after this must step past them first.
    const LonLat c1{S57_CONTOUR_FROM.lon + 0.01, S57_CONTOUR_FROM.lat}, c2{S57_CONTOUR_TO.lon - 0.01, S57_CONTOUR_TO.lat};
    edges.push_back("{\"type\":\"Feature\",\"properties\":{\"RCNM\":130,\"RCID\":" + std::to_string(edgeId) +
                    ",\"NAME_RCNM_0\":120,\"NAME_RCID_0\":" + std::to_string(nodeId) +
                    ",\"ORNT_0\":255,\"USAG_0\":255,\"TOPI_0\":1,\"MASK_0\":255,\"NAME_RCNM_1\":120,\"NAME_RCID_1\":" +
                    std::to_string(nodeId + 1) +
                    ",\"ORNT_1\":255,\"USAG_1\":255,\"TOPI_1\":2,\"MASK_1\":255},\"geometry\":{\"type\":\"LineString\","
                    "\"coordinates\":[" + coordinates(c1) + "," + coordinates(c2) + "]}}");
    const std::string contour = std::to_string(edgeId);
    // All soundings share one isolated node as a single MultiPoint, with the depth as third
    // coordinate, so SOUNDG needs just one feature. The second comes out as
    // [15.0480000,44.0500000,3.2].
    std::string soundings = "{\"type\":\"MultiPoint\",\"coordinates\":[";
    const std::vector<S57Sounding> depths = s57_soundings();
    for (size_t i = 0; i < depths.size(); ++i) {
        const S57Sounding& s = depths[i];
        char t[96];
        snprintf(t, sizeof t, "%s[%.7f,%.7f,%.1f]", i ? "," : "", s.at.lon, s.at.lat, s.depth);
        soundings += t;
    }
    const std::string soundingNode = isolated_node(soundings + "]}");
    const std::string buoyNode = isolated_node("{\"type\":\"Point\",\"coordinates\":" + coordinates(S57_BUOY) + "}");
    const std::string lightNode = isolated_node("{\"type\":\"Point\",\"coordinates\":" + coordinates(S57_LIGHT) + "}");

    char values[96];
    struct Layer {
        std::string name;
        std::vector<std::string> features;
    };
    // The lists are copied in here, so a node or edge added to them later would not reach the
    // cell. LNDARE and COALNE point at the same four edges, which gives the island's area and its
    // shoreline one geometry.
    std::vector<Layer> layers = {
        {"IsolatedNode", isolated},
        {"ConnectedNode", connected},
        {"Edge", edges},
        {"LNDARE", {feature(3, 71, ",\"OBJNAM\":\"Otok\"", 130, island, 4, 1)}},
        {"COALNE", {feature(2, 30, "", 130, island, 4, 255)}},
    };
    snprintf(values, sizeof values, ",\"DRVAL1\":0,\"DRVAL2\":%.0f", S57_SHALLOW_DEPTH);
    Layer depare{"DEPARE", {feature(3, 42, values, 130, shallow, 4, 1)}};
    // The buffer can be reused because feature has already copied the first area's values into its
    // text. The two areas cover 0 to 5 and 20 to 50.
    snprintf(values, sizeof values, ",\"DRVAL1\":%.0f,\"DRVAL2\":50", S57_DEEP_DEPTH);
    depare.features.push_back(feature(3, 42, values, 130, deep, 4, 1));
    layers.push_back(depare);
    // The contour's value is written out as 5 and does not follow S57_SHALLOW_DEPTH; change both
    // if they are to stay equal.
    layers.push_back({"DEPCNT", {feature(2, 43, ",\"VALDCO\":5", 130, contour, 1, 255)}});
    layers.push_back({"SOUNDG", {feature(1, 129, "", 110, soundingNode, 1, 255)}});
    layers.push_back({"BOYLAT", {feature(1, 17, ",\"CATLAM\":1", 110, buoyNode, 1, 255)}});
    layers.push_back({"LIGHTS", {feature(1, 75, ",\"OBJNAM\":\"Svjetlo\"", 110, lightNode, 1, 255)}});

    // A GeoJSON file holds one layer, so the VRT ties the files together into one source, whose
    // layer names are those the S-57 driver is given.
    std::string vrt = "<OGRVRTDataSource>";
    for (const Layer& l : layers) {
        const std::string path = dir.file(l.name + ".geojson");
        write_file(path, geojson_layer(l.features));
        vrt += "<OGRVRTLayer name=\"" + l.name + "\"><SrcDataSource>" + path + "</SrcDataSource></OGRVRTLayer>";
    }
    write_file(dir.file("cell.vrt"), vrt + "</OGRVRTDataSource>");

    // Drivers must be registered before the open below can find the VRT and GeoJSON ones.
    GDALAllRegister();
    GDALDatasetH source = GDALOpenEx(dir.file("cell.vrt").c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    if (!source) return false;
    // CSLAddString may return a new list, so its result has to be taken each time. The options
    // keep nothing of the list, which can be freed right after.
    char** args = CSLAddString(nullptr, "-f");
    args = CSLAddString(args, "S57");
    GDALVectorTranslateOptions* options = GDALVectorTranslateOptionsNew(args, nullptr);
    CSLDestroy(args);
    int failed = 0;
    GDALDatasetH out = GDALVectorTranslate(cell.c_str(), nullptr, 1, &source, options, &failed);
    GDALVectorTranslateOptionsFree(options);
    GDALClose(source);
    // The source is closed before this test, so neither outcome leaves it open.
    if (!out) return false;
    // Closing the dataset finishes the writing, so the cell must not be read before this.
    GDALClose(out);
    return !failed;
}

// --- Reading the chart ---
struct TextFound {
    // A box in chart pixels, with x and y at its top left corner.
    int x = 0, y = 0, width = 0, height = 0;
};

// Every place where the text stands in the chart as the font draws it:
// its glyphs' ink and the white around them, cell for cell.
inline std::vector<TextFound> find_text(const MapBits& m, const std::string& text, int fontId)
{
    const FontFace& face = font_face(fontId);
    // The fonts have a fixed width, so the text's box is the glyph width times its length. An
    // empty text has no cells to differ and would match at every position.
    const int w = face.width * static_cast<int>(text.size()), h = face.height;
    auto glyph_bit = [&](int gx, int gy) {
        const uint8_t* glyph =
            face.glyphs + static_cast<size_t>(static_cast<unsigned char>(text[gx / face.width])) * h * face.bytesPerRow;
        const uint8_t* row = glyph + gy * face.bytesPerRow;
        // One-byte rows are moved to the high byte, so the leftmost pixel is bit 0x8000 for both
        // row sizes. In a font 8 wide, gx 10 is column 2 of the second character, tested with
        // 0x2000.
        const unsigned bits = face.bytesPerRow == 2 ? (row[0] << 8 | row[1]) : (row[0] << 8);
        return (bits & (0x8000u >> (gx % face.width))) ? 1 : 0;
    };
    std::vector<TextFound> found;
    // Only positions where the whole box fits are tried, so a text cut by the chart's edge is not
    // found.
    for (int y = 0; y + h <= m.height; ++y)
        for (int x = 0; x + w <= m.width; ++x) {
            bool same = true;
            // Blank cells must match as well as inked ones, so a line running through the text's
            // box makes the match fail. Both loops stop at the first cell that differs.
            for (int gy = 0; gy < h && same; ++gy)
                for (int gx = 0; gx < w && same; ++gx) same = m.at(x + gx, y + gy) == glyph_bit(gx, gy);
            if (same) found.push_back({x, y, w, h});
        }
    return found;
}

inline bool boxes_overlap(const TextFound& a, const TextFound& b)
{
    // The right and bottom ends are exclusive: boxes that merely touch, such as x 0 to 10 beside
    // one starting at 10, do not overlap.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Ink within a pixel of (x, y).
inline bool ink_near(const MapBits& m, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = x + dx, py = y + dy;
            // Neighbours off the chart are skipped, so a point on the edge can be asked about, and
            // one a single pixel outside still sees the border pixels.
            if (px >= 0 && py >= 0 && px < m.width && py < m.height && m.at(px, py)) return true;
        }
    return false;
}
