// The voyage simulator's run: one moment after another along the route, the
// receiver's sentences for each, written to standard output, to a file in
// the form of ROVAN's recording log, or to a pseudo-terminal that ROVAN can
// open as its receiver.
#pragma once

#include <string>

#include "sim/ais_traffic.h"
#include "sim/receiver_sentences.h"

enum class SimOutput { Standard, Log, PseudoTerminal };
enum class VariationSource { Model, Fixed, None };

struct SimOptions {
    std::string route;
    double speedKnots = 0;
    double startUtc = 0;          // seconds since 1970
    bool startGiven = false;      // else: the host's clock now
    int rate = 1;                 // fixes a second, 1..10
    ReceiverKind kind = ReceiverKind::Gps12;
    int gpsSatellites = 31;       // 24..31
    VariationSource variation = VariationSource::Model;   // the World Magnetic Model
    double fixedVariation = 0;    // degrees, west positive
    SimOutput output = SimOutput::Standard;
    std::string logFile;
    double timeScale = 0;         // > 0: paced at that many times real time; 0: at once
    bool repeat = false;          // start the route again at its end, for ever
    int aisVessels = 0;           // other vessels sending AIS in the same stream
};

// Every sentence of the moment `index` (counted from the start at the
// options' rate), in the order a receiver sends them, then the traffic's
// AIS once a second; `sky` is filled.
std::vector<std::string> voyage_moment(const SimOptions& options, const Voyage& voyage, long index,
                                       ReceiverSky* sky, bool* arrived, const AisTraffic* traffic = nullptr);

// The traffic of the options around the voyage's start (none without --ais).
AisTraffic voyage_traffic(const SimOptions& options, const Voyage& voyage);

// Runs the voyage; the exit status (0, or 1 with the reason on standard error).
int voyage_run(const SimOptions& options);
