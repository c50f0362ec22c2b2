// Shared pieces of the receiver tests: a zeroed application record, its receiver record, a decoder call on a writable copy of a sentence, and a
// live port with nothing to give. The pseudo-terminal standing in for the receiver is support/fake_receiver.h.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "receiver/nmea_decoders.h"
#include "receiver/reception.h"
#include "receiver/source_queues.h"
#include "shell/record/app_context.h"
#include "shell/tracking.h"

inline std::unique_ptr<AppContext> rx_context()
{
    auto ctx = std::make_unique<AppContext>();
    ctx->settings.speedUnit = 1;   // knots: speeds read as sent
    return ctx;
}

// The receiver's record over a context as the shell hands it over, with the
// settings as they are now; good until the next call.
inline Reception* rx_of(AppContext* ctx)
{
    static Reception rx;
    rx = tracking_reception(ctx);
    return &rx;
}

// Decoders may write into the text, so each call gets its own line buffer.
inline int16_t rx_decode(SentenceDecoder decoder, AppContext* ctx, const char* sentence)
{
    char line[256] = {};
    strncpy(line, sentence, sizeof line - 1);
    return decoder(rx_of(ctx), line, &ctx->fix);
}

// A port over a live source that has nothing to give, for code that only
// asks whether the receiver is live.
struct SilentLivePort {
    SourceQueues* port = nullptr;
    SilentLivePort()
    {
        ReceiverSource source;
        source.name = "silent";
        source.descriptor = [](void*) { return -1; };
        source.read = [](void*, void*, size_t, std::string*) -> long { return 0; };
        source.close = [](void*) {};
        port = queues_open_source(source);
    }
    ~SilentLivePort() { queues_close(port); }
    SilentLivePort(const SilentLivePort&) = delete;
    SilentLivePort& operator=(const SilentLivePort&) = delete;
};
