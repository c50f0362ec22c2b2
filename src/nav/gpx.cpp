// The one place that knows the XML library: GPX documents to and from the
// records of gpx.h.
#include "nav/gpx.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <pugixml.hpp>

#include "platform/file_replace.h"

namespace {

// Written as the default namespace only. Reading matches local names and never compares the
// namespace, so documents of another GPX version pass too.
constexpr const char* GPX_NAMESPACE = "http://www.topografix.com/GPX/1/1";

// An element's name without a namespace prefix ("gpx:wpt" -> "wpt").
std::string local_name(const pugi::xml_node& node)
{
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// The first child element of that local name, or an empty node.
pugi::xml_node child(const pugi::xml_node& node, const char* name)
{
    // Looks at direct children only, so a name nested deeper, say inside an extension, is not
    // taken for the point's own. The type test skips text and comments.
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element && local_name(c) == name) return c;
    // An empty node tests false and its child_value() is "", so callers can chain on the result
    // without a check.
    return {};
}

// A missing element and an empty one both give "", which put_text leaves out again on writing.
std::string child_text(const pugi::xml_node& node, const char* name) { return child(node, name).child_value(); }

// A decimal number with nothing else but blanks around it.
bool read_number(const char* text, double* out)
{
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    double value = std::strtod(text, &end);
    // Refuses empty text, overflow, and the "nan" and "inf" that strtod accepts. *out is written
    // only on success.
    if (end == text || errno == ERANGE || !std::isfinite(value)) return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    // "48.5 " passes, "48.5N" does not.
    if (*end) return false;
    *out = value;
    return true;
}

// What the parsing methods need to report an error with its place. It holds references and a
// pointer, so path, data and error must outlive it.
struct Reader {
    const std::string& path;
    const std::string& data;
    std::string* error;

    int line_at(ptrdiff_t offset) const
    {
        if (offset < 0) return 0;
        size_t end = std::min(static_cast<size_t>(offset), data.size());
        return 1 + static_cast<int>(std::count(data.begin(), data.begin() + static_cast<ptrdiff_t>(end), '\n'));
    }

    // Returns false always, so that a caller can report and give up in one return statement.
    bool fail(ptrdiff_t offset, const std::string& reason) const
    {
        int line = line_at(offset);
        *error = path + (line > 0 ? ":" + std::to_string(line) : "") + ": " + reason;
        return false;
    }

    // Fills *out as it goes, so after a failure it may hold a latitude and no longitude; the
    // callers then drop the point.
    bool point(const pugi::xml_node& node, GpxPoint* out) const
    {
        const std::string what = "<" + local_name(node) + ">";
        struct Coordinate {
            const char* attribute;
            double limit;
            double* into;
        } coordinates[] = {{"lat", 90, &out->latitude}, {"lon", 180, &out->longitude}};
        for (const Coordinate& c : coordinates) {
            pugi::xml_attribute a = node.attribute(c.attribute);
            if (!a) return fail(node.offset_debug(), what + " has no " + c.attribute);
            // The limit is tested only after read_number has stored a value. The limits
            // themselves, 90 and 180, are accepted.
            if (!read_number(a.value(), c.into) || std::fabs(*c.into) > c.limit)
                return fail(node.offset_debug(), what + " has " + c.attribute + "=\"" + a.value() +
                                                     "\", not a number from -" + std::to_string(int(c.limit)) +
                                                     " to " + std::to_string(int(c.limit)));
        }
        // The elevation is optional, but an <ele> that is present must hold a number: an empty one
        // is an error, not a missing elevation.
        if (pugi::xml_node ele = child(node, "ele")) {
            if (!read_number(ele.child_value(), &out->elevation))
                return fail(ele.offset_debug(), what + " has <ele>" + ele.child_value() + "</ele>, not a number");
            out->hasElevation = true;
        }
        out->time = child_text(node, "time");
        out->name = child_text(node, "name");
        out->type = child_text(node, "type");
        return true;
    }

    // The points of a route or of a track's segments, in order.
    bool path_of(const pugi::xml_node& node, const char* pointName, GpxPath* out) const
    {
        out->name = child_text(node, "name");
        // Appends the matching children of one parent and stops at the first bad point, which
        // fails the whole file.
        auto take = [&](const pugi::xml_node& parent) {
            for (pugi::xml_node c : parent.children()) {
                if (c.type() != pugi::node_element || local_name(c) != pointName) continue;
                GpxPoint p;
                if (!point(c, &p)) return false;
                out->points.push_back(p);
            }
            return true;
        };
        // A route holds its points directly. A track holds them one level down, and its segments
        // are joined into one list, so the breaks between them are not kept.
        if (local_name(node) == "rte") return take(node);
        for (pugi::xml_node seg : node.children())
            if (seg.type() == pugi::node_element && local_name(seg) == "trkseg" && !take(seg)) return false;
        return true;
    }
};

// Appends to *data in blocks, so the file's size need not be known beforehand and a pipe can be
// read as well.
bool read_whole_file(const std::string& path, std::string* data, std::string* error)
{
    errno = 0;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = path + ": " + std::strerror(errno ? errno : EIO);
        return false;
    }
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data->append(buf, n);
    bool failed = std::ferror(f);
    // Saved before fclose, which may change errno. EIO stands in when no reason was set.
    int reason = errno ? errno : EIO;
    std::fclose(f);
    if (failed) *error = path + ": " + std::strerror(reason);
    return !failed;
}

