// The receiver's serial line: a termios device in raw mode with a receive
// queue of 2000 bytes and a transmit queue of 500. Nothing here blocks:
// each call takes what the device has and gives it what it accepts.
#pragma once

#include <cstdint>
#include <string>

#include "platform/serial_device.h"

struct SerialPort;

constexpr int SERIAL_TRANSMIT_SIZE = 500;
constexpr int SERIAL_RECEIVE_SIZE = 2000;

// Bits 0-2 baud index (1200 ... 115200), bit 3 eight data bits, bits 4-6
// parity (none, odd, even, mark, space; 5..7 count as none), bit 7 two stop
// bits.
SerialLine serial_line_from_control(uint8_t control);

// Opens the device with DTR and RTS raised and both queues empty. Null when
// it cannot be opened, with the reason ("No such file or directory", ...).
SerialPort* serial_open(const char* device, const SerialLine& line, std::string* reason);
// Drops DTR and RTS and closes; bytes still waiting to be sent are dropped.
void serial_close(SerialPort* port);

// Queues at most the transmit queue's free room and returns how many bytes
// it took; the rest is not sent.
int16_t serial_write(SerialPort* port, const char* bytes, int count);

// Moves received bytes into dest, at most room of them, stopping after one
// of the terminators. Returns the number moved, negated when the last one
// is a terminator. dest is not NUL-terminated.
int16_t serial_read_line(SerialPort* port, char* dest, int room, const char* terminators);

// The device's descriptor, for the main loop's poll; -1 once the device has
// hung up, so that the loop sleeps as it does for a silent receiver instead
// of waking at once on every pass.
int serial_fd(const SerialPort* port);
// Bytes waiting in the receive queue.
int serial_received_count(const SerialPort* port);
// True when the receive queue already holds a terminator, so the intake
// has a complete line without waiting for the device.
bool serial_line_waiting(const SerialPort* port, const char* terminators);
