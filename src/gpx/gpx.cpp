// The one place that knows the XML library: GPX documents to and from the
// records of gpx.h.
#include "gpx/gpx.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <pugixml.hpp>

#include "platform/files/file_checks.h"
#include "platform/files/file_replace.h"
#include "platform/files/stdio_file.h"

namespace {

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
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element && local_name(c) == name) return c;
    return {};
}

// XML's own whitespace, which may surround a number.
bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void append_utf8(std::string* out, uint32_t code)
{
    if (code < 0x80) out->push_back(static_cast<char>(code));
    else if (code < 0x800) {
        out->push_back(static_cast<char>(0xC0 | code >> 6));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | code >> 12));
        out->push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | code >> 18));
        out->push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// A control character XML cannot carry, which would end a name (NUL) or
// break a line of the files.
bool is_foreign_control(uint32_t code) { return code < 0x20 && code != '\t' && code != '\n' && code != '\r'; }

// The character a numeric reference ("&#65;", "&#x41;") names at p (after
// "&#"), with *end after its ';'; a blank for one XML cannot carry. False
// when p holds no such reference.
bool character_reference(const char* p, const char** end, uint32_t* code)
{
    const bool hex = *p == 'x';
    p += hex;
    uint32_t value = 0;
    const char* digits = p;
    for (;; ++p) {
        int d = *p >= '0' && *p <= '9' ? *p - '0'
                : hex && *p >= 'a' && *p <= 'f' ? *p - 'a' + 10
                : hex && *p >= 'A' && *p <= 'F' ? *p - 'A' + 10
                                                : -1;
        if (d < 0) break;
        value = value > 0x10FFFF ? value : value * (hex ? 16 : 10) + static_cast<uint32_t>(d);
    }
    if (p == digits || *p != ';') return false;
    *end = p + 1;
    const bool usable = value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF) && !is_foreign_control(value);
    *code = usable ? value : ' ';
    return true;
}

// A text as the document means it: references resolved, control characters
// XML cannot carry as blanks. The XML library is told to leave references
// alone, since it would resolve "&#0;" to a NUL that ends the text.
std::string decoded(const char* raw, bool references)
{
    struct Entity {
        const char* name;
        char character;
    } const ENTITIES[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}};
    std::string out;
    for (const char* p = raw; *p;) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c != '&' || !references) {
            out.push_back(is_foreign_control(c) ? ' ' : static_cast<char>(c));
            ++p;
            continue;
        }
        uint32_t code;
        const char* end;
        if (p[1] == '#' && character_reference(p + 2, &end, &code)) {
            append_utf8(&out, code);
            p = end;
            continue;
        }
        bool named = false;
        for (const Entity& e : ENTITIES)
            if (std::strncmp(p + 1, e.name, std::strlen(e.name)) == 0) {
                out.push_back(e.character);
                p += 1 + std::strlen(e.name);
                named = true;
                break;
            }
        // Any other reference stays as written, as the XML library would leave it.
        if (!named) out.push_back(*p++);
    }
    return out;
}

// The text of an element: its first text or CDATA section, as child_value() has it.
std::string text_of(const pugi::xml_node& node)
{
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            return decoded(c.value(), c.type() == pugi::node_pcdata);
    return "";
}

std::string child_text(const pugi::xml_node& node, const char* name) { return text_of(child(node, name)); }

// A number as the GPX schema writes one (xsd:decimal): a sign, digits with
// a point, XML whitespace around; no exponent, no hexadecimal, no "inf" or
// "nan", which a C conversion would also take.
bool read_decimal(const std::string& text, double* out)
{
    size_t i = 0, end = text.size();
    while (i < end && is_xml_space(text[i])) ++i;
    while (end > i && is_xml_space(text[end - 1])) --end;
    size_t p = i + (i < end && (text[i] == '+' || text[i] == '-'));
    size_t digits = 0;
    bool point = false;
    for (; p < end; ++p) {
        if (text[p] >= '0' && text[p] <= '9') ++digits;
        else if (text[p] == '.' && !point) point = true;
        else return false;
    }
    if (!digits) return false;
    *out = std::strtod(text.substr(i, end - i).c_str(), nullptr);
    return std::isfinite(*out);
}

// A value quoted in a message, short and on one line.
std::string shown(const std::string& text)
{
    std::string s = text.size() > 40 ? text.substr(0, 40) + "..." : text;
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return s;
}

