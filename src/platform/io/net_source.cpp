// NMEA over the network: a TCP server (ser2net, a phone app, a boat's
// multiplexer) and UDP datagrams, to every address of the machine or to the
// one given. Both take no bytes from the program. Nothing here blocks: a
// name is looked up and a connection made in the background, and a failure
// of either shows as the source's end at the next read.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/io/receiver_source.h"

namespace {

// ---- TCP -------------------------------------------------------------------

struct Addresses {
    std::vector<sockaddr_storage> addresses;
    std::vector<socklen_t> lengths;
};

void add_addresses(const addrinfo* found, Addresses* out)
{
    for (const addrinfo* a = found; a; a = a->ai_next) {
        sockaddr_storage address{};
        memcpy(&address, a->ai_addr, a->ai_addrlen);
        out->addresses.push_back(address);
        out->lengths.push_back(a->ai_addrlen);
    }
}

// A server's name looked up on a thread of its own: the resolver may wait
// seconds for a name server that does not answer, and the screen must not.
// The thread and the source share it, so a source closed before the answer
// leaves it to the thread.
struct Lookup {
    std::mutex lock;
    bool done = false;
    std::string failure;   // why the name gave no address
    Addresses found;
};

std::shared_ptr<Lookup> look_up(const std::string& host, const std::string& port, int type)
{
    auto lookup = std::make_shared<Lookup>();
    auto resolve = [lookup, host, port, type] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = type;
        addrinfo* found = nullptr;
        const int status = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
        Addresses addresses;
        if (status == 0) add_addresses(found, &addresses);
        if (found) freeaddrinfo(found);
        std::lock_guard<std::mutex> hold(lookup->lock);
        lookup->found = std::move(addresses);
        if (status != 0) lookup->failure = gai_strerror(status);
        lookup->done = true;
    };
    try {
        std::thread(resolve).detach();
    } catch (const std::system_error&) {
        resolve();   // no thread to be had: the lookup waits here, as it would without one
    }
    return lookup;
}

struct TcpState {
    int fd = -1;
    std::shared_ptr<Lookup> lookup;   // while the server's name is being looked up
    Addresses tried;                  // the addresses, from `next` on still to try
    size_t next = 0;
    bool heard = false;               // a byte came: the connection stands
};

// Starts a connection to the next address; false when none is left.
bool tcp_connect_next(TcpState* s, std::string* reason)
{
    while (s->next < s->tried.addresses.size()) {
        const sockaddr_storage& address = s->tried.addresses[s->next];
        const socklen_t length = s->tried.lengths[s->next];
        s->next++;
        const int fd = socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            *reason = strerror(errno);
            continue;
        }
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 || errno == EINPROGRESS) {
            s->fd = fd;
            return true;
        }
        *reason = strerror(errno);
        close(fd);
    }
    return false;
}

int tcp_descriptor(void* state) { return static_cast<TcpState*>(state)->fd; }

// The looked-up addresses once they came, the lookup let go: false when
// the name gave none. Still waiting is true with *waiting set.
bool lookup_answer(std::shared_ptr<Lookup>* lookup, Addresses* found, bool* waiting, std::string* reason)
{
    std::string failure;
    {
        std::lock_guard<std::mutex> hold((*lookup)->lock);
        *waiting = !(*lookup)->done;
        if (*waiting) return true;
        *found = std::move((*lookup)->found);
        failure = (*lookup)->failure;
    }
    lookup->reset();
    if (!failure.empty()) {
        *reason = failure;
        return false;
    }
    return true;
}

// The looked-up addresses once they came: false when the name gave none.
// Nothing to wait for is true.
bool lookup_taken(TcpState* s, bool* waiting, std::string* reason)
{
    *waiting = false;
    if (!s->lookup) return true;
    if (!lookup_answer(&s->lookup, &s->tried, waiting, reason)) return false;
    return *waiting || tcp_connect_next(s, reason);
}

long tcp_read(void* state, void* buffer, size_t size, std::string* reason)
{
    auto* s = static_cast<TcpState*>(state);
    if (size == 0) return 0;
    bool waiting = false;
    if (!lookup_taken(s, &waiting, reason)) return -1;
    if (waiting) return 0;
    for (;;) {
        ssize_t got;
        do got = recv(s->fd, buffer, size, 0);
        while (got < 0 && errno == EINTR);
        if (got > 0) {
            s->heard = true;
            return static_cast<long>(got);
        }
        // Still connecting, or connected with nothing to give.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        *reason = got == 0 ? "the server closed the connection" : strerror(errno);
        // A refused first address (IPv6 "localhost" before IPv4) tries the next.
        close(s->fd);
        s->fd = -1;
        if (s->heard || !tcp_connect_next(s, reason)) return -1;
    }
}

void tcp_close(void* state)
{
    auto* s = static_cast<TcpState*>(state);
    if (s->fd >= 0) close(s->fd);
    delete s;
}

// ---- UDP -------------------------------------------------------------------

