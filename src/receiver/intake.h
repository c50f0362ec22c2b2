// The sentence intake: receiver bytes (or played-back log lines) become
// sentences, each checked, decoded, filtered and recorded. What it decoded
// is returned for the shell to show and act on.
#pragma once

#include <string>

#include "receiver/ais.h"

struct Reception;

// What one step did, in the order the shell must act on it.
struct IntakeResult {
    bool sourceEnded = false;       // the played-back log is over, or was switched off: tracking stops
    bool playbackEnded = false;     // ... at its end: the playback is to be switched off first
    bool recordingEnded = false;    // writing the recording failed: it was closed
    std::string recordingError;     // why, for the message
    bool lineHandled = false;       // a line passed the checksum test: the fix, the sky and the line are to be shown
    bool newFix = false;            // ... and it brought new data into the fix
    bool sentenceKnown = false;     // ... and it was a sentence of the table: the source speaks to us
    bool aisDecoded = false;        // an AIS line completed a message, in `ais`
    AisMessage ais;
};

// One non-blocking step: handles at most one complete line.
IntakeResult intake_step(Reception* rx);

// The characters that complete a line: a line feed, or the '<' that ends TAIP messages.
constexpr const char* INTAKE_TERMINATORS = "\n<";
