#include "receiver/log_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>

#include "platform/host.h"
#include "platform/keys.h"
#include "platform/ui.h"
#include "receiver/sentence_table.h"
#include "shell/app_context.h"
#include "shell/main_menu.h"
#include "shell/title_bar.h"
#include "shell/views.h"

namespace {
// The open stream's file and the named file are the same file: recording
// must never empty the file being played, nor play the file being written.
bool same_file(FILE* open, const std::string& name)
{
    struct stat a, b;
    if (!open || fstat(fileno(open), &a) != 0 || stat(name.c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void refused(const char* why, const std::string& file)
{
    std::string text = std::string(why) + "|" + file;
    msg_box("Error", text.c_str(), "Ok");
}
}  // namespace

void recording_toggle(AppContext* ctx)
{
    if (ctx->recordFile) {
        fclose(ctx->recordFile);
        ctx->recordFile = nullptr;
    } else if (same_file(ctx->playbackFile, ctx->settings.logFile)) {
        refused("Can't record to the log file while it is played back", ctx->settings.logFile);
    } else {
        ctx->recordFile = fopen(ctx->settings.logFile.c_str(), "w");
        if (ctx->recordFile) {
            // The first sentence of each kind is written at once.
            for (size_t i = 0; i < SentenceTableRows; ++i) SentenceTable[i].lastLogged = 0;
        } else {
            std::string text = "Can't create log file|" + ctx->settings.logFile + ": " + strerror(errno);
            msg_box("Error", text.c_str(), "Ok");
        }
    }
    menu_recording_label_set(ctx->recordFile ? "Disable Log &Recording" : "Enable Log &Recording");
    fkey_bar_update(ctx);
    title_bar_update(ctx, 1);
}

void playback_toggle(AppContext* ctx)
{
    if (ctx->playbackFile) {
        fclose(ctx->playbackFile);
        ctx->playbackFile = nullptr;
    } else {
        if (same_file(ctx->recordFile, ctx->settings.logFile)) {
            refused("Can't play back the log file while it is recorded", ctx->settings.logFile);
            return;
        }
        ctx->playbackFile = fopen(ctx->settings.logFile.c_str(), "r");
        if (!ctx->playbackFile) {
            msg_box("Error", "Can't open log file", "Ok");
            return;
        }
    }
    if (ctx->playbackFile) ctx->playbackLastTime = 0;
    menu_playback_label_set(ctx->playbackFile ? "Disable Log &Playback" : "Enable Log &Playback");
    title_bar_update(ctx, 1);
}

void log_record_sentence(AppContext* ctx, SentenceEntry* entry)
{
    time_t now = time(nullptr);
    if (entry->lastLogged != 0 && now - entry->lastLogged < ctx->settings.logInterval) return;
    entry->lastLogged = static_cast<int32_t>(now);
    if (fprintf(ctx->recordFile, "%s\n", ctx->lineBuffer) >= 0 && fflush(ctx->recordFile) == 0) return;
    // A full disk: recording stops, and says so, rather than run on empty.
    const std::string text = "Can't write log file|" + ctx->settings.logFile + ": " + strerror(errno);
    recording_toggle(ctx);
    msg_box("Error", text.c_str(), "Ok");
}

void playback_pace(AppContext* ctx, GpsFix* fix)
{
    int32_t played = fix->hour * 3600 + fix->minute * 60 + fix->second;
    int64_t gap = static_cast<int64_t>(played) - ctx->playbackLastTime;
    if (ctx->playbackLastTime != 0 && gap > 0) {
        int64_t scale = ctx->settings.timeScale;
        for (;;) {
            int64_t elapsed = static_cast<uint32_t>(host_ticks() - static_cast<uint32_t>(ctx->playbackLastClock));
            // Ticks to seconds is 14/256; 64 bits keep any gap and scale from overflowing.
            if (scale * elapsed * 14 / 256 >= gap || key_ready()) break;
            int timeout = -1;   // a scale of 0 or less waits for a key
            if (scale > 0) {
                int64_t dueTicks = (gap * 256 + scale * 14 - 1) / (scale * 14);
                int64_t ms = (dueTicks - elapsed) * 10000 / 182 + 1;
                timeout = static_cast<int>(ms > 1000 ? 1000 : ms);
            }
            if (host_wait(-1, timeout) == WaitResult::Signal) host_check_signals();
        }
    }
    ctx->playbackLastTime = played;
    ctx->playbackLastClock = static_cast<int32_t>(host_ticks());
}
