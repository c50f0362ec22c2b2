// GPX read a piece at a time reads as the whole document does, wherever the
// pieces end; GPX written as it goes is what the XML library writes.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "gpx/gpx.h"
#include "support/program_run.h"

namespace {

// Everything a read gives, written out for comparing.
std::string shown(const GpxDocument& doc)
{
    std::string s;
    auto point = [&](const GpxPoint& p) {
        s += std::to_string(p.latitude) + " " + std::to_string(p.longitude) + " " +
             (p.hasElevation ? std::to_string(p.elevation) : "-") + " [" + p.time + "][" + p.name + "][" + p.type + "]\n";
    };
    auto skipped = [&](const GpxSkipped& k) { s += "skipped " + std::to_string(k.count) + " " + k.first + "\n"; };
    for (const GpxPoint& p : doc.waypoints) point(p);
    skipped(doc.waypointsSkipped);
    for (const auto* paths : {&doc.routes, &doc.tracks})
        for (const GpxPath& path : *paths) {
            s += (paths == &doc.routes ? "route [" : "track [") + path.name + "]\n";
            for (const GpxPoint& p : path.points) point(p);
            skipped(path.skipped);
        }
    return s;
}

// A read in pieces of every size from `smallest` up to `largest` bytes (1
// cuts wherever a piece may end) against the whole document's read.
void expect_read_alike_in_pieces(const std::string& text, size_t smallest, size_t largest)
{
    TempDir dir;
    const std::string path = dir.file("in.gpx");
    write_file(path, text);
    GpxDocument whole;
    std::string wholeError;
    const bool wholeRead = gpx_read_text(path, text, &whole, &wholeError);
    for (size_t piece = smallest; piece <= largest; piece = piece < 16 ? piece + 1 : piece * 2) {
        SCOPED_TRACE("pieces of " + std::to_string(piece) + " bytes");
        GpxDocument streamed;
        std::string error;
        ASSERT_EQ(gpx_read(path, &streamed, &error, piece), wholeRead) << error;
        EXPECT_EQ(error, wholeError);
        EXPECT_EQ(shown(streamed), shown(whole));
    }
}

const std::string HEAD = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- made by hand -->\n"
                         "<gpx:gpx version=\"1.1\" creator=\"a > b\" xmlns:gpx=\"http://www.topografix.com/GPX/1/1\">\n";

const std::string BODY =
    "<gpx:wpt lat=\"1.5\" lon=\"-2.25\"><gpx:ele>12</gpx:ele><gpx:name>One &amp; <![CDATA[<two>]]></gpx:name></gpx:wpt>\n"
    "<?pi text?><wpt lat=\"bad\" lon=\"2\"/>\n"
    "<rte><rtept lat=\"3\" lon=\"4\"><name>early</name></rtept><!-- a > comment -->\n"
    "  <name>Named late</name><name>second name</name><rtept lat=\"5\" lon=\"x\"/>\n"
    "  <rtept lat=\"5\" lon=\"6\"><type>fuel  food</type></rtept><extensions><rtept lat=\"0\" lon=\"0\"/></extensions></rte>\n"
    "<rte/><rte><rtept lat=\"7\" lon=\"8\"/></rte>\n"
    "<trk><name>T</name><trkseg><trkpt lat=\"9\" lon=\"10\"><time>2026-01-01T00:00:00Z</time></trkpt>\n"
    "<trkpt lat=\"91\" lon=\"10\"/></trkseg><trkseg/><trkseg><trkpt lat=\"11\" lon=\"12\"><ele> 3.5 </ele></trkpt></trkseg></trk>\n"
    "<wpt lat='13' lon='14'><name>a&#0;b&#10;c\x01</name><desc><![CDATA[</wpt>]]></desc></wpt>\n";

}  // namespace

// Waypoints, routes and tracks, names after points, comments, CDATA, texts
// with references and points passed over (with their lines) read alike
// wherever the file is cut.
TEST(GpxStream, ReadsAsTheWholeDocumentWhereverThePiecesEnd)
{
    std::string text = HEAD + BODY + "</gpx:gpx>\n<!-- after -->\n";
    expect_read_alike_in_pieces(text, 1, 1 << 12);
    // Many pieces of many points: the line of a point passed over late.
    std::string many = HEAD;
    for (int i = 0; i < 1000; ++i) many += BODY;
    expect_read_alike_in_pieces(many + "<wpt lat=\"99\" lon=\"0\"/></gpx:gpx>", 4096, 1 << 16);
}