struct Reader {
    const std::string& path;
    const std::string& data;
    std::string* error;

    // Lines are counted on from the last offset asked for, since points
    // come in document order: a file of many skipped paths stays one pass.
    mutable size_t countedTo = 0;
    mutable int linesBefore = 0;

    int line_at(ptrdiff_t offset) const
    {
        if (offset < 0) return 0;
        size_t end = std::min(static_cast<size_t>(offset), data.size());
        if (end < countedTo) countedTo = 0, linesBefore = 0;
        linesBefore += static_cast<int>(std::count(data.begin() + static_cast<ptrdiff_t>(countedTo),
                                                   data.begin() + static_cast<ptrdiff_t>(end), '\n'));
        countedTo = end;
        return 1 + linesBefore;
    }

    std::string where(ptrdiff_t offset, const std::string& reason) const
    {
        int line = line_at(offset);
        return path + (line > 0 ? ":" + std::to_string(line) : "") + ": " + reason;
    }

    bool fail(ptrdiff_t offset, const std::string& reason) const
    {
        *error = where(offset, reason);
        return false;
    }

    // Why the point is no place, or "" with *out filled.
    std::string point(const pugi::xml_node& node, GpxPoint* out, ptrdiff_t* at) const
    {
        const std::string what = "<" + local_name(node) + ">";
        *at = node.offset_debug();
        struct Coordinate {
            const char* attribute;
            double limit;
            double* into;
        } coordinates[] = {{"lat", 90, &out->latitude}, {"lon", 180, &out->longitude}};
        for (const Coordinate& c : coordinates) {
            pugi::xml_attribute a = node.attribute(c.attribute);
            if (!a) return what + " has no " + c.attribute;
            if (!read_decimal(decoded(a.value(), true), c.into) || std::fabs(*c.into) > c.limit)
                return what + " has " + c.attribute + "=\"" + shown(a.value()) + "\", not a decimal number from -" +
                       std::to_string(int(c.limit)) + " to " + std::to_string(int(c.limit));
        }
        if (pugi::xml_node ele = child(node, "ele")) {
            const std::string text = text_of(ele);
            *at = ele.offset_debug();
            if (!read_decimal(text, &out->elevation))
                return what + " has <ele>" + shown(text) + "</ele>, not a decimal number";
            // The program holds altitudes as 32-bit floats.
            if (std::fabs(out->elevation) > FLT_MAX)
                return what + " has <ele>" + shown(text) + "</ele>, more metres than an elevation holds";
            out->hasElevation = true;
        }
        out->time = child_text(node, "time");
        out->name = child_text(node, "name");
        out->type = child_text(node, "type");
        return "";
    }

    // A point kept, or passed over and counted.
    void take(const pugi::xml_node& node, std::vector<GpxPoint>* points, GpxSkipped* skipped) const
    {
        GpxPoint p;
        ptrdiff_t at = 0;
        const std::string reason = point(node, &p, &at);
        if (reason.empty()) points->push_back(std::move(p));
        else if (skipped->count++ == 0) skipped->first = where(at, reason);
    }

    // The points of a route or of a track's segments, in order.
    void path_of(const pugi::xml_node& node, const char* pointName, GpxPath* out) const
    {
        out->name = child_text(node, "name");
        auto take_all = [&](const pugi::xml_node& parent) {
            for (pugi::xml_node c : parent.children())
                if (c.type() == pugi::node_element && local_name(c) == pointName) take(c, &out->points, &out->skipped);
        };
        if (local_name(node) == "rte") return take_all(node);
        for (pugi::xml_node seg : node.children())
            if (seg.type() == pugi::node_element && local_name(seg) == "trkseg") take_all(seg);
    }
};

bool read_whole_file(const std::string& path, std::string* data, std::string* error)
{
    std::string reason;
    StdioFile f(input_file_open(path, &reason));
    if (!f) {
        *error = path + ": " + reason;
        return false;
    }
    const std::string tooLarge =
        path + ": larger than " + std::to_string(GPX_FILE_MAX >> 20) + " MB, more than rovan-gpx reads";
    struct stat st;
    if (fstat(fileno(f.get()), &st) == 0 && st.st_size > GPX_FILE_MAX) {
        *error = tooLarge;
        return false;
    }
    // A file that grows while it is read is stopped at the limit too.
    char buf[65536];
    size_t n;
    errno = 0;
    while (static_cast<long long>(data->size()) <= GPX_FILE_MAX && (n = std::fread(buf, 1, sizeof buf, f.get())) > 0)
        data->append(buf, n);
    if (std::ferror(f.get())) {
        *error = path + ": " + std::strerror(errno ? errno : EIO);
        return false;
    }
    if (static_cast<long long>(data->size()) > GPX_FILE_MAX) {
        *error = tooLarge;
        return false;
    }
    return true;
}

