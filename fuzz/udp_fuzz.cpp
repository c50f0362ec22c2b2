// Datagrams of any content and size, empty ones too, sent on loopback to a
// UDP source opened as the program opens it and taken from the receive
// queue as the intake takes lines: each datagram comes out as it was sent,
// with a line end after it when it had none, an empty one gives nothing,
// and nothing is left waiting once the queue is empty.
//
// The input is the datagrams, each a two-byte length (low byte first) and
// its bytes; a length past the end takes what is left.
//
// Seeds: udp
// Dictionary: nmea
// Replay: interrupted
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "receiver/intake.h"
#include "receiver/source_queues.h"

namespace {

// The largest datagram loopback carries over IPv4.
constexpr size_t DATAGRAM_MAX = 65507;

struct Loopback {
    SourceQueues* port = nullptr;
    int sender = -1;
};

const Loopback& loopback()
{
    static const Loopback link = [] {
        Loopback l;
        std::string reason;
        // Port 0: the kernel's choice, read back from the socket.
        l.port = queues_open("udp://127.0.0.1:0", SerialLine{}, &reason);
        if (!l.port) {
            fprintf(stderr, "udp_fuzz: %s\n", reason.c_str());
            abort();
        }
        sockaddr_in address{};
        socklen_t length = sizeof address;
        if (getsockname(queues_fd(l.port), reinterpret_cast<sockaddr*>(&address), &length) != 0) abort();
        l.sender = socket(AF_INET, SOCK_DGRAM, 0);
        if (l.sender < 0 || connect(l.sender, reinterpret_cast<sockaddr*>(&address), length) != 0) abort();
        // Only the sender's datagrams: a test elsewhere on the machine that
        // took this port for a free one must not send into the check.
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        if (getsockname(l.sender, reinterpret_cast<sockaddr*>(&from), &fromLength) != 0 ||
            connect(queues_fd(l.port), reinterpret_cast<sockaddr*>(&from), fromLength) != 0)
            abort();
        return l;
    }();
    return link;
}

// Whether the socket has a datagram within the time. The fuzzer's timeout
// alarm ends a poll early with nothing said about the socket, so an
// interrupted poll is asked again.
bool readable(int fd, int timeoutMs)
{
    pollfd waiting{fd, POLLIN, 0};
    int ready;
    do ready = poll(&waiting, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    FUZZ_CHECK(ready >= 0);
    return ready > 0;
}

bool nothing_waiting(SourceQueues* port) { return queues_received_count(port) == 0 && !readable(queues_fd(port), 0); }

// What the queue gives, as the intake takes it (its line's room, its
// terminators), until the source has nothing more.
std::string drained(SourceQueues* port, size_t room)
{
    std::string out;
    char line[256];
    for (;;) {
        const int16_t n = queues_read_line(port, line, static_cast<int>(room), INTAKE_TERMINATORS);
        const size_t moved = static_cast<size_t>(std::abs(n));
        FUZZ_CHECK(moved <= room);
        if (n < 0) FUZZ_CHECK(moved > 0 && (line[moved - 1] == '\n' || line[moved - 1] == '<'));
        out.append(line, moved);
        if (n == 0 && queues_received_count(port) == 0) return out;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Loopback& link = loopback();
    FuzzBytes input{data, size};
    // The intake's room varies with how much of its line it has filled.
    const size_t room = 1 + input.take() % 255;
    while (input.size > 0) {
        size_t length = input.take();
        length |= static_cast<size_t>(input.take()) << 8;
        length = std::min({length, input.size, DATAGRAM_MAX});
        const std::string datagram(reinterpret_cast<const char*>(input.data), length);
        input.data += length;
        input.size -= length;
        ssize_t sent;
        do sent = send(link.sender, datagram.data(), datagram.size(), 0);
        while (sent < 0 && errno == EINTR);
        FUZZ_CHECK(sent == static_cast<ssize_t>(datagram.size()));
        // Loopback hands a datagram over at once unless the kernel is busy:
        // the drain starts once it is there, an empty one too.
        FUZZ_CHECK(readable(queues_fd(link.port), 5000));
        std::string expected = datagram;
        if (!expected.empty() && expected.back() != '\n') expected += "\r\n";
        FUZZ_CHECK(drained(link.port, room) == expected);
        FUZZ_CHECK(nothing_waiting(link.port));
        std::string reason;
        FUZZ_CHECK(!queues_source_gone(link.port, &reason));
    }
    return 0;
}
