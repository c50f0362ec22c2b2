// What the program composes for the receiver: the answer to the "ASTRAL"
// banner and the $PRWIINIT sentence that gives such a receiver the time,
// the date and (when wanted) the last location. Both are shown by the
// Monitor and sent only to a serial device (never to a network source or
// during playback).
#include "receiver/receiver_init.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "nav/coordinates.h"
#include "platform/host/host.h"
#include "receiver/nmea_checksum.h"
#include "receiver/reception.h"
#include "receiver/source_queues.h"

namespace {

const char AstralQuery[] = "$IIGPQ,ASTRAL*73\r\n";

void send_text(Reception* rx, const char* text)
{
    receiver_note_sent(rx->notes, text);
    SourceQueues* queues = rx->queues;
    if (!queues_live(queues)) return;
    const ReceiverSource& source = queues_source(queues);
    if (source_takes_bytes(source)) queues_write(queues, text, static_cast<int>(strlen(text)));
    else receiver_note(rx->notes, ("Not sent: " + source.name + " is not a serial device").c_str());
}

}  // namespace

int16_t answer_astral_banner(Reception* rx, char*, GpsFix*)
{
    send_text(rx, AstralQuery);
    rx->decoded->astralSeen = 1;
    rx->decoded->skySetComplete = 0;
    return 1;
}

void send_prwiinit(Reception* rx)
{
    const ReceptionOptions& s = rx->options;
    // The host clock knows its own zone: its UTC needs no help from the
    // configured one, which may not be the host's.
    const time_t now = host_time();
    struct tm utc {};
    gmtime_r(&now, &utc);
    const int year = utc.tm_year >= 100 ? utc.tm_year - 100 : utc.tm_year;

    char sentence[200];
    int length;
    if (s.useLastLocation) {
        length = snprintf(sentence, sizeof sentence,
                          "$PRWIINIT,V,,,%.3f,%c,%.3f,%c,100.0,0.0,M,0.0,T,%02d%02d%02d,%02d%02d%02d",
                          minutes_to_nmea(std::fabs(s.lastLatitude)), s.lastLatitude >= 0 ? 'N' : 'S',
                          minutes_to_nmea(std::fabs(s.lastLongitude)), s.lastLongitude >= 0 ? 'W' : 'E',
                          utc.tm_hour, utc.tm_min, utc.tm_sec, utc.tm_mday, utc.tm_mon + 1, year);
    } else {
        length = snprintf(sentence, sizeof sentence,
                          "$PRWIINIT,V,,,,,,,100.0,0.0,M,0.0,T,%02d%02d%02d,%02d%02d%02d", utc.tm_hour, utc.tm_min,
                          utc.tm_sec, utc.tm_mday, utc.tm_mon + 1, year);
    }
    if (length <= 0 || static_cast<size_t>(length) >= sizeof sentence) return;
    const std::string_view body(sentence + 1, static_cast<size_t>(length) - 1);
    const std::string text = nmea_sentence_text(body) + "\r\n";
    send_text(rx, text.c_str());
}

void receiver_note_sent(ReceiverNotes* notes, const char* text)
{
    if (!notes) return;
    strncpy(notes->sent, text, sizeof notes->sent - 1);
    notes->sent[sizeof notes->sent - 1] = '\0';
}

void receiver_note(ReceiverNotes* notes, const char* text)
{
    if (!notes) return;
    strncpy(notes->note, text, sizeof notes->note - 1);
    notes->note[sizeof notes->note - 1] = '\0';
}