// A fault anywhere, also late in the file after pieces were given, is named
// as the whole document's read names it, and what was given before is
// taken back (the document read holds nothing of it).
TEST(GpxStream, FaultsAreNamedAsTheWholeDocumentNamesThem)
{
    std::string many;
    for (int i = 0; i < 25; ++i) many += BODY;
    const std::string cases[] = {
        HEAD + many + "<wpt lat=\"1\" lon=\"2\">\n</gpx:gpx>",           // unclosed
        HEAD + many + "<wpt lat=1 lon=\"2\"/></gpx:gpx>",                 // attribute without quotes
        HEAD + many + "<rte></trk></gpx:gpx>",                            // mismatched
        HEAD + many,                                                      // cut short
        HEAD + many + "<!-- never closed </gpx:gpx>",
        HEAD + many + "<!DOCTYPE gpx></gpx:gpx>",
        HEAD + many + "<?xml version=\"1.0\"?></gpx:gpx>",
        HEAD + many + "<wpt lat=\"1\" lon=\"2\"><name>A" + std::string(1, '\0') + "</name></wpt></gpx:gpx>",
        HEAD + many + "</gpx:gpx><second/>",
        HEAD + many + "</gpx:gpx>text after",
        "<?xml version=\"1.0\"?>\n<kml>" + many + "</kml>",               // not GPX
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><gpx>" + many + "<wpt lat=\"1\" lon=\"2\"><name>\xE9</name></wpt></gpx>",
        "\xEF\xBB\xBF<gpx>" + many + "</gpx>",
        "<gpx/>",
        "",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 60) + " ... " + text.substr(text.size() > 60 ? text.size() - 60 : 0));
        expect_read_alike_in_pieces(text, 1, 1 << 14);
    }
}

namespace {

// The document as the XML library writes it from a tree, for comparing.
std::string library_text(const GpxDocument& doc, const std::string& creator)
{
    pugi::xml_document xml;
    pugi::xml_node declaration = xml.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("UTF-8");
    pugi::xml_node gpx = xml.append_child("gpx");
    gpx.append_attribute("version").set_value("1.1");
    gpx.append_attribute("creator").set_value(creator.c_str());
    gpx.append_attribute("xmlns").set_value("http://www.topografix.com/GPX/1/1");
    auto text = [](pugi::xml_node parent, const char* name, const std::string& value) {
        if (!value.empty()) parent.append_child(name).text().set(value.c_str());
    };
    auto number = [](double v, int decimals) {
        char s[400];
        std::snprintf(s, sizeof s, "%.*f", decimals, v);
        std::string t = s;
        t.erase(t.find_last_not_of('0') + 1);
        if (t.back() == '.') t.pop_back();
        return t == "-0" ? std::string("0") : t;
    };
    auto point = [&](pugi::xml_node parent, const char* name, const GpxPoint& p) {
        pugi::xml_node node = parent.append_child(name);
        node.append_attribute("lat").set_value(number(p.latitude, 9).c_str());
        node.append_attribute("lon").set_value(number(p.longitude, 9).c_str());
        if (p.hasElevation) text(node, "ele", number(p.elevation, 3));
        text(node, "time", p.time);
        text(node, "name", p.name);
        text(node, "type", p.type);
    };
    for (const GpxPoint& p : doc.waypoints) point(gpx, "wpt", p);
    for (const GpxPath& r : doc.routes) {
        pugi::xml_node rte = gpx.append_child("rte");
        text(rte, "name", r.name);
        for (const GpxPoint& p : r.points) point(rte, "rtept", p);
    }
    for (const GpxPath& t : doc.tracks) {
        pugi::xml_node trk = gpx.append_child("trk");
        text(trk, "name", t.name);
        pugi::xml_node seg = trk.append_child("trkseg");
        for (const GpxPoint& p : t.points) point(seg, "trkpt", p);
    }
    struct Writer : pugi::xml_writer {
        std::string text;
        void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    } out;
    xml.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    // The library writes a carriage return in a text as it is; ours is a reference.
    std::string s;
    for (char c : out.text) s += c == '\r' ? std::string("&#13;") : std::string(1, c);
    return s;
}

}  // namespace

// Every byte in every text, empty paths and a track: the text written as it
// goes is the library's, byte for byte.
TEST(GpxStream, WritesWhatTheXmlLibraryWrites)
{
    GpxDocument doc;
    for (int c = 1; c < 256; ++c) {
        GpxPoint p;
        p.latitude = c / 3.0;
        p.longitude = -c / 7.0;
        p.hasElevation = c % 2;
        p.elevation = -c * 1000.25;
        p.name = "a" + std::string(1, static_cast<char>(c)) + "b";
        p.type = std::string(1, static_cast<char>(c));
        p.time = c % 3 ? "" : "2026-01-01T00:00:00Z";
        doc.waypoints.push_back(p);
    }
    GpxPoint cut;
    cut.name = std::string("before\0after", 12);   // a text ends at a NUL
    doc.waypoints.push_back(cut);
    doc.routes.push_back(GpxPath{"", {}, {}});
    doc.routes.push_back(GpxPath{"R <1> & \"2\"", doc.waypoints, {}});
    doc.tracks.push_back(GpxPath{"", {}, {}});
    doc.tracks.push_back(GpxPath{"T\r\n", {doc.waypoints[0], doc.waypoints[40]}, {}});
    for (const std::string creator : {"rovan-gpx 1.0", "q\"&<>\t\r\n'"}) {
        EXPECT_EQ(gpx_write_text(doc, creator), library_text(doc, creator));
        EXPECT_EQ(gpx_write_text(GpxDocument{}, creator), library_text(GpxDocument{}, creator));
    }
}
