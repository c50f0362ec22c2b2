// What the receiver's parts work on: the line being assembled, the log
// files, what the decoders report beside the fix and the sky, the notes for
// the Monitor, and the one record that hands all of them (with the few
// settings the decoders read) to the intake, the decoders and the logs.
// The pieces are kept by whoever runs the receiver (the application
// record); the receiver writes them and reads nothing else of the program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "receiver/ais.h"
#include "receiver/gps_fix.h"
#include "receiver/sentence_table.h"
#include "receiver/sky_model.h"

struct SourceQueues;

// The receiver line being assembled by the intake.
struct ReceiverLine {
    char buffer[256] = {};
    char* write = nullptr;
    char* end = nullptr;
    bool overflow = false;               // the line overflowed: skip to its terminator
    long handled = 0;                    // complete lines handed to the checksum test
};

// The recording, playback and raw output log files, opened by the shell and
// written and read by the intake and the log files.
struct LogFiles {
    FILE* record = nullptr;
    FILE* playback = nullptr;
    int32_t playbackLastTime = 0;
    int64_t playbackLastClock = 0;       // monotonic nanoseconds when that fix was played
    FILE* raw = nullptr;                 // raw output log named on the command line
    std::string rawName;                 // its name as given, for messages
    // Calendar seconds of each sentence table row's last recording (0 =
    // never), so that each kind is written at most once a log interval.
    int32_t lastLogged[SENTENCE_TABLE_ROWS_MAX] = {};
};

// What the decoders report beside the fix and the sky.
struct DecoderReports {
    int16_t skySetComplete = 0;
    int16_t astralSeen = 0;
    int16_t rmcDated = 0;            // an RMC gave the date: a ZDA's is not needed
    int16_t satellitesChanged = 0;
    ChannelQuality channelQuality;
    // A sentence of this source carried a variation of its own: the model
    // is then never asked. The latest true course as sent (not truncated),
    // for the magnetic course made again from the model's variation.
    int16_t variationSent = 0;
    bool courseSent = false;
    float course = 0;
};

// The model's variation for a source that sends none, kept where it was last
// evaluated: it is evaluated again after a move of about a kilometre or on
// another day, not for every sentence.
struct ComputedVariation {
    bool positioned = false;             // a position has come from this source
    bool evaluated = false;
    float latitude = 0, longitude = 0;   // where (minutes of arc, north and west positive)
    double year = 0;                     // and when (decimal year)
    bool known = false;                  // the model holds there and then
    float variation = 0;                 // degrees, west positive
};

// What the program said to the receiver and about it, for the Monitor: the
// last sentence sent and the last note (what was not sent, and why). Each
// slot keeps only the latest text until the Monitor shows and empties it, so
// the mailbox never grows whatever the receiver's traffic.
struct ReceiverNotes {
    char sent[100] = {};
    char note[100] = {};
};

// Keeps a copy of a sentence sent to the receiver, cut to the slot.
void receiver_note_sent(ReceiverNotes* notes, const char* text);
// Keeps a line of the program's own about the receiver, cut to the slot.
void receiver_note(ReceiverNotes* notes, const char* text);

// The settings the decoders and the recording read, as the shell has them
// when it hands the record over.
struct ReceptionOptions {
    float speedFactor = 1;               // knots into the chosen speed unit
    bool requireChecksums = false;       // a live NMEA line without a checksum is refused
    bool useLastLocation = false;        // $PRWIINIT carries the last location
    float lastLatitude = 0, lastLongitude = 0;
    int16_t logInterval = 0;             // seconds between recordings of one kind of sentence
};

// The receiver's record: what the intake, the decoders and the logs write
// (the pieces, each owned by the caller) and the source they read.
struct Reception {
    SourceQueues* queues = nullptr;      // the open source's queues; null while none is open
    ReceiverLine* line = nullptr;
    LogFiles* logs = nullptr;
    GpsFix* fix = nullptr;
    SkyModel* sky = nullptr;
    DecoderReports* decoded = nullptr;
    ReceiverNotes* notes = nullptr;
    ComputedVariation* computed = nullptr;   // null: no variation from the model (a log converted to GPX)
    AisDecoder* ais = nullptr;               // null: AIS lines are passed over
    ReceptionOptions options;
};
