#include "shell/receiver_finder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>

#include "receiver/intake.h"
#include "receiver/sentence_table.h"
#include "receiver/source_queues.h"

const int FINDER_SPEEDS[7] = {4800, 9600, 19200, 38400, 57600, 115200, 230400};

namespace {

constexpr uint32_t TICKS_PER_SECOND_TIMES_10 = 182;
constexpr uint32_t seconds_in_ticks(uint32_t seconds) { return seconds * TICKS_PER_SECOND_TIMES_10 / 10; }
// A receiver sends at least once a second, so a speed that gives no
// sentence in this time is the wrong one.
constexpr uint32_t SPEED_TICKS = seconds_in_ticks(3);
// A gpsd is reached in the background and may be slow to answer.
constexpr uint32_t GPSD_TICKS = seconds_in_ticks(5);
// Where the watch cannot tell (no udev daemon, no inotify), the devices are
// looked at again this often.
constexpr uint32_t RESCAN_TICKS = seconds_in_ticks(2);
// Two sentences that read, so that a chance match in noise is not taken.
constexpr int SENTENCES_NEEDED = 2;
// Longer than any sentence: what has no line end by then is noise.
constexpr size_t PARTIAL_MAX = 512;

struct Probe {
    std::string device;
    std::string identity;           // the device behind its name, to list each device once
    bool serial = true;
    SerialLine line;
    std::vector<int> speeds;        // still to try, after the current one
    SourceQueues* queues = nullptr;
    uint32_t since = 0;             // when listening at the current speed began
    bool heard = false;             // a byte came at the current speed
    int recognised = 0;
    std::string partial;            // the line coming in
    enum State { Listening, Found, Nothing } state = Listening;
};

std::string identity_of(const std::string& device)
{
    char resolved[PATH_MAX];
    return realpath(device.c_str(), resolved) ? std::string(resolved) : device;
}

// The speeds from `first` on: first itself, then the list's others in order.
std::vector<int> speeds_from(int first, bool includeFirst)
{
    std::vector<int> speeds;
    if (includeFirst) speeds.push_back(first);
    for (int baud : FINDER_SPEEDS)
        if (baud != first) speeds.push_back(baud);
    return speeds;
}

// Opens the probe at its next speed; false (and Nothing) when none is left or
// the device will not open.
bool listen_next(Probe* probe, uint32_t now)
{
    if (probe->queues) queues_close(probe->queues);
    probe->queues = nullptr;
    if (probe->speeds.empty()) {
        probe->state = Probe::Nothing;
        return false;
    }
    probe->line.baud = probe->speeds.front();
    probe->speeds.erase(probe->speeds.begin());
    std::string reason;
    probe->queues = queues_open(probe->device.c_str(), probe->line, &reason);
    probe->since = now;
    probe->heard = false;
    probe->recognised = 0;
    probe->partial.clear();
    if (!probe->queues) probe->state = Probe::Nothing;
    return probe->queues != nullptr;
}

// Takes what the device sent and counts the sentences that read.
void listen(Probe* probe)
{
    char bytes[256];
    for (;;) {
        const int16_t n = queues_read_line(probe->queues, bytes, static_cast<int>(sizeof bytes), INTAKE_TERMINATORS);
        if (n == 0) return;
        probe->heard = true;
        probe->partial.append(bytes, static_cast<size_t>(std::abs(n)));
        if (n < 0) {
            if (sentence_recognised(probe->partial.data(), probe->partial.size())) probe->recognised++;
            probe->partial.clear();
        } else if (probe->partial.size() > PARTIAL_MAX) {
            probe->partial.clear();
        }
    }
}

void step_probe(Probe* probe, uint32_t now)
{
    if (probe->state != Probe::Listening) return;
    listen(probe);
    if (probe->recognised >= SENTENCES_NEEDED) {
        probe->state = Probe::Found;
        return;
    }
    if (queues_source_gone(probe->queues, nullptr)) {
        queues_close(probe->queues);
        probe->queues = nullptr;
        probe->state = Probe::Nothing;
        return;
    }
    if (now - probe->since < (probe->serial ? SPEED_TICKS : GPSD_TICKS)) return;
    // A device that gave not a byte sends nothing at any speed: a receiver
    // heard at the wrong speed still gives noise.
    if (!probe->heard) probe->speeds.clear();
    listen_next(probe, now);
}

}  // namespace

struct ReceiverFinder {
    FinderPlaces places;
    std::string chosen;             // the port's device, left alone unless hunted
    std::string chosenIdentity;
    SerialLine line;
    PortWatch* watch = nullptr;
    std::vector<Probe> probes;
    uint32_t lookedTicks = 0;
    bool told = false;              // Choose or Waiting was given for the probes as they are
};

