// The one place that knows the XML library: GPX documents to and from the
// records of gpx.h.
//
// Reading streams with pugixml itself, a piece of the file at a time: the
// file is cut only between the children of the document element, of a
// route, a track or a segment, and each piece is parsed as a document of
// its own, the elements open where it begins and ends written around it.
// So the pieces are parsed by the same rules as the whole file (which
// texts are kept, what is a fault), and a well-formed file reads alike. A
// streaming parser of its own (expat) would refuse what this reader has
// always taken (a raw control character, "&#0;", an entity it does not
// know, bytes that are no UTF-8) and name faults in other words. Where a
// piece has a fault, the file is read again whole, so the message and its
// line are those of the whole document.
#include "gpx/gpx.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include <pugixml.hpp>

#include "platform/files/file_checks.h"
#include "platform/files/stdio_file.h"

namespace {

// An element's name without a namespace prefix ("gpx:wpt" -> "wpt").
const char* local_name_of(const pugi::xml_node& node)
{
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

std::string local_name(const pugi::xml_node& node) { return local_name_of(node); }

bool is_named(const pugi::xml_node& node, const char* name) { return std::strcmp(local_name_of(node), name) == 0; }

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

// The text of an element: all its texts and CDATA sections in order, as
// XML means it ("Caf<![CDATA[&]]> Bar" is "Caf& Bar"), not the first alone.
std::string text_of(const pugi::xml_node& node)
{
    std::string text;
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            text += decoded(c.value(), c.type() == pugi::node_pcdata);
    return text;
}


// A number as the GPX schema writes one (xsd:decimal): a sign, digits with
// a point, XML whitespace around; no exponent, no hexadecimal, no "inf" or
// "nan", which a C conversion would also take.
bool read_decimal(std::string_view text, double* out)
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
    // Both round correctly; strtod also takes what is beyond a double (to
    // infinity or to zero) and a '+'.
    const char* first = text.data() + i + (text[i] == '+');
    const auto [stop, failure] = std::from_chars(first, text.data() + end, *out);
    if (failure != std::errc() || stop != text.data() + end)
        *out = std::strtod(std::string(text.substr(i, end - i)).c_str(), nullptr);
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


// Lines of the file by offset. Points come in document order, so lines are
// counted on from the last offset asked for: a file of many skipped paths
// stays one pass. `bytes` is the part of the file held, from file offset `base`.
struct Lines {
    const char* bytes = nullptr;
    size_t size = 0;
    long long base = 0;
    int linesBefore = 0;   // line ends before base
    long long countedTo = 0;
    int linesTo = 0;       // line ends before countedTo

    void hold(const char* b, size_t n, long long at, int before)
    {
        bytes = b, size = n, base = at, linesBefore = before;
        countedTo = at, linesTo = before;
    }

    int line_at(long long offset)
    {
        if (offset < 0) return 0;
        long long end = std::min(offset, base + static_cast<long long>(size));
        if (end < countedTo) countedTo = base, linesTo = linesBefore;
        if (end > countedTo)
            linesTo += static_cast<int>(std::count(bytes + (countedTo - base), bytes + (end - base), '\n'));
        countedTo = std::max(countedTo, end);
        return 1 + linesTo;
    }
};

std::string where(const std::string& path, Lines* lines, long long offset, const std::string& reason)
{
    int line = lines->line_at(offset);
    return path + (line > 0 ? ":" + std::to_string(line) : "") + ": " + reason;
}

// "<wpt>" for a message.
std::string shown_element(const pugi::xml_node& node)
{
    std::string s(1, '<');
    s += local_name(node);
    s += '>';
    return s;
}

// Why the point is no place, or "" with *out filled; *at is the offset (in
// the parsed buffer) the reason is about.
std::string point_of(const pugi::xml_node& node, GpxPoint* out, ptrdiff_t* at)
{
    *at = node.offset_debug();
    struct Coordinate {
        const char* attribute;
        double limit;
        double* into;
    } coordinates[] = {{"lat", 90, &out->latitude}, {"lon", 180, &out->longitude}};
    for (const Coordinate& c : coordinates) {
        pugi::xml_attribute a = node.attribute(c.attribute);
        if (!a) return shown_element(node) + " has no " + c.attribute;
        // A number of plain characters is read as it stands.
        const char* raw = a.value();
        bool plain = true;
        for (const char* q = raw; *q && plain; ++q) plain = *q != '&' && static_cast<unsigned char>(*q) >= 0x20;
        if (!(plain ? read_decimal(raw, c.into) : read_decimal(decoded(raw, true), c.into)) ||
            std::fabs(*c.into) > c.limit)
            return shown_element(node) + " has " + c.attribute + "=\"" + shown(a.value()) + "\", not a decimal number from -" +
                   std::to_string(int(c.limit)) + " to " + std::to_string(int(c.limit));
    }
    // The first of each child read, found in one pass.
    pugi::xml_node ele, time, name, type;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const char* n = local_name_of(c);
        pugi::xml_node* slot = !std::strcmp(n, "ele")    ? &ele
                               : !std::strcmp(n, "time") ? &time
                               : !std::strcmp(n, "name") ? &name
                               : !std::strcmp(n, "type") ? &type
                                                         : nullptr;
        if (slot && !*slot) *slot = c;
    }
    if (ele) {
        const std::string text = text_of(ele);
        *at = ele.offset_debug();
        if (!read_decimal(text, &out->elevation))
            return shown_element(node) + " has <ele>" + shown(text) + "</ele>, not a decimal number";
        // The program holds altitudes as 32-bit floats.
        if (std::fabs(out->elevation) > FLT_MAX)
            return shown_element(node) + " has <ele>" + shown(text) + "</ele>, more metres than an elevation holds";
        out->hasElevation = true;
    }
    out->time = text_of(time);
    out->name = text_of(name);
    out->type = text_of(type);
    return "";
}

// The route or track being read, which a piece may end inside.
struct OpenPath {
    bool named = false;
    GpxSkipped skipped;
};

// Gives the events of one parsed piece. The piece began inside `continued`
// elements (the document element, a path, a segment), written before it,
// and ends inside `open` ones, written after it: those were begun by an
// earlier piece and are ended by a later one.
struct Walker {
    const std::string& path;
    const GpxReadEvents& events;
    GpxSkipped* waypointsSkipped;
    OpenPath* openPath;
    Lines* lines;
    long long shift;   // a file offset less a parsed buffer's offset
    size_t continued, open;

