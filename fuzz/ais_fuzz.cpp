// The AIS decoder on any lines: nothing crashes, at most AIS_PENDING_MAX
// messages wait for fragments, every decoded message's positions and
// scaled values lie in range or are unknown, and a decoded message made
// into sentences again decodes to the same report.
//
// Seeds: ais
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "receiver/ais.h"
#include "sim/ais_encoder.h"

namespace {

void check_message(const AisMessage& m)
{
    double value = 0;
    if (ais_latitude(m, &value)) FUZZ_CHECK(value >= -90 && value <= 90);
    if (ais_longitude(m, &value)) FUZZ_CHECK(value >= -180 && value <= 180);
    if (ais_speed_knots(m, &value)) FUZZ_CHECK(std::isfinite(value) && value >= 0 && value < 1023);
    if (ais_course_degrees(m, &value)) FUZZ_CHECK(value >= 0 && value < 360);
    if (ais_heading_degrees(m, &value)) FUZZ_CHECK(value >= 0 && value < 360);
    const std::string json = ais_json(m);
    FUZZ_CHECK(json.front() == '{' && json.back() == '}' && json.find('\n') == std::string::npos);

    // Made into sentences again (text the armouring carries as it came).
    AisDecoder again;
    AisMessage back;
    int decoded = 0;
    for (const std::string& line : ais_sentences(ais_message_bits(m), "AI", m.own, m.channel, 1))
        decoded += ais_take_line(&again, line.c_str(), line.size(), 0, &back);
    FUZZ_CHECK(decoded == 1);
    FUZZ_CHECK(ais_json(back) == json);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AisDecoder ais;
    const std::string text(reinterpret_cast<const char*>(data), size);
    uint32_t now = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // A byte before '!' steps the clock, so fragments can time out.
        if (!line.empty() && line[0] == 'T') now += AIS_FRAGMENT_TIMEOUT_MS / 2;
        AisMessage m;
        if (ais_take_line(&ais, line.c_str(), line.size(), now, &m)) check_message(m);
        int pending = 0;
        for (const AisPending& p : ais.pending) pending += p.inUse;
        FUZZ_CHECK(pending <= AIS_PENDING_MAX);
    }
    return 0;
}
