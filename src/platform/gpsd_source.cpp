// A running gpsd as the receiver, through gpsd's own client library: the
// watch asks for the receiver's NMEA as it came, so the program decodes the
// same sentences as from the device itself. gpsd's JSON reports are passed
// over. The only file that knows libgps.
#include <gps.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/receiver_source.h"

namespace {

struct GpsdState {
    gps_data_t data{};
    std::string pending;   // sentences read, not yet taken by the queue
    size_t taken = 0;
};

int gpsd_descriptor(void* state) { return static_cast<GpsdState*>(state)->data.gps_fd; }

bool is_sentence(const char* line) { return line[0] == '$' || line[0] == '!'; }

// Reads the lines the library has whole; false once gpsd has gone.
bool gather_lines(GpsdState* s, std::string* reason)
{
    for (;;) {
        char line[4096];   // longer than any sentence or report gpsd sends
        line[0] = '\0';
        errno = 0;
        const int got = gps_read(&s->data, line, sizeof line);
        if (got < 0 && line[0] == '\0') {
            *reason = errno ? strerror(errno) : "gpsd closed the connection";
            return false;
        }
        if (line[0] == '\0') return true;   // no whole line yet
        if (!is_sentence(line)) continue;
        s->pending += line;
        // The library drops the line end; the intake needs one.
        while (!s->pending.empty() && (s->pending.back() == '\r' || s->pending.back() == '\n')) s->pending.pop_back();
        s->pending += "\r\n";
    }
}

long gpsd_read(void* state, void* buffer, size_t size, std::string* reason)
{
    auto* s = static_cast<GpsdState*>(state);
    if (s->taken == s->pending.size()) {
        s->pending.clear();
        s->taken = 0;
        if (!gather_lines(s, reason)) return -1;
    }
    const size_t n = std::min(size, s->pending.size() - s->taken);
    memcpy(buffer, s->pending.data() + s->taken, n);
    s->taken += n;
    return static_cast<long>(n);
}

void gpsd_close(void* state)
{
    auto* s = static_cast<GpsdState*>(state);
    gps_stream(&s->data, WATCH_DISABLE, nullptr);
    gps_close(&s->data);
    delete s;
}

std::string gpsd_error(int status)
{
    // The library reports a refused or unreachable gpsd through errno's
    // own numbers or through its negative codes.
    if (errno) return strerror(errno);
    return gps_errstr(status);
}

}  // namespace

bool gpsd_source_open(const std::string& host, const std::string& port, ReceiverSource* out, std::string* reason)
{
    auto* s = new GpsdState;
    errno = 0;
    const int status = gps_open(host.c_str(), port.c_str(), &s->data);
    if (status != 0) {
        *reason = gpsd_error(status);
        delete s;
        return false;
    }
    errno = 0;
    if (gps_stream(&s->data, WATCH_ENABLE | WATCH_NMEA, nullptr) < 0) {
        *reason = errno ? strerror(errno) : "gpsd refused the watch";
        gps_close(&s->data);
        delete s;
        return false;
    }
    // A partial line must not make the library wait inside a read.
    const int flags = fcntl(s->data.gps_fd, F_GETFL);
    fcntl(s->data.gps_fd, F_SETFL, flags | O_NONBLOCK);
    out->state = s;
    out->descriptor = gpsd_descriptor;
    out->read = gpsd_read;
    out->close = gpsd_close;
    return true;
}

bool gpsd_answers_here()
{
    gps_data_t data{};
    if (gps_open("localhost", DEFAULT_GPSD_PORT, &data) != 0) return false;
    gps_close(&data);
    return true;
}
