// Looking for the receiver: the serial devices present (stable names first)
// and a gpsd, each opened and listened to, a serial device at each speed of
// the list in turn, until sentences with good checksums come. One pass
// through the speeds per device and look; the look keeps watching for a
// receiver plugged in while it has found none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/io/serial_device.h"
#include "platform/io/serial_ports.h"

struct SourceQueues;
struct ReceiverFinder;

// The speeds tried, in this order, from the line's own speed on.
extern const int FINDER_SPEEDS[7];

// A receiver that sends: its device value and the speed it answered at (0
// for a gpsd).
struct FoundReceiver {
    std::string device;
    int baud = 0;
};

// What the look has come to.
struct FinderOutcome {
    enum Kind {
        Looking,   // still listening
        Use,       // one receiver sends: device (at baud, serial only) over queues, now the caller's
        Choose,    // several send: the caller shows `found` and calls finder_take with the one chosen
        Waiting,   // none sends: the look watches for one plugged in
    } kind = Looking;
    std::string device;
    int baud = 0;                     // the speed it answered at; 0 for a gpsd
    SourceQueues* queues = nullptr;
    std::vector<FoundReceiver> found;   // Choose: the receivers, in trying order
};

// Begins a look from the ticks `now`. `chosen` is the port's device; when
// `hunted` is open over it (it sent, but nothing that reads), the look takes
// it and steps it through the speeds after the line's; otherwise (it is
// missing, or silent and still tracked) the look leaves it alone.
ReceiverFinder* finder_begin(const FinderPlaces& places, const std::string& chosen, SourceQueues* hunted,
                             const SerialLine& line, uint32_t now);
// One pass, never blocking: listens to each device and decides. Use ends
// the look's listening (the caller still ends the record); Choose and
// Waiting are given once each time the look comes to them.
FinderOutcome finder_step(ReceiverFinder* finder, uint32_t now);
// The receiver chosen from Choose's list (its index), as Use.
FinderOutcome finder_take(ReceiverFinder* finder, size_t index);
// What the main loop may wait on: the watch for devices while no device is
// being listened to, else -1.
int finder_wait_fd(const ReceiverFinder* finder);
// Closes every device still listened to.
void finder_end(ReceiverFinder* finder);
