// What the program itself says to the receiver: the answer to the
// "ASTRAL" banner and the $PRWIINIT initialisation sentence.
#pragma once

#include <cstdint>

struct Reception;
struct GpsFix;

// Decoder of the banner line: answers with the query and marks the receiver
// as one that must be initialised. Always accepts.
int16_t answer_astral_banner(Reception* rx, char* sentence, GpsFix* fix);

// Sends $PRWIINIT with the UTC time and date and, with use-last-location
// on, the last location. Shown by the Monitor; sent only to a serial device
// (the Monitor says so for any other source).
void send_prwiinit(Reception* rx);
