#include "receiver/init_file.h"

#include <cstdio>

#include "platform/host.h"
#include "receiver/serial_port.h"
#include "shell/app_context.h"

namespace {
constexpr int GIVE_UP_MS = 5000;
constexpr int RETRY_MS = 10;
}  // namespace

void send_init_file(AppContext* ctx)
{
    if (ctx->settings.initFile.empty() || !ctx->port) return;
    FILE* file = fopen(ctx->settings.initFile.c_str(), "rb");
    if (!file) return;
    char chunk[1024];
    size_t got;
    int64_t lastProgress = host_monotonic_ms();
    bool gaveUp = false;
    while (!gaveUp && (got = fread(chunk, 1, sizeof chunk, file)) > 0) {
        size_t sent = 0;
        while (sent < got) {
            int16_t took = serial_write(ctx->port, chunk + sent, static_cast<int>(got - sent));
            if (took > 0) {
                sent += static_cast<size_t>(took);
                lastProgress = host_monotonic_ms();
                continue;
            }
            if (host_monotonic_ms() - lastProgress >= GIVE_UP_MS) {
                gaveUp = true;
                break;
            }
            host_wait(-1, RETRY_MS);
        }
    }
    fclose(file);
}
