// Where the receiver's bytes come from: a serial device, a running gpsd, a
// TCP server, UDP datagrams, or a played-back log. The receive queue, the
// intake and the decoders above see only this record, so every source takes
// the same path; what differs (waiting, sending, "live or playback") is
// asked of the record.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/io/serial_device.h"

enum class SourceKind { Serial, Gpsd, Tcp, Udp, Playback };

struct ReceiverSource {
    SourceKind kind = SourceKind::Serial;
    std::string name;   // the device value it was opened from, for messages
    void* state = nullptr;
    // What the main loop waits on for input; -1 when there is nothing to
    // wait for (a hung-up device, a playback file that is always ready).
    int (*descriptor)(void* state) = nullptr;
    // Takes what the source has now, at most size bytes: the count, 0 when
    // it has nothing yet, -1 once it has gone (the reason filled in).
    long (*read)(void* state, void* buffer, size_t size, std::string* reason) = nullptr;
    // Gives the source what it takes now; null for a source that takes no
    // bytes (only a serial device does).
    size_t (*write)(void* state, const void* bytes, size_t size) = nullptr;
    void (*close)(void* state) = nullptr;
};

// Which kind of source a device value names: "gpsd", "gpsd://HOST[:PORT]",
// "tcp://HOST:PORT", "udp://[HOST]:PORT"; anything else is a serial device
// path.
SourceKind source_kind_of(const std::string& device);
// Gpsd, TCP and UDP: retried while tracking when they fail or drop.
bool source_kind_is_network(SourceKind kind);

// Opens the source a device value names; the line's speed and framing
// apply to a serial device only. False with the reason.
bool source_open(const std::string& device, const SerialLine& line, ReceiverSource* out, std::string* reason);
// A played-back log: reads the file that *file names until it ends or the
// pointer is cleared (playback switched off). The file stays the caller's.
void source_open_playback(FILE** file, ReceiverSource* out);
// Closes the source; the record is empty afterwards.
void source_close(ReceiverSource* source);

inline bool source_is_live(const ReceiverSource& source) { return source.kind != SourceKind::Playback; }
inline bool source_takes_bytes(const ReceiverSource& source) { return source.write != nullptr; }

// The transports, each in the one file that knows its library.
bool serial_source_open(const std::string& path, const SerialLine& line, ReceiverSource* out, std::string* reason);
bool gpsd_source_open(const std::string& host, const std::string& port, ReceiverSource* out, std::string* reason);
bool tcp_source_open(const std::string& host, const std::string& port, ReceiverSource* out, std::string* reason);
// Datagrams sent to HOST (an address of this machine, or a name of one),
// or with HOST empty to any address of every interface.
bool udp_source_open(const std::string& host, const std::string& port, ReceiverSource* out, std::string* reason);

// True when a gpsd answers on this machine's default port: the likely
// holder of a USB receiver that sends nothing to us.
bool gpsd_answers_here();
