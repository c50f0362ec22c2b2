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
// Gathers receiver bytes; true when the line in the buffer is complete.
bool gather_from_port(AppContext* ctx)
{
    int room = static_cast<int>(ctx->lineEnd - ctx->lineWrite) - 1;
    int16_t n = serial_read_line(ctx->port, ctx->lineWrite, room, INTAKE_TERMINATORS);
    ctx->lineWrite += std::abs(n);
    if (n >= 0) {
        // A line that fills the buffer without a terminator is garbage: drop
        // it and take up reading again after the next terminator.
        if (ctx->lineWrite >= ctx->lineEnd - 1) {
            ctx->lineWrite = ctx->lineBuffer;
            ctx->intakeOverflow = true;
        }
        return false;
    }
    if (ctx->intakeOverflow) {
        ctx->intakeOverflow = false;
        ctx->lineWrite = ctx->lineBuffer;
        return false;
    }
    return true;
}

// Line by line, so the log is whole up to the last line at any moment. A
// write that fails (a full disk) ends the log with one message; the
// program goes on without it.
void write_raw_log(AppContext* ctx, const char* sentence)
{
    if (fprintf(ctx->rawLog, "%s\n", sentence) >= 0 && fflush(ctx->rawLog) == 0) return;
    const std::string text = "Can't write output log|" + ctx->rawLogName + ": " + strerror(errno);
    fclose(ctx->rawLog);
    ctx->rawLog = nullptr;
    msg_box("Error", text.c_str(), "Ok");
}

bool gather_from_playback(AppContext* ctx)
{
    // Playback switched off from the menu while it fed tracking: there is
    // no input left, so tracking stops as at the end of the file.
    if (!ctx->playbackFile) {
        tracking_toggle(ctx);
        return false;
    }
    if (!fgets(ctx->lineBuffer, 256, ctx->playbackFile)) {
        playback_toggle(ctx);
        tracking_toggle(ctx);
        return false;
    }
    ctx->lineWrite = ctx->lineBuffer + strlen(ctx->lineBuffer);
    return true;
}
}  // namespace

void intake_step(AppContext* ctx)
{
    bool complete = ctx->port ? gather_from_port(ctx) : gather_from_playback(ctx);
    if (!complete) return;

    *ctx->lineWrite = '\0';
    while (ctx->lineWrite > ctx->lineBuffer && (ctx->lineWrite[-1] == '\n' || ctx->lineWrite[-1] == '\r'))
        *--ctx->lineWrite = '\0';
    char* sentence = ctx->lineBuffer;
    while (*sentence == ' ') ++sentence;

    if (ctx->rawLog) write_raw_log(ctx, sentence);

    if (sentence_checksum_ok(ctx, sentence)) {
        GpsFix* fix = &ctx->fix;
        fix->newData = 0;
        if (SentenceEntry* entry = sentence_lookup(sentence)) {
            if (entry->decoder(ctx, sentence, fix) && position_jump_filter(fix, entry->position && fix->newData) &&
                entry->logFlag && fix->newData && ctx->recordFile)
                log_record_sentence(ctx, entry);
        }
        display_update(ctx);
    }
    ctx->lineWrite = ctx->lineBuffer;
}
