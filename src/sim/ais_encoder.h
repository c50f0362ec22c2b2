// AIS messages made into the sentences a receiver sends: the message's
// fields packed into bits where the decoder reads them, armoured six bits a
// character and split into !AIVDM fragments of at most 60 characters.
#pragma once

#include <string>
#include <vector>

#include "receiver/ais.h"

// The message's bits, as many as its type has (type 21: more when the name
// runs past 20 characters).
std::vector<bool> ais_message_bits(const AisMessage& m);

// The bits as sentences: one when they fit, else fragments numbered under
// `sequence` (0-9). `talker` is the two letters after '!' ("AI", "AB", ...).
std::vector<std::string> ais_sentences(const std::vector<bool>& bits, const char* talker, bool own, char channel,
                                       int sequence);
