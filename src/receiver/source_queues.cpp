// The receiver's driver: two queues between the program and the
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
};

// The receive queue: the bytes waiting are always one stretch from start
// to end, since the source fills it only at its end (after the part line
// before is moved to the front). taken counts every byte ever taken out, so
// a position in the stream stays valid while bytes are taken.
struct ReceiveQueue {
    std::array<uint8_t, QUEUE_RECEIVE_SIZE> bytes{};
    int start = 0, end = 0;
    uint64_t taken = 0;

    int count() const { return end - start; }
    int room() const { return QUEUE_RECEIVE_SIZE - count(); }
};

// Where the next terminator of one kind lies, so that the main loop asking
// whether a line waits and the intake then taking it do not search the same
// bytes again, and a terminator that never comes ('<' in NMEA) is searched
// for once per byte, not once per line.
struct EndMark {
    uint8_t byte = 0;           // 0: the slot is free
    uint64_t at = NOT_FOUND;    // the stream position of the first one not yet taken
    uint64_t searched = 0;      // bytes before this position hold none (when at is NOT_FOUND)
    static constexpr uint64_t NOT_FOUND = UINT64_MAX;
};

}  // namespace

struct SourceQueues {
    ReceiverSource source;
    bool gone = false;
    bool heard = false;
    std::string goneReason;
    ByteRing<QUEUE_TRANSMIT_SIZE> transmit;
    ReceiveQueue receive;
    // The intake's sets have one or two bytes, a played-back log's one.
    std::array<EndMark, 4> ends;
    unsigned nextMark = 0;
};

namespace {

// The stream position of the first queued byte equal to `byte`, or NOT_FOUND.
uint64_t next_of(SourceQueues* port, uint8_t byte)
{
    const ReceiveQueue& q = port->receive;
    EndMark* mark = nullptr;
    for (EndMark& m : port->ends)
        if (m.byte == byte) mark = &m;
    if (!mark) {
        mark = &port->ends[port->nextMark++ % port->ends.size()];
        *mark = EndMark{};
        mark->byte = byte;
        mark->searched = q.taken;
    }
    if (mark->at != EndMark::NOT_FOUND && mark->at >= q.taken) return mark->at;
    if (mark->at != EndMark::NOT_FOUND) mark->searched = mark->at + 1;
    const uint64_t from = std::max(mark->searched, q.taken), queuedEnd = q.taken + static_cast<uint64_t>(q.count());
    mark->at = EndMark::NOT_FOUND;
    mark->searched = queuedEnd;
    if (from >= queuedEnd) return EndMark::NOT_FOUND;
    const uint8_t* first = q.bytes.data() + q.start + (from - q.taken);
    if (const void* hit = memchr(first, byte, static_cast<size_t>(queuedEnd - from)))
        mark->at = from + static_cast<uint64_t>(static_cast<const uint8_t*>(hit) - first);
    return mark->at;
}

// Whether the queued bytes hold a complete line: the offset of the first
// terminator from the queue's start, or -1. A NUL never ends a line (the
// set is a C string).
int first_end(SourceQueues* port, const char* terminators)
{
    uint64_t first = EndMark::NOT_FOUND;
    for (const char* t = terminators; *t; ++t) first = std::min(first, next_of(port, static_cast<uint8_t>(*t)));
    return first == EndMark::NOT_FOUND ? -1 : static_cast<int>(first - port->receive.taken);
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
    ReceiveQueue& q = port->receive;
    if (q.room() == 0 || port->gone) return;
    if (q.start != 0) {
        memmove(q.bytes.data(), q.bytes.data() + q.start, static_cast<size_t>(q.count()));
        q.end -= q.start;
        q.start = 0;
    }
    const long got = port->source.read(port->source.state, q.bytes.data() + q.end,
                                       static_cast<size_t>(QUEUE_RECEIVE_SIZE - q.end), &port->goneReason);
    if (got < 0) {
        port->gone = true;
        return;
    }
    if (got > 0) port->heard = true;
    q.end += static_cast<int>(got);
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
    ReceiveQueue& q = port->receive;
    int end = first_end(port, terminators);
    if (end < 0) {
        take_from_device(port);
        end = first_end(port, terminators);
    }
    const bool ended = end >= 0 && end < room;
    const int n = ended ? end + 1 : std::min(room, q.count());
    memcpy(dest, q.bytes.data() + q.start, static_cast<size_t>(n));
    q.start += n;
    q.taken += static_cast<uint64_t>(n);
    if (q.start == q.end) q.start = q.end = 0;
    return ended ? static_cast<int16_t>(-n) : static_cast<int16_t>(n);
}

int queues_fd(const SourceQueues* port)
{
    return port->gone ? -1 : port->source.descriptor(port->source.state);
}

int queues_received_count(const SourceQueues* port) { return port->receive.count(); }

bool queues_line_waiting(SourceQueues* port, const char* terminators) { return first_end(port, terminators) >= 0; }