    void point(const pugi::xml_node& node, bool waypoint)
    {
        if (!waypoint && events.path_wanted && !events.path_wanted(events.context)) return;
        GpxPoint p;
        ptrdiff_t at = 0;
        const std::string reason = point_of(node, &p, &at);
        GpxSkipped* skipped = waypoint ? waypointsSkipped : &openPath->skipped;
        if (!reason.empty()) {
            if (skipped->count++ == 0) skipped->first = where(path, lines, at < 0 ? -1 : at + shift, reason);
        } else if (auto give = waypoint ? events.waypoint : events.path_point) {
            give(events.context, p);
        }
    }

    // The children of a path (level 2) or a segment (level 3), or of the
    // document element (level 1).
    void children(const pugi::xml_node& node, size_t level, bool wasContinued, bool isOpen, bool route)
    {
        pugi::xml_node c = node.first_child();
        for (bool first = true; c; c = c.next_sibling(), first = false) {
            if (c.type() != pugi::node_element) continue;
            const bool childContinued = first && wasContinued && level < continued;
            const bool childOpen = isOpen && level < open && c == node.last_child();
            if (level == 1) {
                if (is_named(c, "wpt")) point(c, true);
                else if (is_named(c, "rte") || (events.tracks && is_named(c, "trk"))) {
                    const bool isRoute = is_named(c, "rte");
                    if (!childContinued) {
                        *openPath = OpenPath{};
                        if (events.path_begin) events.path_begin(events.context, isRoute);
                    }
                    children(c, 2, childContinued, childOpen, isRoute);
                    if (!childOpen && events.path_end) events.path_end(events.context, openPath->skipped);
                }
            } else if (level == 2 && is_named(c, "name")) {
                if (!openPath->named) {
                    openPath->named = true;
                    if (events.path_name) events.path_name(events.context, text_of(c));
                }
            } else if (level == 2 && route && is_named(c, "rtept")) {
                point(c, false);
            } else if (level == 2 && !route && is_named(c, "trkseg")) {
                children(c, 3, childContinued, childOpen, false);
            } else if (level == 3 && is_named(c, "trkpt")) {
                point(c, false);
            }
        }
    }
};

const unsigned PARSE_OPTIONS = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_ws_pcdata_single;

std::string parse_failure(const pugi::xml_parse_result& parsed)
{
    std::string reason = parsed.description();
    if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return "not well-formed XML: " + reason;
}

// A document read whole, as one piece: the reading every streamed one stands for.
bool read_whole(const std::string& name, std::string data, const GpxReadEvents& events, GpxSkipped* waypointsSkipped,
                std::string* error)
{
    Lines lines;
    lines.hold(data.data(), data.size(), 0, 0);
    // The parse works inside a copy, so `data` stays whole for line numbers.
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(data.data(), data.size(), PARSE_OPTIONS);
    if (!parsed) {
        *error = where(name, &lines, parsed.offset, parse_failure(parsed));
        return false;
    }
    pugi::xml_node root = doc.document_element();
    if (!root || local_name(root) != "gpx") {
        *error = where(name, &lines, root ? root.offset_debug() : 0,
                       "not a GPX file (its document element is <" + shown(root.name()) + ">)");
        return false;
    }
    OpenPath openPath;
    *waypointsSkipped = {};
    Walker walker{name, events, waypointsSkipped, &openPath, &lines, 0, 0, 0};
    walker.children(root, 1, false, false, false);
    return true;
}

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

// The elements a piece may end inside: the document element, a route, a
// track and a track's segment, whose texts are not read.
bool may_cut_inside(const std::vector<std::string>& open)
{
    auto local = [](const std::string& name) {
        size_t colon = name.rfind(':');
        return colon == std::string::npos ? name : name.substr(colon + 1);
    };
    if (open.empty() || open.size() > 3) return false;
    if (open.size() == 1) return true;
    const std::string second = local(open[1]);
    if (open.size() == 2) return second == "rte" || second == "trk";
    return second == "trk" && local(open[2]) == "trkseg";
}

bool starts_with_no_case(const std::string& s, size_t at, const char* word)
{
    for (size_t i = 0; word[i]; ++i)
        if (at + i >= s.size() || std::tolower(static_cast<unsigned char>(s[at + i])) != word[i]) return false;
    return true;
}

// Whether the file's start tells UTF-8 as the XML library guesses it: no
// mark of UTF-16 or UTF-32, and a declaration naming no other encoding.
bool plain_utf8(const std::string& start)
{
    for (size_t i = 0; i < 4 && i < start.size(); ++i)
        if (start[i] == '\0') return false;
    if (start.rfind("\xFE\xFF", 0) == 0 || start.rfind("\xFF\xFE", 0) == 0) return false;
    const size_t at = start.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    if (start.compare(at, 5, "<?xml") != 0) return true;
    const size_t end = start.find("?>", at);
    const size_t encoding = start.find("encoding", at);
    if (encoding == std::string::npos || encoding > end) return true;
    size_t quote = start.find_first_of("\"'", encoding);
    return quote < end && starts_with_no_case(start, quote + 1, "utf-8") && start[quote + 6] == start[quote];
}

// The streamed read: the file's bytes not yet parsed, and where the
// elements open at their start and at the end of what was looked at.
struct Stream {
    const std::string& path;
    const GpxReadEvents& events;
    GpxSkipped* waypointsSkipped;
    std::string* error;
    size_t pieceBytes;

