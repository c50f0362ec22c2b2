// Shared pieces of the receiver tests: a zeroed application record, a decoder call on a writable copy of a sentence, and a
// pseudo-terminal standing in for the receiver.
#pragma once

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "receiver/nmea_decoders.h"
#include "receiver/serial_port.h"
#include "shell/app_context.h"

inline std::unique_ptr<AppContext> rx_context()
{
    auto ctx = std::make_unique<AppContext>();
    ctx->settings.speedUnit = 1;   // knots: speeds read as sent
    return ctx;
}

// Decoders may write into the text, so each call gets its own line buffer.
inline int16_t rx_decode(SentenceDecoder decoder, AppContext* ctx, const char* sentence)
{
    char line[256] = {};
    strncpy(line, sentence, sizeof line - 1);
    return decoder(ctx, line, &ctx->fix);
}

// The receiver's side of a pseudo-terminal; the program opens the other
// side by its path.
struct RxPty {
    int master = -1, slave = -1;
    std::string path;

    RxPty()
    {
        char name[128] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
    }
    ~RxPty()
    {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
    RxPty(const RxPty&) = delete;
    RxPty& operator=(const RxPty&) = delete;

    void send(const std::string& bytes) const
    {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(master, bytes.data() + done, bytes.size() - done);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }
    // What the program sent, collected until want bytes or a quiet moment.
    std::string receive(size_t want) const
    {
        std::string got;
        char buffer[512];
        while (got.size() < want) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 300) <= 0) break;
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }
};

// A port over a live source that has nothing to give, for code that only
// asks whether the receiver is live.
struct SilentLivePort {
    SerialPort* port = nullptr;
    SilentLivePort()
    {
        ReceiverSource source;
        source.name = "silent";
        source.descriptor = [](void*) { return -1; };
        source.read = [](void*, void*, size_t, std::string*) -> long { return 0; };
        source.close = [](void*) {};
        port = serial_open_source(source);
    }
    ~SilentLivePort() { serial_close(port); }
    SilentLivePort(const SilentLivePort&) = delete;
    SilentLivePort& operator=(const SilentLivePort&) = delete;
};
