// The network sources opened as the program opens them: where a UDP source
// listens (its socket's own address, and a datagram sent to another address
// of this machine never arriving), datagrams that carry nothing, and the
// reasons a gpsd that cannot be reached gives.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/io/receiver_source.h"
#include "receiver/intake.h"
#include "receiver/source_queues.h"
#include "support/local_port.h"

namespace {

sockaddr_storage address_of(const std::string& host, int port)
{
    sockaddr_storage address{};
    if (host.find(':') != std::string::npos) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr);
    } else {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, host.c_str(), &v4->sin_addr);
    }
    return address;
}

socklen_t length_of(const sockaddr_storage& address)
{
    return address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

bool send_datagram(const std::string& host, int port, const std::string& text)
{
    const sockaddr_storage to = address_of(host, port);
    const int fd = socket(to.ss_family, SOCK_DGRAM, 0);
    const bool sent = fd >= 0 && sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                                        length_of(to)) == static_cast<ssize_t>(text.size());
    if (fd >= 0) close(fd);
    return sent;
}

bool ipv6_loopback_here()
{
    const int fd = socket(AF_INET6, SOCK_DGRAM, 0);
    const sockaddr_storage any = address_of("::1", 0);
    const bool here = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&any), length_of(any)) == 0;
    if (fd >= 0) close(fd);
    return here;
}

// The socket's own address as "HOST PORT".
std::string bound_address(const ReceiverSource& source)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(source.descriptor(source.state), reinterpret_cast<sockaddr*>(&address), &length) != 0) return "";
    char host[NI_MAXHOST], port[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, port, sizeof port,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return "";
    return std::string(host) + " " + port;
}

// What the source gives until `until` is among it, or it has nothing for a
// few seconds. A name looked up in the background has no descriptor yet.
std::string read_until(ReceiverSource* source, const std::string& until, std::string* reason)
{
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.find(until) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        char bytes[100];
        const long n = source->read(source->state, bytes, sizeof bytes, reason);
        if (n < 0) break;
        if (n > 0) {
            got.append(bytes, static_cast<size_t>(n));
            continue;
        }
        pollfd waiting{source->descriptor(source->state), POLLIN, 0};
        if (waiting.fd < 0) usleep(2 * 1000);
        else poll(&waiting, 1, 100);
    }
    return got;
}

// A name's socket is made once its answer came: reads until then give nothing.
void wait_for_socket(ReceiverSource* source)
{
    std::string reason;
    for (int i = 0; i < 2500 && source->descriptor(source->state) < 0; ++i) {
        char byte;
        if (source->read(source->state, &byte, 0, &reason) < 0) return;
        usleep(2 * 1000);
    }
}

}  // namespace

// Given a host, the source listens there alone: a datagram sent to another
// address of this machine does not come (it was sent first, so it would be
// read first). Without a host, every address is listened on, IPv4 and IPv6.
TEST(NetSource, UdpSourceListensWhereAskedAndNowhereElse)
{
    struct Case {
        const char* host;       // in the device value
        const char* bound;      // the socket's own address
        const char* sendTo;     // reaches the source
        const char* elsewhere;  // an address of this machine that does not; "" for none
        bool ipv6;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1", "127.0.0.1", "127.0.0.2", false},
        {"[::1]", "::1", "::1", "127.0.0.1", true},
        {"localhost", "127.0.0.1", "127.0.0.1", "127.0.0.2", false},   // a name, looked up in the background
        {"", "::", "127.0.0.2", "", true},
        {"", "::", "::1", "", true},
    };
    const bool ipv6 = ipv6_loopback_here();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("udp://") + c.host + ":PORT");
        if (c.ipv6 && !ipv6) continue;
        const int port = free_local_port(SOCK_DGRAM);
        ReceiverSource source;
        std::string reason;
        ASSERT_TRUE(source_open(std::string("udp://") + c.host + ":" + std::to_string(port), SerialLine{}, &source, &reason))
            << reason;
        wait_for_socket(&source);
        EXPECT_EQ(bound_address(source), std::string(c.bound) + " " + std::to_string(port));
        if (*c.elsewhere) {
            EXPECT_TRUE(send_datagram(c.elsewhere, port, "$GPTXT,elsewhere"));
        }
        EXPECT_TRUE(send_datagram(c.sendTo, port, "$GPTXT,here"));
        const std::string got = read_until(&source, "here", &reason);
        EXPECT_EQ(got, "$GPTXT,here\r\n") << reason;
        source_close(&source);
    }
}

TEST(NetSource, UdpSourceOnAnAddressNotOfThisMachineIsRefused)
{
    ReceiverSource source;
    std::string reason;
    // TEST-NET-1: documentation's own, never an interface's.
    EXPECT_FALSE(source_open("udp://192.0.2.1:" + std::to_string(free_local_port(SOCK_DGRAM)), SerialLine{}, &source,
                             &reason));
    EXPECT_EQ(reason, strerror(EADDRNOTAVAIL));
}

// An empty datagram carries no line, and the good one after it is read
// whole, through the receive queue as the intake takes it.
TEST(NetSource, EmptyDatagramIsPassedOverAndTheNextOneRead)
{
    const int port = free_local_port(SOCK_DGRAM);
    std::string reason;
    SourceQueues* port_ = queues_open(("udp://127.0.0.1:" + std::to_string(port)).c_str(), SerialLine{}, &reason);
    ASSERT_NE(port_, nullptr) << reason;
    ASSERT_TRUE(send_datagram("127.0.0.1", port, ""));
    ASSERT_TRUE(send_datagram("127.0.0.1", port, "$GPGGA,1"));
    std::string line;
    for (int i = 0; i < 1000 && line.find('\n') == std::string::npos; ++i) {
        char bytes[256];
        const int16_t n = queues_read_line(port_, bytes, sizeof bytes, INTAKE_TERMINATORS);
        line.append(bytes, static_cast<size_t>(std::abs(n)));
        if (n == 0) {
            pollfd waiting{queues_fd(port_), POLLIN, 0};
            poll(&waiting, 1, 100);
        }
    }
    EXPECT_EQ(line, "$GPGGA,1\r\n");
    EXPECT_FALSE(queues_source_gone(port_, &reason)) << reason;
    queues_close(port_);
}

// The reasons say what went wrong: libgps's own text for a gpsd that does
// not answer, the resolver's for a name that gives no address (an empty
// label is refused without asking a name server).
TEST(NetSource, GpsdThatCannotBeReachedSaysWhy)
{
    struct Case {
        std::string device, reason;
    } cases[] = {
        {"gpsd://127.0.0.1:" + std::to_string(free_local_port()), "can't connect to host/port pair"},
        {"gpsd://no..such.host", gai_strerror(EAI_NONAME)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        ReceiverSource source;
        std::string reason;
        // The connection is made in the background: its failure is the source's end.
        if (source_open(c.device, SerialLine{}, &source, &reason)) {
            read_until(&source, "never", &reason);
            source_close(&source);
        }
        EXPECT_EQ(reason, c.reason);
    }
}