// Numbers as GPX carries them: fixed decimals, trailing zeros dropped.
std::string decimal(double value, int decimals)
{
    // The largest double has 309 digits before the point.
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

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
    if (p.hasElevation) put_text(node, "ele", decimal(p.elevation, 3));
    put_text(node, "time", p.time);
    put_text(node, "name", p.name);
    put_text(node, "type", p.type);
}

// The document's text, a carriage return written as a reference: the XML
// library writes one in a text as it is, and every reader (this one too)
// takes it for a line end, so a name holding one would come back changed.
// A raw carriage return is never anything else in what the library writes:
// it indents with line feeds and writes those of attribute values as references.
struct TextWriter : pugi::xml_writer {
    std::string text;

    void write(const void* data, size_t size) override
    {
        const char* p = static_cast<const char*>(data);
        for (const char* end = p + size; p < end;) {
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
            text.append(p, cr ? cr : end);
            if (!cr) break;
            text += "&#13;";
            p = cr + 1;
        }
    }
};

bool write_all(FILE* f, const std::string& text)
{
    return std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
}

}  // namespace

bool gpx_read(const std::string& path, GpxDocument* out, std::string* error)
{
    std::string data;
    if (!read_whole_file(path, &data, error)) return false;
    return gpx_read_text(path, std::move(data), out, error);
}

bool gpx_read_text(const std::string& name, std::string data, GpxDocument* out, std::string* error)
{
    // The parse works inside a copy, so `data` stays whole for line numbers.
    // A text of nothing but blanks (a control character read as one) is
    // still the text.
    Reader reader{name, data, error};
    pugi::xml_document doc;
    const unsigned options = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_ws_pcdata_single;
    pugi::xml_parse_result parsed = doc.load_buffer(data.data(), data.size(), options);
    if (!parsed) {
        std::string reason = parsed.description();
        if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
        return reader.fail(parsed.offset, "not well-formed XML: " + reason);
    }
    pugi::xml_node root = doc.document_element();
    if (!root || local_name(root) != "gpx")
        return reader.fail(root ? root.offset_debug() : 0,
                           "not a GPX file (its document element is <" + shown(root.name()) + ">)");

    GpxDocument read;
    for (pugi::xml_node node : root.children()) {
        if (node.type() != pugi::node_element) continue;
        const std::string element = local_name(node);
        if (element == "wpt") {
            reader.take(node, &read.waypoints, &read.waypointsSkipped);
        } else if (element == "rte" || element == "trk") {
            GpxPath path;
            reader.path_of(node, element == "rte" ? "rtept" : "trkpt", &path);
            (element == "rte" ? read.routes : read.tracks).push_back(std::move(path));
        }
    }
    *out = std::move(read);
    return true;
}

std::string gpx_write_text(const GpxDocument& doc, const std::string& creator)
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
        pugi::xml_node seg = trk.append_child("trkseg");
        for (const GpxPoint& p : track.points) put_point(seg, "trkpt", p);
    }
    TextWriter out;
    xml.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return std::move(out.text);
}

bool gpx_write(const std::string& path, const GpxDocument& doc, const std::string& creator, std::string* error)
{
    const std::string text = gpx_write_text(doc, creator);
    errno = 0;
    if (path == "-") {
        if (write_all(stdout, text)) return true;
        *error = std::string("standard output: ") + std::strerror(errno ? errno : EIO);
        return false;
    }
    // A new file beside the old one, put in its place once complete on
    // disk, so a failure leaves the old file as it was.
    FileReplacement out;
    if (file_replace_begin(path, &out) && write_all(out.file, text) && file_replace_commit(&out)) return true;
    const int reason = errno ? errno : EIO;
    file_replace_abandon(&out);
    *error = path + ": " + file_replace_reason(out, reason);
    return false;
}
