// The NMEA checksum: the exclusive-or of every character between the '$' and
// the '*'. The intake tests it on every live line; the voyage simulator
// writes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The checksum of a sentence's body (what stands between '$' and '*').
uint8_t nmea_checksum(std::string_view body);

// "$BODY*HH": the sentence as a receiver sends it, without its line end.
std::string nmea_sentence_text(std::string_view body);