// Numbers as GPX carries them: fixed decimals, trailing zeros dropped.
std::string decimal(double value, int decimals)
{
    // The largest double has 309 digits before the point.
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    // Zeros are stripped only behind a decimal point; otherwise 100 printed with no decimals would
    // shrink to 1. 48.500000000 becomes 48.5, and 48.000000000 becomes 48.
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    // A tiny negative value rounds to -0.000000000, which the stripping has turned into -0.
    if (s == "-0") s = "0";
    return s;
}

// Leaves out empty elements, so an absent time or type does not appear as an empty tag. The
// library escapes characters such as & and < on saving.
void put_text(pugi::xml_node parent, const char* name, const std::string& text)
{
    if (!text.empty()) parent.append_child(name).text().set(text.c_str());
}

// Element order as the GPX 1.1 schema has it: ele, time, name, type.
void put_point(pugi::xml_node parent, const char* name, const GpxPoint& p)
{
    pugi::xml_node node = parent.append_child(name);
    // Nine decimals of a degree keep a ten-thousandth of a minute exactly.
    node.append_attribute("lat").set_value(decimal(p.latitude, 9).c_str());
    node.append_attribute("lon").set_value(decimal(p.longitude, 9).c_str());
    // Tests the flag, not the value, since 0 metres is a real elevation.
    if (p.hasElevation) put_text(node, "ele", decimal(p.elevation, 3));
    put_text(node, "time", p.time);
    put_text(node, "name", p.name);
    put_text(node, "type", p.type);
}

bool write_all(FILE* f, const std::string& text)
{
    // The flush brings a full disk to light here, while the failure can still be reported, and not
    // at a later close.
    return std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
}

}  // namespace

bool gpx_read(const std::string& path, GpxDocument* out, std::string* error)
{
    std::string data;
    if (!read_whole_file(path, &data, error)) return false;
    Reader reader{path, data, error};
    pugi::xml_document doc;
    // load_buffer parses its own copy, so data stays unchanged for counting lines in error
    // messages.
    pugi::xml_parse_result parsed = doc.load_buffer(data.data(), data.size());
    if (!parsed) {
        std::string reason = parsed.description();
        // The reason follows a colon, hence the small first letter. tolower is undefined for
        // negative values, hence the cast to unsigned char.
        if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
        return reader.fail(parsed.offset, "not well-formed XML: " + reason);
    }
    pugi::xml_node root = doc.document_element();
    if (!root || local_name(root) != "gpx")
        return reader.fail(root ? root.offset_debug() : 0,
                           "not a GPX file (its document element is <" + std::string(root.name()) + ">)");

    // Collected here and moved to *out only at the end, so a failed read leaves the caller's
    // document as it was.
    GpxDocument read;
    for (pugi::xml_node node : root.children()) {
        // Elements other than wpt, rte and trk, such as metadata, are passed over without an
        // error.
        if (node.type() != pugi::node_element) continue;
        const std::string name = local_name(node);
        if (name == "wpt") {
            GpxPoint p;
            if (!reader.point(node, &p)) return false;
            read.waypoints.push_back(p);
        } else if (name == "rte" || name == "trk") {
            GpxPath path;
            if (!reader.path_of(node, name == "rte" ? "rtept" : "trkpt", &path)) return false;
            (name == "rte" ? read.routes : read.tracks).push_back(path);
        }
    }
    *out = std::move(read);
    return true;
}

// Builds the whole document in memory before opening the output. Waypoints, routes and tracks go
// out in that order, as the schema wants them.
bool gpx_write(const std::string& path, const GpxDocument& doc, const std::string& creator, std::string* error)
{
    pugi::xml_document xml;
    pugi::xml_node declaration = xml.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("UTF-8");
    pugi::xml_node gpx = xml.append_child("gpx");
    gpx.append_attribute("version").set_value("1.1");
    gpx.append_attribute("creator").set_value(creator.c_str());
    gpx.append_attribute("xmlns").set_value(GPX_NAMESPACE);
    for (const GpxPoint& p : doc.waypoints) put_point(gpx, "wpt", p);
    for (const GpxPath& route : doc.routes) {
        pugi::xml_node rte = gpx.append_child("rte");
        put_text(rte, "name", route.name);
        for (const GpxPoint& p : route.points) put_point(rte, "rtept", p);
    }
    for (const GpxPath& track : doc.tracks) {
        pugi::xml_node trk = gpx.append_child("trk");
        put_text(trk, "name", track.name);
        // Each track is written as a single segment, even when it has no points.
        pugi::xml_node seg = trk.append_child("trkseg");
        for (const GpxPoint& p : track.points) put_point(seg, "trkpt", p);
    }
    std::ostringstream text;
    xml.save(text, "  ", pugi::format_default, pugi::encoding_utf8);

    errno = 0;
    // Standard output cannot be replaced as a file can, so a failure here may leave part of the
    // document written.
    if (path == "-") {
        if (write_all(stdout, text.str())) return true;
        *error = std::string("standard output: ") + std::strerror(errno ? errno : EIO);
        return false;
    }
    // A new file beside the old one, put in its place once complete on
    // disk, so a failure leaves the old file as it was.
    FileReplacement out;
    // The steps stop at the first failure, so the old file is replaced only after a complete
    // write.
    if (file_replace_begin(path, &out) && write_all(out.file, text.str()) && file_replace_commit(&out)) return true;
    // Saved before the abandon, whose cleaning up may change errno.
    const int reason = errno ? errno : EIO;
    file_replace_abandon(&out);
    *error = path + ": " + file_replace_reason(out, reason);
    return false;
}
