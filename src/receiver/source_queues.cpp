// The receiver's driver: two ring queues between the program and the
// source. Where a palmtop's UART interrupt would move bytes, every call here
// first moves what the source has into the receive queue and what the
// source takes out of the transmit queue, without waiting.
#include "receiver/source_queues.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace {

template <int Size>
struct ByteRing {
    std::array<uint8_t, Size> bytes{};
    int read = 0, write = 0, count = 0;

    int room() const { return Size - count; }
    // The longest stretch that can be filled from write without wrapping.
    int free_run() const { return count == Size ? 0 : (write >= read ? Size - write : read - write); }
    // The longest stretch that can be taken from read without wrapping.
    int used_run() const { return count == 0 ? 0 : (read < write ? write - read : Size - read); }
    void advance_write(int n)
    {
        write = (write + n) % Size;
        count += n;
    }
    void advance_read(int n)
    {
        read = (read + n) % Size;
        count -= n;
    }
    uint8_t take()
    {
        const uint8_t byte = bytes[read];
        advance_read(1);
        return byte;
    }
};

}  // namespace

struct SourceQueues {
    ReceiverSource source;
    bool gone = false;
    bool heard = false;
    std::string goneReason;
    ByteRing<QUEUE_TRANSMIT_SIZE> transmit;
    ByteRing<QUEUE_RECEIVE_SIZE> receive;
};

