// The receiver's line: a receive queue of 2000 bytes and a transmit queue of
// 500 over a receiver source (a serial device, a gpsd, a network server, a
// played-back log). Nothing here blocks: each call takes what the source
// has and gives it what it accepts.
#pragma once

#include <cstdint>
#include <string>

#include "platform/receiver_source.h"

struct SerialPort;

constexpr int SERIAL_TRANSMIT_SIZE = 500;
constexpr int SERIAL_RECEIVE_SIZE = 2000;

// Bits 0-2 baud index (1200 ... 115200), bit 3 eight data bits, bits 4-6
// parity (none, odd, even, mark, space; 5..7 count as none), bit 7 two stop
// bits.
SerialLine serial_line_from_control(uint8_t control);

// Opens the source the device value names (a serial device with DTR and
// RTS raised) with both queues empty. Null when it cannot be opened, with
// the reason ("No such file or directory", ...).
SerialPort* serial_open(const char* device, const SerialLine& line, std::string* reason);
// The queues over a source already open; the port owns it from now on.
SerialPort* serial_open_source(const ReceiverSource& source);
// Closes the source (a serial device drops DTR and RTS); bytes still
// waiting to be sent are dropped.
void serial_close(SerialPort* port);

// The source under the queues: what it is, whether it is live, whether it
// takes bytes.
const ReceiverSource& serial_source(const SerialPort* port);
// True for an open port over a live receiver (not a played-back log).
bool serial_is_live(const SerialPort* port);
// True once the source has gone (hung up, closed by its server, the end
// of a played-back log), with the reason; what it gave before stays queued.
bool serial_source_gone(const SerialPort* port, std::string* reason);
// True once any byte came from the source since it was opened.
bool serial_source_heard(const SerialPort* port);

// Queues at most the transmit queue's free room and returns how many bytes
// it took; the rest is not sent. A source that takes no bytes takes none.
int16_t serial_write(SerialPort* port, const char* bytes, int count);

// Moves received bytes into dest, at most room of them, stopping after one
// of the terminators. Returns the number moved, negated when the last one
// is a terminator. dest is not NUL-terminated.
int16_t serial_read_line(SerialPort* port, char* dest, int room, const char* terminators);

// The source's descriptor, for the main loop's poll; -1 once it has gone or
// has none, so that the loop sleeps as it does for a silent receiver instead
// of waking at once on every pass.
int serial_fd(const SerialPort* port);
// Bytes waiting in the receive queue.
int serial_received_count(const SerialPort* port);
// True when the receive queue already holds a terminator, so the intake
// has a complete line without waiting for the device.
bool serial_line_waiting(const SerialPort* port, const char* terminators);