    Stream(const std::string& p, const GpxReadEvents& e, GpxSkipped* s, std::string* err, size_t bytes)
        : path(p), events(e), waypointsSkipped(s), error(err), pieceBytes(bytes)
    {
    }

    std::string held;          // from file offset base
    long long base = 0;
    int linesBefore = 0;
    size_t looked = 0;         // held bytes gone through
    std::vector<std::string> open, openAtBase;
    bool rootSeen = false;
    bool whole = false;        // no more cuts: the rest is parsed as one piece
    OpenPath openPath;
    std::string text;          // the piece parsed

    std::string name_at(size_t at) const
    {
        size_t end = held.find_first_of(" \t\r\n/>", at);
        return held.substr(at, (end == std::string::npos ? held.size() : end) - at);
    }

    // Goes through the markup at `looked`; false when it is not all held yet.
    bool markup()
    {
        const size_t at = looked, n = held.size();
        auto after = [&](const char* end, size_t from) {
            size_t found = held.find(end, from);
            if (found == std::string::npos) return false;
            looked = found + std::strlen(end);
            return true;
        };
        if (n - at < 2) return false;
        if (held[at + 1] == '?') {
            if (rootSeen && starts_with_no_case(held, at + 2, "xml")) whole = true;
            return after("?>", at + 2);
        }
        if (held[at + 1] == '!') {
            if (n - at < 4 || (held[at + 2] == '[' && n - at < 9)) return false;
            if (held.compare(at, 4, "<!--") == 0) return after("-->", at + 4);
            if (held.compare(at, 9, "<![CDATA[") == 0) return after("]]>", at + 9);
            // A document type, or something the library will name.
            whole = true;
            return true;
        }
        if (held[at + 1] == '/') {
            size_t end = held.find('>', at + 2);
            if (end == std::string::npos) return false;
            if (open.empty() || name_at(at + 2) != open.back()) whole = true;
            else open.pop_back();
            looked = end + 1;
            return true;
        }
        char quote = 0;
        size_t i = at + 1;
        for (; i < n; ++i) {
            const char c = held[i];
            if (quote) quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'') quote = c;
            else if (c == '>') break;
        }
        if (i == n) return false;
        const bool empty = held[i - 1] == '/';
        const std::string name = name_at(at + 1);
        looked = i + 1;
        if (name.empty()) whole = true;
        else if (!rootSeen) {
            rootSeen = true;
            const size_t colon = name.rfind(':');
            if (empty || name.substr(colon == std::string::npos ? 0 : colon + 1) != "gpx" || !plain_utf8(held))
                whole = true;
        }
        if (!empty) open.push_back(name);
        return true;
    }

