// GPX written as it goes, in the XML library's own form (its indents, its
// escapes, its number forms) byte for byte, without a tree of the document.
#include "gpx/gpx.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/files/file_replace.h"

namespace {

constexpr const char* GPX_NAMESPACE = "http://www.topografix.com/GPX/1/1";

// Numbers as GPX carries them: fixed decimals, trailing zeros dropped.
std::string decimal(double value, int decimals)
{
    // The largest double has 309 digits before the point. As "%.*f" writes
    // it, in a fraction of printf's time.
    char text[400];
    std::string s(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr);
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

// Texts escaped as the XML library writes them (up to a NUL, as it takes
// C strings). In an element's text a carriage return is written as a
// reference too, which the library writes as it is: every reader (this one
// too) takes a raw one for a line end, so a name holding one would come
// back changed.
void put_escaped(std::string* out, const std::string& value, bool attribute)
{
    for (const char* p = value.c_str(); *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
        case '&': *out += "&amp;"; break;
        case '<': *out += "&lt;"; break;
        case '>':
            if (attribute) out->push_back('>');
            else *out += "&gt;";
            break;
        case '"':
            if (attribute) *out += "&quot;";
            else out->push_back('"');
            break;
        case '\r': *out += "&#13;"; break;
        default:
            if (c >= 0x20 || (!attribute && (c == '\t' || c == '\n'))) {
                out->push_back(static_cast<char>(c));
            } else {
                const char reference[] = {'&', '#', static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10), ';'};
                out->append(reference, sizeof reference);
            }
        }
    }
}

void flush_text(GpxWriter* w)
{
    if (w->inMemory) return;
    if (w->file && !w->failure && !w->text.empty() &&
        std::fwrite(w->text.data(), 1, w->text.size(), w->file) != w->text.size())
        w->failure = errno ? errno : EIO;
    w->text.clear();
}

void close_start_tag(GpxWriter* w)
{
    if (w->startOpen) w->text += ">\n";
    w->startOpen = false;
}

void start_element(GpxWriter* w, const char* name)
{
    close_start_tag(w);
    w->text.append(static_cast<size_t>(2 * w->depth), ' ');
    w->text += '<';
    w->text += name;
    w->startOpen = true;
    ++w->depth;
}

void put_attribute(GpxWriter* w, const char* name, const std::string& value)
{
    w->text += ' ';
    w->text += name;
    w->text += "=\"";
    put_escaped(&w->text, value, true);
    w->text += '"';
}

void end_element(GpxWriter* w, const char* name)
{
    --w->depth;
    if (w->startOpen) {
        w->text += " />\n";
        w->startOpen = false;
    } else {
        w->text.append(static_cast<size_t>(2 * w->depth), ' ');
        w->text += "</";
        w->text += name;
        w->text += ">\n";
    }
    if (w->text.size() >= (64 << 10)) flush_text(w);
}

void put_text(GpxWriter* w, const char* name, const std::string& text)
{
    if (text.empty()) return;
    close_start_tag(w);
    w->text.append(static_cast<size_t>(2 * w->depth), ' ');
    w->text += '<';
    w->text += name;
    w->text += '>';
    put_escaped(&w->text, text, false);
    w->text += "</";
    w->text += name;
    w->text += ">\n";
}

// A longitude as GPX 1.1 takes it, from -180 up to but not 180: the 180th
// meridian is written -180, also a longitude east of 179.9999999995 that the
// nine decimals round up to it.
std::string longitude_text(double longitude)
{
    std::string text = decimal(longitude, 9);
    return text == "180" ? "-180" : text;
}

// Element order as the GPX 1.1 schema has it: ele, time, name, type.
void put_point(GpxWriter* w, const char* name, const GpxPoint& p)
{
    start_element(w, name);
    // Nine decimals of a degree keep a ten-thousandth of a minute exactly.
    put_attribute(w, "lat", decimal(p.latitude, 9));
    put_attribute(w, "lon", longitude_text(p.longitude));
    if (p.hasElevation) put_text(w, "ele", decimal(p.elevation, 3));
    put_text(w, "time", p.time);
    put_text(w, "name", p.name);
    put_text(w, "type", p.type);
    end_element(w, name);
}

