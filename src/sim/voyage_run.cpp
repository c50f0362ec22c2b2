/*
 * Runs a simulated voyage from route file to arrival, sending each moment's sentences to standard
 * output, a log or a pseudo-terminal. voyage_run loads the route, opens the output and lays out
 * the traffic, then counts moments: voyage_moment builds the sentences of one index and
 * write_moment puts them in the form the output needs. voyage_moment keeps nothing between calls,
 * so a moment depends only on its arguments. The first failed write or the arrival ends the loop,
 * after which the output is drained or closed.
 */
#include "sim/voyage_run.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "nav/magnetic_model.h"
#include "platform/host/host.h"
#include "platform/io/pseudo_terminal.h"
#include "receiver/sentence_table.h"

namespace {

// How long the end of a voyage waits for ROVAN to read the last sentences
// off the pseudo-terminal before it closes the line.
constexpr int64_t DRAIN_LIMIT_NS = 5'000'000'000;
// At this step the drain looks at most 250 times.
constexpr int64_t DRAIN_STEP_NS = 20'000'000;

std::vector<ConstellationOrbits> receiver_constellations(const SimOptions& options)
{
    std::vector<ConstellationOrbits> all = {gps_constellation(options.gpsSatellites)};
    if (options.kind == ReceiverKind::Gnss) {
        all.push_back(GLONASS_CONSTELLATION);
        all.push_back(GALILEO_CONSTELLATION);
        all.push_back(BEIDOU_CONSTELLATION);
    }
    return all;
}

// A recording holds the sentences the intake records (their sentence table
// row says so), as it keeps them: the checksum and its '*' cut off.
bool recorded_sentence(const std::string& s)
{
    const SentenceEntry* row = sentence_lookup(s.c_str());
    return row && row->logFlag;
}

// `file` serves standard output and the log and stays null for the pseudo-terminal, which uses
// `pt` instead; voyage_run tests it before flushing.
struct Sink {
    SimOutput kind;
    FILE* file = nullptr;
    PseudoTerminal pt;
};

bool write_moment(Sink* sink, const std::vector<std::string>& sentences)
{
    std::string bytes;
    for (const std::string& s : sentences) {
        if (sink->kind == SimOutput::Log) {
            // "$GPRMC,...*5A" is kept as "$GPRMC,..."; the last '*' is the one before the
            // checksum.
            if (recorded_sentence(s)) bytes += s.substr(0, s.rfind('*')) + "\n";
        } else {
            bytes += s + "\r\n";
        }
    }
    if (sink->kind == SimOutput::PseudoTerminal) {
        pseudo_terminal_discard_input(&sink->pt);
        pseudo_terminal_send(&sink->pt, bytes);
        // True whatever became of the bytes, so a pseudo-terminal nobody reads does not end the
        // voyage.
        return true;
    }
    // A log moment with no recorded sentence writes nothing and still counts as written: 0 == 0.
    return std::fwrite(bytes.data(), 1, bytes.size(), sink->file) == bytes.size();
}

// The decimal year of the day a UTC time (seconds since 1970) falls in.
double utc_decimal_year(double utcSeconds)
{
    // Rounded down, so that half a second before 1970 falls in 1969; a plain cast would give 1970.
    const time_t t = static_cast<time_t>(std::floor(utcSeconds));
    struct tm utc = {};
    gmtime_r(&t, &utc);
    return decimal_year(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
}

}  // namespace

AisTraffic voyage_traffic(const SimOptions& options, const Voyage& voyage)
{
    if (options.aisVessels <= 0) return {};
    const VoyagePoint start = voyage_at(voyage, 0);
    // The voyage's angles are minutes, west positive.
    return ais_traffic_make(options.aisVessels, start.latitude / 60.0, -start.longitude / 60.0, start.course,
                            start.speedKnots);
}

std::vector<std::string> voyage_moment(const SimOptions& options, const Voyage& voyage, long index,
                                       ReceiverSky* sky, bool* arrived, const AisTraffic* traffic)
{
    const double elapsed = static_cast<double>(index) / options.rate;
    // On repeat only the place starts over: with a duration of 3600 s, 3700 s in is 100 s along.
    // The UTC time and the AIS traffic go on with the whole elapsed time.
    const double along = options.repeat ? std::fmod(elapsed, voyage.duration) : elapsed;
    ReceiverMoment m;
    m.kind = options.kind;
    m.utcSeconds = options.startUtc + elapsed;
    m.point = voyage_at(voyage, along);
    *arrived = m.point.arrived;
    // The old receiver follows the 12 highest satellites; 0 sets no limit for the modern one.
    receiver_sky(receiver_constellations(options), options.kind == ReceiverKind::Gps12 ? 12 : 0, m.utcSeconds,
                 m.point.latitude, m.point.longitude, m.point.altitude, sky);
    m.sky = sky;
    m.hasVariation = options.variation != VariationSource::None;
    m.variation = options.fixedVariation;
    // The model's variation at the moment's place and day; outside the
    // model's years the receiver knows none and sends none.
    if (options.variation == VariationSource::Model)
        m.hasVariation = model_variation(m.point.latitude, m.point.longitude, utc_decimal_year(m.utcSeconds),
                                         &m.variation);

    std::vector<std::string> out = {rmc_sentence(m), vtg_sentence(m), gga_sentence(m)};
    // The sky is told once a second, however fast the fixes come.
    if (index % options.rate == 0) {
        for (std::string& s : gsa_sentences(m)) out.push_back(s);
        for (std::string& s : gsv_sentences(m)) out.push_back(s);
        // `index` is a multiple of the rate here, so the division is exact: index 15 at 5 fixes a
        // second is second 3.
        if (traffic)
            for (std::string& s : ais_traffic_second(*traffic, index / options.rate)) out.push_back(s);
    }
    return out;
}

int voyage_run(const SimOptions& given)
{
    SimOptions options = given;
    Voyage voyage;
    std::string error;
    // The route is read before the output is opened, so a bad one leaves an existing log as it
    // was.
    if (!voyage_load(options.route, options.speedKnots, &voyage, &error)) {
        fprintf(stderr, "rovan-sim: %s\n", error.c_str());
        return 1;
    }
    if (!options.startGiven) options.startUtc = static_cast<double>(host_time());

    Sink sink;
    sink.kind = options.output;
    if (options.output == SimOutput::Standard) {
        sink.file = stdout;
    } else if (options.output == SimOutput::Log) {
        sink.file = std::fopen(options.logFile.c_str(), "w");
        if (!sink.file) {
            fprintf(stderr, "rovan-sim: can't create log %s: %s\n", options.logFile.c_str(), std::strerror(errno));
            return 1;
        }
    } else {
        if (!pseudo_terminal_open(&sink.pt, &error)) {
            fprintf(stderr, "rovan-sim: can't open a pseudo-terminal: %s\n", error.c_str());
            return 1;
        }
        fprintf(stderr, "rovan-sim: receiver on %s\n", sink.pt.device.c_str());
        fflush(stderr);
    }

    const AisTraffic traffic = voyage_traffic(options, voyage);
    const int64_t begun = host_monotonic_ns();
    // Five fixes a second at time scale 10 leave 20 ms a moment. A time scale of 0 runs without
    // waiting.
    const double nsPerMoment = options.timeScale > 0 ? 1e9 / (options.rate * options.timeScale) : 0;
    bool ok = true;
    bool arrived = false;
    for (long index = 0; ok && !arrived; ++index) {
        // Each moment is timed from `begun`, not from the one before, so small delays do not add
        // up over the voyage.
        if (nsPerMoment > 0) host_sleep_ns(begun + static_cast<int64_t>(nsPerMoment * index) - host_monotonic_ns());
        ReceiverSky sky;
        ok = write_moment(&sink, voyage_moment(options, voyage, index, &sky, &arrived, &traffic));
        // Flushed every moment, so a reader gets the sentences at once and a failed write is
        // noticed while sailing.
        if (sink.file) ok = ok && std::fflush(sink.file) == 0;
    }

    if (options.output == SimOutput::PseudoTerminal) {
        for (int64_t waited = 0; waited < DRAIN_LIMIT_NS && pseudo_terminal_unread(&sink.pt) > 0; waited += DRAIN_STEP_NS) {
            pseudo_terminal_discard_input(&sink.pt);
            host_sleep_ns(DRAIN_STEP_NS);
        }
        pseudo_terminal_close(&sink.pt);
    } else if (options.output == SimOutput::Log) {
        // fclose stands first so that the log is closed even when an earlier write failed; closing
        // can itself fail on the last bytes.
        ok = std::fclose(sink.file) == 0 && ok;
    }
    if (!ok) {
        // The pseudo-terminal needs no name here, as it leaves `ok` true.
        const char* name = options.output == SimOutput::Log ? options.logFile.c_str() : "standard output";
        fprintf(stderr, "rovan-sim: can't write %s: %s\n", name, std::strerror(errno));
        return 1;
    }
    return 0;
}
