// The sentences the simulated receiver sends for one moment of the voyage:
// RMC, GGA and VTG for the fix, GSA and a GSV set for the sky. Two kinds of
// receiver: an old 12-channel GPS one ($GP talkers, NMEA 2.3, magnetic
// variation in RMC) and a modern multi-constellation one ($GN talkers,
// GSV per constellation with NMEA 4.10 signal IDs, GSA with the 4.11 system
// ID). Each sentence is returned as "$BODY*HH", without a line end.
#pragma once

#include <string>
#include <vector>

#include "sim/receiver_sky.h"
#include "sim/voyage.h"

enum class ReceiverKind { Gps12, Gnss };

struct ReceiverMoment {
    ReceiverKind kind = ReceiverKind::Gps12;
    double utcSeconds = 0;        // since 1970
    VoyagePoint point;
    const ReceiverSky* sky = nullptr;
    bool hasVariation = true;
    double variation = 0;         // degrees, west positive (magnetic = true + variation)
};

std::string rmc_sentence(const ReceiverMoment& m);
std::string gga_sentence(const ReceiverMoment& m);
std::string vtg_sentence(const ReceiverMoment& m);
// One GSA (old receiver) or one per constellation (modern receiver).
std::vector<std::string> gsa_sentences(const ReceiverMoment& m);
// The GSV messages of every constellation, four satellites to a message.
std::vector<std::string> gsv_sentences(const ReceiverMoment& m);

// The 4.10 signal ID of the one signal tracked per constellation (L1 C/A,
// G1, E1 and B1I).
int gsv_signal_id(SkySystem system);
// The 4.11 system ID of a constellation.
int gsa_system_id(SkySystem system);