namespace {

// The devices present that no probe has yet: each gets its pass. A device
// that has gone loses its probe, so that plugged in again it is tried again.
void look_for_devices(ReceiverFinder* finder, uint32_t now)
{
    finder->lookedTicks = now;
    const std::vector<std::string> present = serial_ports_present(finder->places.deviceRoot);
    std::vector<std::string> identities;
    for (const std::string& device : present) identities.push_back(identity_of(device));
    std::erase_if(finder->probes, [&](const Probe& probe) {
        const bool gone = probe.serial && probe.state == Probe::Nothing &&
                          std::find(identities.begin(), identities.end(), probe.identity) == identities.end();
        return gone && probe.device != finder->chosen;
    });
    for (size_t i = 0; i < present.size(); ++i) {
        if (identities[i] == finder->chosenIdentity) continue;
        const bool known = std::any_of(finder->probes.begin(), finder->probes.end(),
                                       [&](const Probe& probe) { return probe.identity == identities[i]; });
        if (known) continue;
        Probe probe;
        probe.device = present[i];
        probe.identity = identities[i];
        probe.line = finder->line;
        probe.speeds = speeds_from(finder->line.baud, true);
        listen_next(&probe, now);
        finder->probes.push_back(std::move(probe));
        finder->told = false;
    }
}

FinderOutcome use_probe(Probe* probe)
{
    FinderOutcome outcome;
    outcome.kind = FinderOutcome::Use;
    outcome.device = probe->device;
    outcome.baud = probe->serial ? probe->line.baud : 0;
    outcome.queues = probe->queues;
    probe->queues = nullptr;
    probe->state = Probe::Nothing;
    return outcome;
}

}  // namespace

ReceiverFinder* finder_begin(const FinderPlaces& places, const std::string& chosen, SourceQueues* hunted,
                             const SerialLine& line, uint32_t now)
{
    auto* finder = new ReceiverFinder;
    finder->places = places;
    finder->chosen = chosen;
    finder->chosenIdentity = chosen.empty() ? "" : identity_of(chosen);
    finder->line = line;
    finder->watch = port_watch_open(places.deviceRoot);
    if (hunted) {
        // It was heard at the line's own speed already.
        queues_close(hunted);
        Probe probe;
        probe.device = chosen;
        probe.identity = finder->chosenIdentity;
        probe.line = line;
        probe.speeds = speeds_from(line.baud, false);
        listen_next(&probe, now);
        finder->probes.push_back(std::move(probe));
    }
    look_for_devices(finder, now);
    Probe gpsd;
    gpsd.device = gpsd.identity = places.gpsd;
    gpsd.serial = false;
    gpsd.speeds = {0};
    if (listen_next(&gpsd, now)) finder->probes.push_back(std::move(gpsd));
    return finder;
}

FinderOutcome finder_step(ReceiverFinder* finder, uint32_t now)
{
    const bool changed = port_watch_changed(finder->watch);
    if (changed || now - finder->lookedTicks >= RESCAN_TICKS) look_for_devices(finder, now);
    bool listening = false;
    for (Probe& probe : finder->probes) {
        step_probe(&probe, now);
        listening = listening || probe.state == Probe::Listening;
        // The port's own device, once it reads, is the one: no need to hear the others out.
        if (probe.state == Probe::Found && !finder->chosen.empty() && probe.device == finder->chosen)
            return use_probe(&probe);
    }
    if (listening) return {};
    std::vector<Probe*> found;
    for (Probe& probe : finder->probes)
        if (probe.state == Probe::Found) found.push_back(&probe);
    if (found.size() == 1) return use_probe(found[0]);
    if (finder->told) return {};
    finder->told = true;
    FinderOutcome outcome;
    outcome.kind = found.empty() ? FinderOutcome::Waiting : FinderOutcome::Choose;
    for (const Probe* probe : found) outcome.found.push_back({probe->device, probe->serial ? probe->line.baud : 0});
    return outcome;
}

FinderOutcome finder_take(ReceiverFinder* finder, size_t index)
{
    size_t at = 0;
    for (Probe& probe : finder->probes)
        if (probe.state == Probe::Found && at++ == index) return use_probe(&probe);
    return {};
}

int finder_wait_fd(const ReceiverFinder* finder)
{
    for (const Probe& probe : finder->probes)
        if (probe.state == Probe::Listening) return -1;
    return port_watch_fd(finder->watch);
}

void finder_end(ReceiverFinder* finder)
{
    if (!finder) return;
    for (Probe& probe : finder->probes)
        if (probe.queues) queues_close(probe.queues);
    port_watch_close(finder->watch);
    delete finder;
}