struct UdpState {
    int fd = -1;
    std::shared_ptr<Lookup> lookup;   // while the name of the address to listen on is looked up
    std::vector<char> pending;        // of the last datagram, what the queue had no room for
    size_t taken = 0;
};

// A socket bound to the address: false with the reason. Listening on every
// address (::) takes IPv4 datagrams too, mapped in.
bool udp_bind(const sockaddr* address, socklen_t length, int* fd, std::string* reason)
{
    const int s = socket(address->sa_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) {
        *reason = strerror(errno);
        return false;
    }
    if (address->sa_family == AF_INET6) {
        int v6only = 0;
        setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only);
    }
    if (bind(s, address, length) != 0) {
        *reason = strerror(errno);
        close(s);
        return false;
    }
    *fd = s;
    return true;
}

// A name may give the machine's IPv6 and IPv4 addresses ("localhost"): one
// socket listens on one, and senders on this machine and phone apps send to
// the IPv4 one, so it is taken first.
bool udp_bind_any_of(const Addresses& found, int* fd, std::string* reason)
{
    *reason = "the name gave no address";
    for (const int family : {AF_INET, AF_INET6})
        for (size_t i = 0; i < found.addresses.size(); ++i)
            if (found.addresses[i].ss_family == family &&
                udp_bind(reinterpret_cast<const sockaddr*>(&found.addresses[i]), found.lengths[i], fd, reason))
                return true;
    return false;
}

int udp_descriptor(void* state) { return static_cast<UdpState*>(state)->fd; }

long udp_read(void* state, void* buffer, size_t size, std::string* reason)
{
    auto* s = static_cast<UdpState*>(state);
    if (s->lookup) {
        Addresses found;
        bool waiting = false;
        if (!lookup_answer(&s->lookup, &found, &waiting, reason)) return -1;
        if (waiting) return 0;
        if (!udp_bind_any_of(found, &s->fd, reason)) return -1;
    }
    if (s->taken == s->pending.size()) {
        char datagram[65536];
        ssize_t got;
        do got = recv(s->fd, datagram, sizeof datagram, 0);
        while (got < 0 && errno == EINTR);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        if (got < 0) {
            *reason = strerror(errno);
            return -1;
        }
        // An empty datagram carries no line.
        if (got == 0) return 0;
        s->pending.assign(datagram, datagram + got);
        s->taken = 0;
        // Many senders put one sentence in a datagram without its line end:
        // the datagram's end is the line's.
        if (s->pending.back() != '\n') {
            s->pending.push_back('\r');
            s->pending.push_back('\n');
        }
    }
    const size_t n = std::min(size, s->pending.size() - s->taken);
    memcpy(buffer, s->pending.data() + s->taken, n);
    s->taken += n;
    return static_cast<long>(n);
}

void udp_close(void* state)
{
    auto* s = static_cast<UdpState*>(state);
    if (s->fd >= 0) close(s->fd);
    delete s;
}

}  // namespace

bool tcp_source_open(const std::string& host, const std::string& port, ReceiverSource* out, std::string* reason)
{
    // An address given as numbers needs no name server: it is taken at once.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    const int status = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    auto* s = new TcpState;
    if (status == EAI_NONAME) {
        s->lookup = look_up(host, port, SOCK_STREAM);
    } else if (status != 0) {
        *reason = gai_strerror(status);
        delete s;
        return false;
    } else {
        add_addresses(found, &s->tried);
        freeaddrinfo(found);
        if (!tcp_connect_next(s, reason)) {
            delete s;
            return false;
        }
    }
    out->state = s;
    out->descriptor = tcp_descriptor;
    out->read = tcp_read;
    out->close = tcp_close;
    return true;
}

bool udp_source_open(const std::string& host, const std::string& port, ReceiverSource* out, std::string* reason)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    int status;
    if (host.empty()) {
        // Every address of every interface, IPv6 with IPv4 mapped in.
        hints.ai_family = AF_INET6;
        hints.ai_flags = AI_PASSIVE;
        status = getaddrinfo(nullptr, port.c_str(), &hints, &found);
        if (status != 0) {
            hints.ai_family = AF_INET;   // a host without IPv6
            status = getaddrinfo(nullptr, port.c_str(), &hints, &found);
        }
    } else {
        // Only the address given; as numbers it needs no name server.
        hints.ai_family = AF_UNSPEC;
        hints.ai_flags = AI_NUMERICHOST;
        status = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    }
    auto* s = new UdpState;
    if (!host.empty() && status == EAI_NONAME) {
        s->lookup = look_up(host, port, SOCK_DGRAM);
    } else if (status != 0) {
        *reason = gai_strerror(status);
        delete s;
        return false;
    } else {
        Addresses addresses;
        add_addresses(found, &addresses);
        freeaddrinfo(found);
        if (!udp_bind_any_of(addresses, &s->fd, reason)) {
            delete s;
            return false;
        }
    }
    out->state = s;
    out->descriptor = udp_descriptor;
    out->read = udp_read;
    out->close = udp_close;
    return true;
}
