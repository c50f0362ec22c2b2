// A running gpsd as the receiver, through gpsd's own client library: the
// watch asks for the receiver's NMEA as it came, so the program decodes the
// same sentences as from the device itself. gpsd's JSON reports are passed
// over. The only file that knows libgps.
//
// The library opens the connection and sets the watch; the stream is read
// here: the library's reader ends the connection for good at a line longer
// than its buffer, while here such a line is dropped like any garbage and
// the lines after it are read.
#include <gps.h>

#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/io/receiver_source.h"

namespace {

// A connection to gpsd, made on a thread of its own: the name server may
// take seconds to answer, and a gpsd that does not answer holds a connect
// far longer; the screen must wait for neither. The thread and the source
// share it; a source closed before the connection stands leaves it to the
// thread, which closes what it opened.
struct GpsdConnection {
    std::mutex lock;
    bool done = false;
    bool abandoned = false;
    bool open = false;
    std::string failure;   // why there is no connection
    gps_data_t data{};
};

struct GpsdState {
    std::shared_ptr<GpsdConnection> connection;
    bool ready = false;   // the connection stands and the watch is set
    enum class At { LineStart, Sentence, Skipped } at = At::LineStart;
};

// libgps puts its own negative codes in errno (no such host, no connection)
// and leaves the system's numbers otherwise.
std::string gpsd_error(int status, int error)
{
    if (error < 0) return gps_errstr(error);
    if (error > 0) return strerror(error);
    return gps_errstr(status);
}

// On the connection's thread: the name looked up, then each of its
// addresses tried in turn, given to the library as numbers so that it has
// no name to look up again.
void gpsd_connect(GpsdConnection* c, const std::string& host, const std::string& port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (status != 0) {
        c->failure = gai_strerror(status);
        return;
    }
    c->failure = "the name gave no address";
    for (const addrinfo* a = found; a && !c->open; a = a->ai_next) {
        char number[NI_MAXHOST];
        if (getnameinfo(a->ai_addr, a->ai_addrlen, number, sizeof number, nullptr, 0, NI_NUMERICHOST) != 0) continue;
        c->data = gps_data_t{};
        errno = 0;
        const int opened = gps_open(number, port.c_str(), &c->data);
        if (opened != 0) {
            c->failure = gpsd_error(opened, errno);
            continue;
        }
        errno = 0;
        if (gps_stream(&c->data, WATCH_ENABLE | WATCH_NMEA, nullptr) < 0) {
            c->failure = errno ? strerror(errno) : "gpsd refused the watch";
            gps_close(&c->data);
            continue;
        }
        // A read must never wait: the main loop waits for the descriptor.
        const int flags = fcntl(c->data.gps_fd, F_GETFL);
        fcntl(c->data.gps_fd, F_SETFL, flags | O_NONBLOCK);
        c->open = true;
    }
    freeaddrinfo(found);
}

void gpsd_disconnect(GpsdConnection* c)
{
    if (!c->open) return;
    gps_stream(&c->data, WATCH_DISABLE, nullptr);
    gps_close(&c->data);
    c->open = false;
}

std::shared_ptr<GpsdConnection> gpsd_connect_apart(const std::string& host, const std::string& port)
{
    auto connection = std::make_shared<GpsdConnection>();
    auto connect = [connection, host, port] {
        gpsd_connect(connection.get(), host, port);
        std::lock_guard<std::mutex> hold(connection->lock);
        connection->done = true;
        if (connection->abandoned) gpsd_disconnect(connection.get());
    };
    try {
        std::thread(connect).detach();
    } catch (const std::system_error&) {
        connect();   // no thread to be had: the connection is made here, as it would be without one
    }
    return connection;
}

// True once the connection stands; false with the reason when it failed.
// Still being made is true with *waiting set.
bool gpsd_connection_taken(GpsdState* s, bool* waiting, std::string* reason)
{
    *waiting = false;
    if (s->ready) return true;
    std::lock_guard<std::mutex> hold(s->connection->lock);
    if (!s->connection->done) {
        *waiting = true;
        return true;
    }
    if (!s->connection->open) {
        *reason = s->connection->failure;
        return false;
    }
    s->ready = true;
    return true;
}

int gpsd_descriptor(void* state)
{
    auto* s = static_cast<GpsdState*>(state);
    return s->ready ? s->connection->data.gps_fd : -1;
}

bool is_sentence_start(char byte) { return byte == '$' || byte == '!'; }

// Keeps the sentences of what was read, in place, and passes over gpsd's
// reports (JSON lines). Lines keep gpsd's own line ends, so an over-long one
// meets the intake as any garbage does.
size_t keep_sentences(GpsdState* s, char* bytes, size_t size)
{
    size_t kept = 0;
    for (size_t i = 0; i < size; ++i) {
        const char byte = bytes[i];
        if (s->at == GpsdState::At::LineStart)
            s->at = is_sentence_start(byte) ? GpsdState::At::Sentence : GpsdState::At::Skipped;
        if (s->at == GpsdState::At::Sentence) bytes[kept++] = byte;
        if (byte == '\n') s->at = GpsdState::At::LineStart;
    }
    return kept;
}

// At most size bytes of gpsd's stream, read straight into the receive queue:
// nothing is held here, so the main loop's wait on the descriptor sees all
// there is, and one call takes no more than the queue has room for however
// fast gpsd sends.
long gpsd_read(void* state, void* buffer, size_t size, std::string* reason)
{
    auto* s = static_cast<GpsdState*>(state);
    bool waiting = false;
    if (!gpsd_connection_taken(s, &waiting, reason)) return -1;
    if (waiting || size == 0) return 0;
    ssize_t got;
    do got = recv(s->connection->data.gps_fd, buffer, size, 0);
    while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    if (got <= 0) {
        *reason = got == 0 ? "gpsd closed the connection" : strerror(errno);
        return -1;
    }
    return static_cast<long>(keep_sentences(s, static_cast<char*>(buffer), static_cast<size_t>(got)));
}

void gpsd_close(void* state)
{
    auto* s = static_cast<GpsdState*>(state);
    {
        std::lock_guard<std::mutex> hold(s->connection->lock);
        if (s->connection->done) gpsd_disconnect(s->connection.get());
        else s->connection->abandoned = true;
    }
    delete s;
}

}  // namespace

bool gpsd_source_open(const std::string& host, const std::string& port, ReceiverSource* out, std::string*)
{
    auto* s = new GpsdState;
    s->connection = gpsd_connect_apart(host, port);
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
