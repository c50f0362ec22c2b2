#include "receiver/intake.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/host.h"
#include "platform/ui/ui.h"
#include "receiver/computed_variation.h"
#include "receiver/log_file.h"
#include "receiver/reception.h"
#include "receiver/sentence_table.h"
#include "receiver/source_queues.h"

namespace {
// Gathers receiver bytes; true when the line in the buffer is complete. A
// played-back log holds one sentence a line as it was recorded, so only its
// line feeds end lines (a recorded TAIP line keeps its '<').
// An AIS line ('!') ends at its line feed only: its payload's '<' is data.
bool is_ais_line(const ReceiverLine* line)
{
    for (const char* p = line->buffer; p < line->write; ++p)
        if (*p != ' ') return *p == '!';
    return false;
}

bool gather_line(Reception* rx)
{
    ReceiverLine* line = rx->line;
    SourceQueues* port = rx->queues;
    int16_t n;
    for (;;) {
        const char* terminators = queues_live(port) && !is_ais_line(line) ? INTAKE_TERMINATORS : "\n";
        int room = static_cast<int>(line->end - line->write) - 1;
        n = queues_read_line(port, line->write, room, terminators);
        line->write += std::abs(n);
        // Read up to a '<' before the line was known to be AIS: it goes on.
        if (n < 0 && line->write[-1] == '<' && is_ais_line(line)) continue;
        break;
    }
    if (n >= 0) {
        // A line that fills the buffer without a terminator is garbage: drop
        // it and take up reading again after the next terminator.
        if (line->write >= line->end - 1) {
            line->write = line->buffer;
            line->overflow = true;
        }
        // The last line of a log may lack its line feed.
        return !queues_live(port) && queues_received_count(port) == 0 && queues_source_gone(port, nullptr) &&
               line->write > line->buffer;
    }
    if (line->overflow) {
        line->overflow = false;
        line->write = line->buffer;
        return false;
    }
    return true;
}

// Line by line, so the log is whole up to the last line at any moment. A
// write that fails (a full disk) ends the log with one message; the
// program goes on without it.
void write_raw_log(LogFiles* logs, const char* sentence)
{
    if (fprintf(logs->raw, "%s\n", sentence) >= 0 && fflush(logs->raw) == 0) return;
    const std::string text = "Can't write output log|" + logs->rawName + ": " + strerror(errno);
    fclose(logs->raw);
    logs->raw = nullptr;
    msg_box("Error", text.c_str(), "Ok");
}

// A played-back log is over once all it gave has been taken.
bool playback_ended(const Reception* rx)
{
    SourceQueues* port = rx->queues;
    return !queues_live(port) && queues_source_gone(port, nullptr) && queues_received_count(port) == 0 &&
           rx->line->write == rx->line->buffer;
}
}  // namespace

IntakeResult intake_step(Reception* rx)
{
    IntakeResult result;
    SourceQueues* port = rx->queues;
    ReceiverLine* line = rx->line;
    // A live source that has gone is the tracking's to reopen.
    if (!port) return result;
    // Playback switched off from the menu while it fed tracking: there is
    // no input left, so tracking stops as at the end of the file.
    if (!queues_live(port) && !rx->logs->playback) {
        result.sourceEnded = true;
        return result;
    }
    if (!gather_line(rx)) {
        if (playback_ended(rx)) result.playbackEnded = result.sourceEnded = true;
        return result;
    }

    *line->write = '\0';
    while (line->write > line->buffer && (line->write[-1] == '\n' || line->write[-1] == '\r')) *--line->write = '\0';
    char* sentence = line->buffer;
    while (*sentence == ' ') ++sentence;

    if (rx->logs->raw) write_raw_log(rx->logs, sentence);
    // Some receivers start every sentence with "$$": it reads as one "$",
    // the checksum of what follows it.
    if (sentence[0] == '$' && sentence[1] == '$') ++sentence;

    line->handled++;
    if (sentence[0] == '!') {
        // AIS: checked, joined and decoded by its own layer.
        if (rx->ais && ais_is_sentence(sentence, static_cast<size_t>(line->write - sentence))) {
            const uint32_t badBefore = rx->ais->counts.badLines;
            result.aisDecoded = ais_take_line(rx->ais, sentence, static_cast<size_t>(line->write - sentence),
                                              static_cast<uint32_t>(host_monotonic_ms()), &result.ais);
            result.lineHandled = result.sentenceKnown = rx->ais->counts.badLines == badBefore;
        }
        line->write = line->buffer;
        return result;
    }
    if (sentence_checksum_ok(rx, sentence, static_cast<size_t>(line->write - sentence))) {
        GpsFix* fix = rx->fix;
        fix->newData = 0;
        if (const SentenceEntry* entry = sentence_lookup(sentence)) {
            result.sentenceKnown = true;
            const bool accepted = entry->decoder(rx, sentence, fix) != 0;
            if (accepted && position_jump_filter(fix, entry->position && fix->newData)) {
                if (entry->position && fix->newData) fix->hasPosition = true;
                if (fix->newData) computed_variation_step(rx, entry->position);
                if (entry->logFlag && fix->newData && rx->logs->record)
                    result.recordingEnded = !log_record_sentence(rx, entry, &result.recordingError);
            }
        }
        result.lineHandled = true;
        result.newFix = fix->newData != 0;
    }
    line->write = line->buffer;
    return result;
}