    // Parses held[0, end) with the elements open around it written in;
    // false when the piece has a fault.
    bool piece(size_t end, bool last)
    {
        // One buffer for every piece: the pieces are alike in size.
        text.clear();
        for (const std::string& name : openAtBase) text += "<" + name + ">";
        const size_t prefix = text.size();
        text.append(held, 0, end);
        if (!last)
            for (size_t i = open.size(); i-- > 0;) text += "</" + open[i] + ">";
        pugi::xml_document doc;
        // The first piece is the file's start: its encoding is guessed as the whole file's is.
        if (!doc.load_buffer_inplace(text.data(), text.size(), PARSE_OPTIONS,
                                     base == 0 ? pugi::encoding_auto : pugi::encoding_utf8))
            return false;
        pugi::xml_node root = doc.document_element();
        if (!root) return false;
        Lines lines;
        lines.hold(held.data(), end, base, linesBefore);
        Walker walker{path, events, waypointsSkipped, &openPath, &lines,
                      base - static_cast<long long>(prefix), openAtBase.size(), last ? 0 : open.size()};
        walker.children(root, 1, !openAtBase.empty(), !last && !open.empty(), false);
        linesBefore += static_cast<int>(std::count(held.begin(), held.begin() + static_cast<ptrdiff_t>(end), '\n'));
        held.erase(0, end);
        base += static_cast<long long>(end);
        looked -= end;
        openAtBase = open;
        return true;
    }

    // Goes through what is held, parsing a piece where one may end; false
    // when a piece has a fault.
    bool go_through()
    {
        while (!whole && looked < held.size()) {
            if (held[looked] != '<') {
                const void* lt = std::memchr(held.data() + looked, '<', held.size() - looked);
                looked = lt ? static_cast<size_t>(static_cast<const char*>(lt) - held.data()) : held.size();
                continue;
            }
            if (!markup()) return true;
            if (!whole && looked >= pieceBytes && may_cut_inside(open) && !piece(looked, false)) return false;
        }
        return true;
    }

