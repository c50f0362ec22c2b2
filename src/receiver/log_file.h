// Recording position sentences to the log file, and playing such a log back
// in place of the receiver at the recorded pace.
#pragma once

struct AppContext;
struct GpsFix;
struct SentenceEntry;

void recording_toggle(AppContext* ctx);
void playback_toggle(AppContext* ctx);
// Writes an accepted position sentence (the intake's line) when its row's
// interval has passed.
void log_record_sentence(AppContext* ctx, SentenceEntry* entry);
// Waits, during playback, until the fix just decoded is due; a key ends the wait.
void playback_pace(AppContext* ctx, GpsFix* fix);
