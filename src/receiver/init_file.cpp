/*
 * Copies a file into a live source's send queue in chunks of up to 1024 bytes, holding the caller
 * until everything is queued or the queue stalls.
 */
#include "receiver/init_file.h"

#include <cstdio>
#include <string>

#include "platform/files/file_checks.h"
#include "platform/host/host.h"
#include "receiver/reception.h"
#include "receiver/source_queues.h"

namespace {
// Counted from the last accepted byte, not from the start, so a long file on a slow line may take
// far longer in all.
constexpr int GIVE_UP_MS = 5000;
constexpr int RETRY_MS = 10;
}  // namespace

void send_init_file(Reception* rx, const std::string& initFile)
{
    SourceQueues* port = rx->queues;
    if (initFile.empty() || !queues_live(port)) return;
    const ReceiverSource& source = queues_source(port);
    if (!source_takes_bytes(source)) {
        receiver_note(rx->notes, ("Init file not sent: " + source.name + " is not a serial device").c_str());
        return;
    }
    std::string refusal;
    FILE* file = file_open_regular(initFile, "rb", &refusal);
    if (!file) {
        if (!refusal.empty()) receiver_note(rx->notes, ("Init file not sent: " + initFile + ": " + refusal).c_str());
        return;
    }
    char chunk[1024];
    size_t got;
    int64_t lastProgress = host_monotonic_ms();
    bool gaveUp = false;
    while (!gaveUp && (got = fread(chunk, 1, sizeof chunk, file)) > 0) {
        size_t sent = 0;
        while (sent < got) {
            // A write may take only part: if 300 of 1024 bytes go, the next try offers the 724
            // from chunk + 300.
            int16_t took = queues_write(port, chunk + sent, static_cast<int>(got - sent));
            if (took > 0) {
                sent += static_cast<size_t>(took);
                lastProgress = host_monotonic_ms();
                continue;
            }
            if (host_monotonic_ms() - lastProgress >= GIVE_UP_MS) {
                // The break leaves only the inner loop; this flag stops the outer one before it
                // reads again.
                gaveUp = true;
                break;
            }
            host_wait(-1, RETRY_MS);
        }
    }
    fclose(file);
}
