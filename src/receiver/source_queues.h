// The receiver's line: a receive queue of 2000 bytes and a transmit queue of
// 500 over a receiver source (a serial device, a gpsd, a network server, a
// played-back log). Nothing here blocks: each call takes what the source
// has and gives it what it accepts.
#pragma once

#include <cstdint>
#include <string>

#include "platform/io/receiver_source.h"

struct SourceQueues;

constexpr int QUEUE_TRANSMIT_SIZE = 500;
constexpr int QUEUE_RECEIVE_SIZE = 2000;

// Bits 0-2 baud index (1200 ... 115200), bit 3 eight data bits, bits 4-6
// parity (none, odd, even, mark, space; 5..7 count as none), bit 7 two stop
// bits.
SerialLine serial_line_from_control(uint8_t control);

// Opens the source the device value names (a serial device with DTR and
// RTS raised) with both queues empty. Null when it cannot be opened, with
// the reason ("No such file or directory", ...).
SourceQueues* queues_open(const char* device, const SerialLine& line, std::string* reason);
// The queues over a source already open; they own it from now on.
SourceQueues* queues_open_source(const ReceiverSource& source);
// Closes the source (a serial device drops DTR and RTS); bytes still
// waiting to be sent are dropped.
void queues_close(SourceQueues* port);

// The source under the queues: what it is, whether it is live, whether it
// takes bytes.
const ReceiverSource& queues_source(const SourceQueues* port);
// True for an open port over a live receiver (not a played-back log).
bool queues_live(const SourceQueues* port);
// True once the source has gone (hung up, closed by its server, the end
// of a played-back log), with the reason; what it gave before stays queued.
bool queues_source_gone(const SourceQueues* port, std::string* reason);
// True once any byte came from the source since it was opened.
bool queues_source_heard(const SourceQueues* port);

// Queues at most the transmit queue's free room and returns how many bytes
// it took; the rest is not sent. A source that takes no bytes takes none.
int16_t queues_write(SourceQueues* port, const char* bytes, int count);

// Moves received bytes into dest, at most room of them, stopping after one
// of the terminators. Returns the number moved, negated when the last one
// is a terminator. dest is not NUL-terminated.
int16_t queues_read_line(SourceQueues* port, char* dest, int room, const char* terminators);

// The source's descriptor, for the main loop's poll; -1 once it has gone or
// has none, so that the loop sleeps as it does for a silent receiver instead
// of waking at once on every pass.
int queues_fd(const SourceQueues* port);
// Bytes waiting in the receive queue.
int queues_received_count(const SourceQueues* port);
// True when the receive queue already holds a terminator, so the intake
// has a complete line without waiting for the device. It remembers where
// the line ends, so that reading the line does not search again.
bool queues_line_waiting(SourceQueues* port, const char* terminators);