namespace {

// Whether the queued bytes hold a complete line: the offset of the first
// terminator from the queue's start, or -1; the first `skip` bytes are known
// to hold none. The intake's sets have one or two bytes; a NUL never ends a
// line.
int first_end(const ByteRing<QUEUE_RECEIVE_SIZE>& q, int skip, const char* terminators)
{
    const char a = terminators[0], b = a ? terminators[1] : '\0';
    const bool small = !a || !b || !terminators[2];
    int at = skip;
    for (int left = q.count - skip, from = (q.read + skip) % QUEUE_RECEIVE_SIZE; left > 0;) {
        const int run = std::min(left, QUEUE_RECEIVE_SIZE - from);
        const uint8_t* bytes = q.bytes.data() + from;
        for (int i = 0; i < run; ++i) {
            const char c = static_cast<char>(bytes[i]);
            if (c == '\0') continue;
            if (small ? (c == a || c == b) : strchr(terminators, c) != nullptr) return at + i;
        }
        at += run;
        left -= run;
        from = 0;
    }
    return -1;
}

// One read of as much as the queue has room for, taken only when the
// queue holds no complete line: the lines already queued are decoded first,
// so a receiver that sends faster than one line a pass costs one read(2)
// per queueful, not one per line. The queued part line is moved to the
// front first, so that the room is one stretch. What does not fit waits in
// the kernel's buffer: a burst bigger than the queue (one epoch of a
// multi-constellation receiver) or a loop that stalls for a moment loses
// nothing as long as the intake keeps up on average.
void take_from_device(SourceQueues* port)
{
    ByteRing<QUEUE_RECEIVE_SIZE>& q = port->receive;
    if (q.room() == 0 || port->gone) return;
    if (q.count == 0) {
        q.read = q.write = 0;
    } else if (q.read != 0) {
        std::array<uint8_t, QUEUE_RECEIVE_SIZE> part;
        const int head = std::min(q.count, QUEUE_RECEIVE_SIZE - q.read);
        memcpy(part.data(), q.bytes.data() + q.read, static_cast<size_t>(head));
        memcpy(part.data() + head, q.bytes.data(), static_cast<size_t>(q.count - head));
        memcpy(q.bytes.data(), part.data(), static_cast<size_t>(q.count));
        q.read = 0;
        q.write = q.count;
    }
    const int run = q.free_run();
    const long got =
        port->source.read(port->source.state, q.bytes.data() + q.write, static_cast<size_t>(run), &port->goneReason);
    if (got < 0) {
        port->gone = true;
        return;
    }
    if (got > 0) port->heard = true;
    q.advance_write(static_cast<int>(got));
}

void give_to_device(SourceQueues* port)
{
    ByteRing<QUEUE_TRANSMIT_SIZE>& q = port->transmit;
    if (!source_takes_bytes(port->source) || port->gone) return;
    while (q.count > 0) {
        const int run = q.used_run();
        const size_t put = port->source.write(port->source.state, q.bytes.data() + q.read, static_cast<size_t>(run));
        q.advance_read(static_cast<int>(put));
        if (static_cast<int>(put) < run) return;
    }
}

const int BaudByIndex[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
const char ParityByIndex[] = {'N', 'O', 'E', 'M', 'S'};

}  // namespace

SerialLine serial_line_from_control(uint8_t control)
{
    SerialLine line;
    line.baud = BaudByIndex[control & 0x07];
    line.dataBits = control & 0x08 ? 8 : 7;
    // Only a hand-edited file holds parity 5..7; it has no line setting.
    const unsigned parity = (control >> 4) & 0x07;
    line.parity = parity < std::size(ParityByIndex) ? ParityByIndex[parity] : 'N';
    line.stopBits = control & 0x80 ? 2 : 1;
    return line;
}

SourceQueues* queues_open(const char* device, const SerialLine& line, std::string* reason)
{
    ReceiverSource source;
    if (!source_open(device, line, &source, reason)) return nullptr;
    return queues_open_source(source);
}

SourceQueues* queues_open_source(const ReceiverSource& source)
{
    SourceQueues* port = new SourceQueues;
    port->source = source;
    return port;
}

void queues_close(SourceQueues* port)
{
    if (!port) return;
    source_close(&port->source);
    delete port;
}

const ReceiverSource& queues_source(const SourceQueues* port) { return port->source; }

bool queues_live(const SourceQueues* port) { return port && source_is_live(port->source); }

bool queues_source_gone(const SourceQueues* port, std::string* reason)
{
    if (port->gone && reason) *reason = port->goneReason;
    return port->gone;
}

bool queues_source_heard(const SourceQueues* port) { return port->heard; }

int16_t queues_write(SourceQueues* port, const char* bytes, int count)
{
    ByteRing<QUEUE_TRANSMIT_SIZE>& q = port->transmit;
    if (!source_takes_bytes(port->source)) return 0;
    give_to_device(port);
    int queued = 0;
    while (queued < count && q.room() > 0) {
        const int n = std::min(count - queued, q.free_run());
        memcpy(q.bytes.data() + q.write, bytes + queued, static_cast<size_t>(n));
        q.advance_write(n);
        queued += n;
    }
    give_to_device(port);
    return static_cast<int16_t>(queued);
}

int16_t queues_read_line(SourceQueues* port, char* dest, int room, const char* terminators)
{
    give_to_device(port);
    ByteRing<QUEUE_RECEIVE_SIZE>& q = port->receive;
    int end = first_end(q, 0, terminators);
    if (end < 0) {
        // Only the new bytes can hold the end: the part line before has none.
        const int had = q.count;
        take_from_device(port);
        end = first_end(q, had, terminators);
    }
    const bool ended = end >= 0 && end < room;
    int n = ended ? end + 1 : std::min(room, q.count);
    const int16_t moved = static_cast<int16_t>(n);
    while (n > 0) {
        const int run = std::min(n, q.used_run());
        memcpy(dest, q.bytes.data() + q.read, static_cast<size_t>(run));
        dest += run;
        n -= run;
        q.advance_read(run);
    }
    return ended ? static_cast<int16_t>(-moved) : moved;
}

int queues_fd(const SourceQueues* port)
{
    return port->gone ? -1 : port->source.descriptor(port->source.state);
}

int queues_received_count(const SourceQueues* port) { return port->receive.count; }

bool queues_line_waiting(const SourceQueues* port, const char* terminators)
{
    return first_end(port->receive, 0, terminators) >= 0;
}