    // 1 read, 0 failed with *error, -1 to be read again whole.
    int run()
    {
        std::string reason;
        StdioFile f(input_file_open(path, &reason));
        if (!f) {
            *error = path + ": " + reason;
            return 0;
        }
        const std::string tooLarge =
            path + ": larger than " + std::to_string(GPX_FILE_MAX >> 20) + " MB, more than rovan-gpx reads";
        struct stat st;
        if (fstat(fileno(f.get()), &st) == 0 && st.st_size > GPX_FILE_MAX) {
            *error = tooLarge;
            return 0;
        }
        std::vector<char> block(1 << 16);
        size_t n;
        errno = 0;
        while ((n = std::fread(block.data(), 1, block.size(), f.get())) > 0) {
            // A file that grows while it is read is stopped at the limit too.
            if (base + static_cast<long long>(held.size() + n) > GPX_FILE_MAX) {
                *error = tooLarge;
                return 0;
            }
            held.append(block.data(), n);
            if (!go_through()) return -1;
        }
        if (std::ferror(f.get())) {
            *error = path + ": " + std::strerror(errno ? errno : EIO);
            return 0;
        }
        f.reset();
        // A file held whole is read as ever, its faults named at once.
        if (base == 0) {
            std::string data = std::move(held);
            return read_whole(path, std::move(data), events, waypointsSkipped, error) ? 1 : 0;
        }
        return piece(held.size(), true) ? 1 : -1;
    }
};

// Gathers a streamed read into a document.
struct DocumentGatherer {
    GpxDocument doc;
    GpxPath* path = nullptr;

    static GpxReadEvents events(DocumentGatherer* g)
    {
        GpxReadEvents e;
        e.context = g;
        e.restart = [](void* c) { *static_cast<DocumentGatherer*>(c) = DocumentGatherer{}; };
        e.waypoint = [](void* c, const GpxPoint& p) { static_cast<DocumentGatherer*>(c)->doc.waypoints.push_back(p); };
        e.path_begin = [](void* c, bool route) {
            auto* g = static_cast<DocumentGatherer*>(c);
            auto& paths = route ? g->doc.routes : g->doc.tracks;
            paths.emplace_back();
            g->path = &paths.back();
        };
        e.path_name = [](void* c, const std::string& name) { static_cast<DocumentGatherer*>(c)->path->name = name; };
        e.path_point = [](void* c, const GpxPoint& p) { static_cast<DocumentGatherer*>(c)->path->points.push_back(p); };
        e.path_end = [](void* c, const GpxSkipped& s) { static_cast<DocumentGatherer*>(c)->path->skipped = s; };
        return e;
    }
};

}  // namespace

bool gpx_read_stream(const std::string& path, const GpxReadEvents& events, GpxSkipped* waypointsSkipped,
                     std::string* error, size_t pieceBytes)
{
    *waypointsSkipped = {};
    int read;
    {
        Stream stream(path, events, waypointsSkipped, error, pieceBytes);
        read = stream.run();
    }
    if (read >= 0) return read == 1;
    // A piece has a fault: the whole file names it as ever.
    if (events.restart) events.restart(events.context);
    *waypointsSkipped = {};
    std::string data;
    return read_whole_file(path, &data, error) && read_whole(path, std::move(data), events, waypointsSkipped, error);
}

bool gpx_read(const std::string& path, GpxDocument* out, std::string* error, size_t pieceBytes)
{
    DocumentGatherer g;
    if (!gpx_read_stream(path, DocumentGatherer::events(&g), &g.doc.waypointsSkipped, error, pieceBytes)) return false;
    *out = std::move(g.doc);
    return true;
}

bool gpx_read_text(const std::string& name, std::string data, GpxDocument* out, std::string* error)
{
    DocumentGatherer g;
    if (!read_whole(name, std::move(data), DocumentGatherer::events(&g), &g.doc.waypointsSkipped, error)) return false;
    *out = std::move(g.doc);
    return true;
}
