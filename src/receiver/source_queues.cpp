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

// Takes only what fits: while the receive queue is full the rest waits in
// the kernel's buffer, so a burst bigger than the queue (one epoch of a
// multi-constellation receiver) or a loop that stalls for a moment loses
// nothing as long as the intake keeps up on average.
void take_from_device(SourceQueues* port)
{
    ByteRing<QUEUE_RECEIVE_SIZE>& q = port->receive;
    while (q.room() > 0 && !port->gone) {
        const int run = q.free_run();
        const long got = port->source.read(port->source.state, q.bytes.data() + q.write, static_cast<size_t>(run),
                                           &port->goneReason);
        if (got < 0) {
            port->gone = true;
            return;
        }
        if (got > 0) port->heard = true;
        q.advance_write(static_cast<int>(got));
        if (got < run) return;
    }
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
    take_from_device(port);
    ByteRing<QUEUE_RECEIVE_SIZE>& q = port->receive;
    // The intake's sets have one or two bytes; a NUL never ends a line.
    const size_t setSize = strlen(terminators);
    int16_t moved = 0;
    while (room > 0 && q.count > 0) {
        // The stretch up to the queue's wrap, the room or the first terminator.
        const uint8_t* from = q.bytes.data() + q.read;
        const int run = std::min(room, q.used_run());
        int n = run;
        bool ended = false;
        if (setSize <= 2) {
            for (size_t t = 0; t < setSize; ++t)
                if (const void* at = memchr(from, terminators[t], static_cast<size_t>(n))) {
                    n = static_cast<int>(static_cast<const uint8_t*>(at) - from) + 1;
                    ended = true;
                }
        } else {
            for (int i = 0; i < n; ++i)
                if (from[i] != 0 && strchr(terminators, from[i])) {
                    n = i + 1;
                    ended = true;
                }
        }
        memcpy(dest, from, static_cast<size_t>(n));
        dest += n;
        room -= n;
        moved = static_cast<int16_t>(moved + n);
        q.advance_read(n);
        if (ended) return static_cast<int16_t>(-moved);
    }
    return moved;
}

int queues_fd(const SourceQueues* port)
{
    return port->gone ? -1 : port->source.descriptor(port->source.state);
}

int queues_received_count(const SourceQueues* port) { return port->receive.count; }

bool queues_line_waiting(const SourceQueues* port, const char* terminators)
{
    const ByteRing<QUEUE_RECEIVE_SIZE>& q = port->receive;
    for (int i = 0; i < q.count; i++) {
        const char byte = static_cast<char>(q.bytes[(q.read + i) % QUEUE_RECEIVE_SIZE]);
        if (byte != '\0' && strchr(terminators, byte)) return true;
    }
    return false;
}
