// Choosing the source a device value names, and the played-back log as a
// source of its own.
#include "platform/io/receiver_source.h"

#include <cerrno>
#include <cstring>
#include <iterator>

namespace {

constexpr const char* GPSD_DEFAULT_HOST = "localhost";
constexpr const char* GPSD_DEFAULT_PORT = "2947";

// HOST[:PORT], with an IPv6 host in brackets ("[::1]:2947").
void split_address(const std::string& address, std::string* host, std::string* port)
{
    std::string rest = address;
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (!rest.empty() && rest[0] == '[') {
        // For "[::1]:2947" the bracket closes at index 4, so the host is the three characters
        // "::1" and the port starts at index 6. With no colon right after the bracket, *port keeps
        // what the caller put there.
        const size_t close = rest.find(']');
        if (close != std::string::npos) {
            *host = rest.substr(1, close - 1);
            if (close + 1 < rest.size() && rest[close + 1] == ':') *port = rest.substr(close + 2);
            return;
        }
    }
    // The last colon splits host from port, so an IPv6 host has to come in brackets: its own
    // colons would be taken for the separator.
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos) {
        *host = rest;
        // *port is left untouched here: open_gpsd keeps its default, while open_tcp and open_udp
        // see an empty port and refuse.
        return;
    }
    *host = rest.substr(0, colon);
    *port = rest.substr(colon + 1);
}

bool open_gpsd(const std::string& address, const SerialLine&, ReceiverSource* out, std::string* reason)
{
    std::string host = GPSD_DEFAULT_HOST, port = GPSD_DEFAULT_PORT;
    if (!address.empty()) split_address(address, &host, &port);
    if (host.empty()) host = GPSD_DEFAULT_HOST;
    if (port.empty()) port = GPSD_DEFAULT_PORT;
    return gpsd_source_open(host, port, out, reason);
}

bool open_tcp(const std::string& address, const SerialLine&, ReceiverSource* out, std::string* reason)
{
    std::string host, port;
    split_address(address, &host, &port);
    if (host.empty() || port.empty()) {
        *reason = "a TCP source is tcp://HOST:PORT";
        return false;
    }
    return tcp_source_open(host, port, out, reason);
}

bool open_udp(const std::string& address, const SerialLine&, ReceiverSource* out, std::string* reason)
{
    std::string host, port;
    split_address(address, &host, &port);
    if (port.empty()) {
        *reason = "a UDP source is udp://[HOST]:PORT";
        return false;
    }
    return udp_source_open(host, port, out, reason);
}

bool open_serial(const std::string& path, const SerialLine& line, ReceiverSource* out, std::string* reason)
{
    return serial_source_open(path, line, out, reason);
}

struct SourceScheme {
    const char* prefix;   // the device value starts with it; "gpsd" alone is matched whole
    SourceKind kind;
    bool (*open)(const std::string& rest, const SerialLine& line, ReceiverSource* out, std::string* reason);
};
// First match wins; a value that matches none is a serial device path.
const SourceScheme SOURCE_SCHEMES[] = {
    {"gpsd://", SourceKind::Gpsd, open_gpsd},
    {"tcp://", SourceKind::Tcp, open_tcp},
    {"udp://", SourceKind::Udp, open_udp},
};

const SourceScheme* scheme_of(const std::string& device)
{
    // rfind from position 0 can match only at the very start, so a prefix further inside a device
    // path does not count.
    for (const SourceScheme& scheme : SOURCE_SCHEMES)
        if (device.rfind(scheme.prefix, 0) == 0) return &scheme;
    return nullptr;
}

// ---- Playback ----------------------------------------------------------------

int playback_descriptor(void*) { return -1; }

long playback_read(void* state, void* buffer, size_t size, std::string* reason)
{
    // The caller's pointer is read afresh at each call, so clearing it ends the playback at the
    // next read.
    FILE* file = *static_cast<FILE**>(state);
    if (!file) {
        *reason = "playback switched off";
        return -1;
    }
    const size_t got = fread(buffer, 1, size, file);
    // A short read still hands over its bytes; the end is reported by the following call, which
    // gets none. A request for 0 bytes is not taken for the end.
    if (got == 0 && size > 0) {
        *reason = ferror(file) ? strerror(errno) : "end of the log";
        return -1;
    }
    return static_cast<long>(got);
}

void playback_close(void*) {}

}  // namespace

SourceKind source_kind_of(const std::string& device)
{
    if (device == "gpsd") return SourceKind::Gpsd;
    const SourceScheme* scheme = scheme_of(device);
    return scheme ? scheme->kind : SourceKind::Serial;
}

bool source_kind_is_network(SourceKind kind)
{
    return kind == SourceKind::Gpsd || kind == SourceKind::Tcp || kind == SourceKind::Udp;
}

bool source_open(const std::string& device, const SerialLine& line, ReceiverSource* out, std::string* reason)
{
    // A caller may pass a null reason; the openers write through it unchecked, so it gets
    // somewhere to point.
    std::string ignored;
    if (!reason) reason = &ignored;
    *out = ReceiverSource{};
    bool opened;
    // Bare "gpsd" lacks the "://" of its prefix, so the table would miss it and it would be opened
    // as a serial path.
    if (device == "gpsd") {
        opened = open_gpsd("", line, out, reason);
    } else if (const SourceScheme* scheme = scheme_of(device)) {
        opened = scheme->open(device.substr(strlen(scheme->prefix)), line, out, reason);
    } else {
        opened = open_serial(device, line, out, reason);
    }
    if (!opened) {
        *out = ReceiverSource{};
        return false;
    }
    out->kind = source_kind_of(device);
    out->name = device;
    return true;
}

void source_open_playback(FILE** file, ReceiverSource* out)
{
    *out = ReceiverSource{};
    out->kind = SourceKind::Playback;
    out->name = "playback";
    // The address of the caller's pointer is kept, not the FILE* itself, so that variable must
    // outlive the source.
    out->state = file;
    out->descriptor = playback_descriptor;
    out->read = playback_read;
    out->close = playback_close;
}

void source_close(ReceiverSource* source)
{
    // An empty record has no close function, so closing a source twice, or one that failed to
    // open, does nothing.
    if (source->close) source->close(source->state);
    *source = ReceiverSource{};
}
