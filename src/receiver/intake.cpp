#include "receiver/intake.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ui.h"
#include "receiver/log_file.h"
#include "receiver/sentence_table.h"
#include "receiver/serial_port.h"
#include "shell/app_context.h"
#include "shell/readouts.h"
#include "shell/tracking.h"

namespace {
// Gathers receiver bytes; true when the line in the buffer is complete. A
// played-back log holds one sentence a line as it was recorded, so only its
// line feeds end lines (a recorded TAIP line keeps its '<').
bool gather_line(AppContext* ctx)
{
    SerialPort* port = ctx->receiver.port;
    const char* terminators = serial_is_live(port) ? INTAKE_TERMINATORS : "\n";
    int room = static_cast<int>(ctx->line.end - ctx->line.write) - 1;
    int16_t n = serial_read_line(port, ctx->line.write, room, terminators);
    ctx->line.write += std::abs(n);
    if (n >= 0) {
        // A line that fills the buffer without a terminator is garbage: drop
        // it and take up reading again after the next terminator.
        if (ctx->line.write >= ctx->line.end - 1) {
            ctx->line.write = ctx->line.buffer;
            ctx->line.overflow = true;
        }
        // The last line of a log may lack its line feed.
        return !serial_is_live(port) && serial_received_count(port) == 0 && serial_source_gone(port, nullptr) &&
               ctx->line.write > ctx->line.buffer;
    }
    if (ctx->line.overflow) {
        ctx->line.overflow = false;
        ctx->line.write = ctx->line.buffer;
        return false;
    }
    return true;
}

// Line by line, so the log is whole up to the last line at any moment. A
// write that fails (a full disk) ends the log with one message; the
// program goes on without it.
void write_raw_log(AppContext* ctx, const char* sentence)
{
    if (fprintf(ctx->logs.raw, "%s\n", sentence) >= 0 && fflush(ctx->logs.raw) == 0) return;
    const std::string text = "Can't write output log|" + ctx->logs.rawName + ": " + strerror(errno);
    fclose(ctx->logs.raw);
    ctx->logs.raw = nullptr;
    msg_box("Error", text.c_str(), "Ok");
}

// A played-back log is over once all it gave has been taken.
bool playback_ended(AppContext* ctx)
{
    SerialPort* port = ctx->receiver.port;
    return !serial_is_live(port) && serial_source_gone(port, nullptr) && serial_received_count(port) == 0 &&
           ctx->line.write == ctx->line.buffer;
}
}  // namespace

void intake_step(AppContext* ctx)
{
    SerialPort* port = ctx->receiver.port;
    // A live source that has gone is the tracking's to reopen.
    if (!port) return;
    // Playback switched off from the menu while it fed tracking: there is
    // no input left, so tracking stops as at the end of the file.
    if (!serial_is_live(port) && !ctx->logs.playback) {
        tracking_toggle(ctx);
        return;
    }
    if (!gather_line(ctx)) {
        if (playback_ended(ctx)) {
            playback_toggle(ctx);
            tracking_toggle(ctx);
        }
        return;
    }

    *ctx->line.write = '\0';
    while (ctx->line.write > ctx->line.buffer && (ctx->line.write[-1] == '\n' || ctx->line.write[-1] == '\r'))
        *--ctx->line.write = '\0';
    char* sentence = ctx->line.buffer;
    while (*sentence == ' ') ++sentence;

    if (ctx->logs.raw) write_raw_log(ctx, sentence);

    ctx->line.handled++;
    if (sentence_checksum_ok(ctx, sentence, static_cast<size_t>(ctx->line.write - sentence))) {
        GpsFix* fix = &ctx->fix;
        fix->newData = 0;
        if (SentenceEntry* entry = sentence_lookup(sentence)) {
            if (entry->decoder(ctx, sentence, fix) && position_jump_filter(fix, entry->position && fix->newData) &&
                entry->logFlag && fix->newData && ctx->logs.record)
                log_record_sentence(ctx, entry);
        }
        display_update(ctx);
    }
    ctx->line.write = ctx->line.buffer;
}
