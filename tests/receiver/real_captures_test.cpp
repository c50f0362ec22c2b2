// Every real receiver capture, decoded as the intake would, checked against
// the positions and times gpsd reported for the same sentences (the paired
// .chk file: an accepted sentence, then the TPV report it produced), and the
// satellites in view at the end against gpsdecode's count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "receiver/sentence_table.h"
#include "rx_support.h"

namespace {

const std::string CaptureDir = ROVAN_TESTDATA_DIR "/nmea-real/";

struct Tpv {
    bool hasPosition = false, hasTime = false;
    double latitude = 0, longitude = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

bool json_number(const std::string& json, const char* key, double* out)
{
    const size_t at = json.find(std::string("\"") + key + "\":");
    if (at == std::string::npos) return false;
    *out = std::strtod(json.c_str() + at + strlen(key) + 3, nullptr);
    return true;
}

Tpv parse_tpv(const std::string& json)
{
    Tpv tpv;
    tpv.hasPosition = json_number(json, "lat", &tpv.latitude) && json_number(json, "lon", &tpv.longitude);
    const size_t at = json.find("\"time\":\"");
    tpv.hasTime = at != std::string::npos &&
                  sscanf(json.c_str() + at + 8, "%d-%d-%dT%d:%d:%d", &tpv.year, &tpv.month, &tpv.day, &tpv.hour,
                         &tpv.minute, &tpv.second) == 6;
    return tpv;
}

std::string without_line_end(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

struct Expected {
    std::set<std::string> accepted;        // sentences gpsd took
    std::map<std::string, Tpv> reports;    // the TPV that reported a position sentence
};

bool position_sentence(const std::string& line)
{
    if (line.size() < 6 || line[0] != '$') return false;
    const std::string type = line.substr(3, 3);
    return type == "RMC" || type == "GGA" || type == "GLL";
}

Expected read_chk(const std::string& path)
{
    Expected expected;
    std::ifstream in(path);
    // gpsd may report an epoch only after its last sentence (GSA, GNS), so a
    // position sentence pairs with the first TPV before the next one.
    std::string line, last;
    bool reported = true;
    while (std::getline(in, line)) {
        line = without_line_end(line);
        if (line.rfind("$", 0) == 0) {
            expected.accepted.insert(line);
            if (position_sentence(line)) {
                last = line;
                reported = false;
            }
        } else if (line.rfind("{\"class\":\"TPV\"", 0) == 0 && !reported) {
            expected.reports.emplace(last, parse_tpv(line));
            reported = true;
        }
    }
    return expected;
}

struct CaptureResult {
    int compared = 0;
    int checksumDisagreements = 0;
    int skySets = 0;   // complete satellites-in-view sets
    int inView = 0;    // satellites in view at the end
    bool dop = false;  // a dilution report was accepted
};

CaptureResult decode_capture(const std::string& name)
{
    const Expected expected = read_chk(CaptureDir + name + ".chk");
    auto ctx = rx_context();
    std::ifstream in(CaptureDir + name);
    EXPECT_TRUE(in.good()) << name;
    CaptureResult result;
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        lineNumber++;
        if (raw.rfind("#", 0) == 0) continue;
        std::string text = without_line_end(raw);
        text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
        SCOPED_TRACE(name + ":" + std::to_string(lineNumber) + ": " + text);

        // A checksum-checking parser accepts exactly the sentences gpsd took.
        char line[256] = {};
        strncpy(line, text.c_str(), sizeof line - 1);
        if (text.rfind("$", 0) == 0) {
            auto strict = rx_context();
            SilentLivePort live;
            strict->receiver.queues = live.port;
            strict->settings.flags = FLAG_REQUIRE_CHECKSUMS;
            char copy[256];
            memcpy(copy, line, sizeof copy);
            if (sentence_checksum_ok(rx_of(strict.get()), copy) != (expected.accepted.count(text) > 0))
                result.checksumDisagreements++;
        }

        // Played back, as the intake decodes it.
        if (!sentence_checksum_ok(rx_of(ctx.get()), line)) continue;
        ctx->fix.newData = 0;
        const SentenceEntry* row = sentence_lookup(line);
        const int16_t accepted = row ? row->decoder(rx_of(ctx.get()), line, &ctx->fix) : 0;
        if (ctx->decoded.satellitesChanged) {
            result.skySets++;
            ctx->decoded.satellitesChanged = 0;
        }
        if (!accepted || !ctx->fix.newData) continue;
        const bool rmc = row->decoder == decode_gprmc;
        if (!rmc && row->decoder != decode_gpgga && row->decoder != decode_gpgll) continue;
        const auto report = expected.reports.find(text);
        if (report == expected.reports.end() || !report->second.hasPosition) continue;

        const Tpv& tpv = report->second;
        EXPECT_NEAR(ctx->fix.latitude / 60.0, tpv.latitude, 1e-4);
        EXPECT_NEAR(-ctx->fix.longitude / 60.0, tpv.longitude, 1e-4);
        if (tpv.hasTime) {
            EXPECT_EQ(ctx->fix.hour, tpv.hour);
            EXPECT_EQ(ctx->fix.minute, tpv.minute);
            EXPECT_EQ(ctx->fix.second, tpv.second);
            if (rmc) {
                EXPECT_EQ(ctx->fix.year, tpv.year);
                EXPECT_EQ(ctx->fix.month, tpv.month);
                EXPECT_EQ(ctx->fix.day, tpv.day);
            }
        }
        result.compared++;
    }
    result.inView = sky_in_view_count(&ctx->sky);
    result.dop = ctx->sky.dop.valid != 0;
    return result;
}

TEST(RxRealCaptures, PositionsTimesAndSkiesMatchTheReference)
{
    // How many position sentences of each capture are decoded and compared,
    // how many satellite sets complete, whether a dilution report within
    // range arrives; the satellites in view at the end are checked against
    // gpsdecode's (sky_in_view.golden).
    // hp58534a has no checksums, so gpsd reported nothing; humminbird-M37's
    // talker is IN (integrated navigation), read as any other; tn200-all
    // never has a fix, which its reports of mode 1 say.
    struct Capture {
        const char* name;
        int compared;
        int skySets;
        bool dop;
    } captures[] = {
        // capture              compared  sky sets  DOP
        {"ac12.log",              8,     7,     true},
        {"april6_2019.log",       1,     0,     false},
        {"beidou-bd.log",         9,     4,     true},
        {"bu353-glonass.log",     9,     6,     true},
        {"com-1289.log",         15,    13,     true},
        {"firefly-II.log",       23,     0,     false},
        {"garmin48.log",          9,     7,     true},
        {"haicom-305N.log",     134,    26,     true},
        {"hp58534a.log",          0,     2,     false},
        {"humminbird-M37.log",   31,     0,     false},
        {"jl-micro-jlt.log",      9,     4,     true},
        {"myguide-3100.log",     19,    13,     true},
        {"sl869.log",             8,    45,     true},
        {"telit-pls83-w.log",    22,    36,     true},
        {"tn200-all.log",         0,     4,     true},
        {"tomtom-mkII.log",       5,     1,     true},
        {"triton400.log",        12,     4,     true},
    };
    std::map<std::string, int> reference;
    std::ifstream golden(ROVAN_SOURCE_DIR "/tests/receiver/sky_in_view.golden");
    for (std::string line; std::getline(golden, line);) {
        char name[64];
        int count = 0;
        if (line[0] != '#' && sscanf(line.c_str(), "%63s %d", name, &count) == 2) reference[name] = count;
    }
    int total = 0;
    for (const Capture& c : captures) {
        const CaptureResult result = decode_capture(c.name);
        EXPECT_EQ(result.compared, c.compared) << c.name;
        EXPECT_EQ(result.checksumDisagreements, 0) << c.name;
        EXPECT_EQ(result.skySets, c.skySets) << c.name;
        EXPECT_EQ(result.dop, c.dop) << c.name;
        // gpsd never reports telit-pls83-w's GPS set (ten satellites, signal 1).
        const int gpsdMissed = std::string(c.name) == "telit-pls83-w.log" ? 10 : 0;
        ASSERT_TRUE(reference.count(c.name)) << c.name;
        EXPECT_EQ(result.inView, reference[c.name] + gpsdMissed) << c.name;
        total += result.compared;
    }
    EXPECT_GE(total, 100);
}

}  // namespace