void start_document(GpxWriter* w, const std::string& creator)
{
    w->text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    start_element(w, "gpx");
    put_attribute(w, "version", "1.1");
    put_attribute(w, "creator", creator);
    put_attribute(w, "xmlns", GPX_NAMESPACE);
}

void write_document(GpxWriter* w, const GpxDocument& doc)
{
    for (const GpxPoint& p : doc.waypoints) gpx_write_waypoint(w, p);
    for (const GpxPath& route : doc.routes) {
        gpx_write_path_begin(w, true, route.name);
        for (const GpxPoint& p : route.points) gpx_write_path_point(w, p);
        gpx_write_path_end(w);
    }
    for (const GpxPath& track : doc.tracks) {
        gpx_write_path_begin(w, false, track.name);
        for (const GpxPoint& p : track.points) gpx_write_path_point(w, p);
        gpx_write_path_end(w);
    }
}

}  // namespace

bool gpx_write_begin(GpxWriter* w, const std::string& path, const std::string& creator, std::string* error)
{
    w->path = path;
    w->toStandardOutput = path == "-";
    errno = 0;
    if (w->toStandardOutput) {
        w->file = stdout;
    } else if (!w->inMemory) {
        // A new file beside the old one, put in its place once complete on
        // disk, so a failure leaves the old file as it was.
        if (!file_replace_begin(path, &w->replacement)) {
            const int reason = errno ? errno : EIO;
            file_replace_abandon(&w->replacement);
            *error = path + ": " + file_replace_reason(w->replacement, reason);
            return false;
        }
        w->file = w->replacement.file;
    }
    start_document(w, creator);
    return true;
}

void gpx_write_waypoint(GpxWriter* w, const GpxPoint& point) { put_point(w, "wpt", point); }

void gpx_write_path_begin(GpxWriter* w, bool route, const std::string& name)
{
    w->pathIsRoute = route;
    start_element(w, route ? "rte" : "trk");
    put_text(w, "name", name);
    if (!route) start_element(w, "trkseg");
}

void gpx_write_path_point(GpxWriter* w, const GpxPoint& point) { put_point(w, w->pathIsRoute ? "rtept" : "trkpt", point); }

void gpx_write_path_end(GpxWriter* w)
{
    if (!w->pathIsRoute) end_element(w, "trkseg");
    end_element(w, w->pathIsRoute ? "rte" : "trk");
}

bool gpx_write_end(GpxWriter* w, std::string* error)
{
    end_element(w, "gpx");
    if (w->inMemory) return true;
    flush_text(w);
    if (!w->failure) errno = 0;
    if (w->toStandardOutput) {
        w->file = nullptr;
        if (!w->failure && std::fflush(stdout) == 0) return true;
        *error = std::string("standard output: ") + std::strerror(w->failure ? w->failure : errno ? errno : EIO);
        return false;
    }
    w->file = nullptr;
    if (!w->failure && std::fflush(w->replacement.file) == 0 && file_replace_commit(&w->replacement)) return true;
    const int reason = w->failure ? w->failure : errno ? errno : EIO;
    file_replace_abandon(&w->replacement);
    *error = w->path + ": " + file_replace_reason(w->replacement, reason);
    return false;
}

void gpx_write_abandon(GpxWriter* w)
{
    if (!w->toStandardOutput && !w->inMemory) file_replace_abandon(&w->replacement);
    w->file = nullptr;
    w->text.clear();
}

std::string gpx_write_text(const GpxDocument& doc, const std::string& creator)
{
    GpxWriter w;
    w.inMemory = true;
    std::string unused;
    gpx_write_begin(&w, "", creator, &unused);
    write_document(&w, doc);
    gpx_write_end(&w, &unused);
    return std::move(w.text);
}

bool gpx_write(const std::string& path, const GpxDocument& doc, const std::string& creator, std::string* error)
{
    GpxWriter w;
    if (!gpx_write_begin(&w, path, creator, error)) return false;
    write_document(&w, doc);
    return gpx_write_end(&w, error);
}
