// Reading GSV and GSA sentences (checksum already cut off) into frames. The
// decoders of the sentence table, decode_gpgsv and decode_gpgsa
// (nmea_decoders.h), merge the frames into the sky.
#pragma once

#include "receiver/sky_model.h"

// False when the sentence is not a GSV or its header does not read. A group
// without a valid satellite number ends the frame with badGroup set.
bool gsv_parse(const char* sentence, GsvFrame* frame);
// False when the sentence is not a GSA, its mode or fix dimension is not
// valid, a satellite number is out of 0..999 or the three DOPs do not read.
bool gsa_parse(const char* sentence, GsaFrame* frame);
