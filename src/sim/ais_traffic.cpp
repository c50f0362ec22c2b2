/*
 * Lays out a fleet around the simulated ship once, then tells for a given second what that fleet
 * transmits. A vessel's record stays as ais_traffic_make left it: ais_vessel_at works out its
 * place afresh from the start and the elapsed seconds, so seconds may be asked for in any order.
 * ais_traffic_second picks the vessels that are due, fills an AisMessage for each report and has
 * the encoder turn it into sentences.
 */
#include "sim/ais_traffic.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "nav/collision.h"
#include "receiver/ais.h"
#include "sim/ais_encoder.h"

namespace {

const char* const NAMES[] = {"JADRAN",     "KORNAT",  "DUGI OTOK", "MORSKA VILA", "LASTOVO",  "PAG",
                             "ZLARIN",     "SILBA",   "OLIB",      "MOLAT",       "IST",      "PREMUDA",
                             "SESTRUNJ",   "RIVANJ",  "ZVERINAC",  "TRADER",      "BLUE MOON", "ARGO",
                             "SV. KRSEVAN", "VELEBIT"};
const char* const PORTS[] = {"ZADAR", "SPLIT", "RIJEKA", "SIBENIK", "ANCONA", "PULA"};

// Class A reports every few seconds under way, class B every half minute;
// both send their static data every minute (the sea's rates are 6 and
// 3 min; a simulation shows names sooner).
constexpr long CLASS_A_EVERY = 5, CLASS_B_EVERY = 30, STATIC_EVERY = 60;

// AIS counts angles in ten-thousandths of a minute, 600000 to the degree: 44.5 becomes 26700000.
// Even 180 degrees fits an int32_t.
int32_t ais_angle(double degrees) { return static_cast<int32_t>(std::lround(degrees * 600000.0)); }

AisMessage position_report(const SimVessel& v, double elapsed, long second)
{
    double lat = 0, lon = 0, course = 0;
    ais_vessel_at(v, elapsed, &lat, &lon, &course);
    AisMessage m;
    m.type = v.classB ? 18 : 1;
    m.mmsi = v.mmsi;
    m.hasPosition = true;
    m.lat = ais_angle(lat);
    m.lon = ais_angle(lon);
    m.speed = static_cast<uint16_t>(std::lround(v.speed * 10));
    // Wrapped after rounding, not before: 359.96 rounds to 3600 tenths, which must go out as 0.
    // The heading wraps likewise.
    m.course = static_cast<uint16_t>(std::lround(course * 10) % 3600);
    m.heading = static_cast<uint16_t>(std::lround(course) % 360);
    m.turn = 0;
    m.status = 0;
    m.second = static_cast<uint8_t>(second % 60);
    m.accuracy = true;
    m.cs = v.classB;
    return m;
}

}  // namespace

AisTraffic ais_traffic_make(int count, double latitude, double longitude, double course, double speed)
{
    AisTraffic traffic;
    // The fixed seed gives the same fleet for the same arguments. The vessels share one stream of
    // draws, so an added draw alters the vessels after it.
    std::mt19937 random(20270103);
    auto uniform = [&random](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    const int n = std::clamp(count, 0, AIS_TRAFFIC_MAX);
    for (int i = 0; i < n; ++i) {
        SimVessel v;
        v.classB = i % 3 == 2;
        v.mmsi = (v.classB ? 238900000u : 238100000u) + static_cast<uint32_t>(i);
        v.name = NAMES[i % std::size(NAMES)];
        // The names run out after 20 vessels: index 20 becomes "JADRAN 2".
        if (i >= static_cast<int>(std::size(NAMES))) v.name += " " + std::to_string(i / std::size(NAMES) + 1);
        v.callsign = "9A" + std::to_string(1000 + i);
        v.destination = PORTS[i % std::size(PORTS)];
        v.shiptype = v.classB ? 37 : (i % 2 ? 70 : 60);   // pleasure craft; cargo; passenger
        v.speed = v.classB ? uniform(3, 8) : uniform(6, 18);
        v.turnEvery = uniform(1200, 2400);
        if (i % 4 == 3 && speed > 0.5) {
            // Set to meet us: where we shall be at the meeting, less its own run there.
            v.collision = true;
            // Zero keeps ais_vessel_at from turning it back before the meeting.
            v.turnEvery = 0;
            const double minutes = uniform(8, 20);
            v.course = uniform(0, 360);
            double meetLat = 0, meetLon = 0;
            dead_reckon(Motion{latitude, longitude, speed, course}, minutes * 60, &meetLat, &meetLon);
            // Sailing the reverse course from the meeting for the same time gives the start: at 12
            // knots and 10 minutes, 2 nautical miles back.
            dead_reckon(Motion{meetLat, meetLon, v.speed, std::fmod(v.course + 180, 360)}, minutes * 60, &v.latitude,
                        &v.longitude);
        } else {
            const double bearing = uniform(0, 360), range = uniform(0.5, 6);
            // An hour at `range` knots covers `range` nautical miles, so the range is passed as a
            // speed.
            dead_reckon(Motion{latitude, longitude, range, bearing}, 3600, &v.latitude, &v.longitude);
            v.course = uniform(0, 360);
        }
        traffic.vessels.push_back(v);
    }
    return traffic;
}

void ais_vessel_at(const SimVessel& v, double elapsed, double* latitude, double* longitude, double* course)
{
    // Out along its course and back, turning every turnEvery seconds.
    double out = elapsed;
    bool back = false;
    if (v.turnEvery > 0) {
        const double lap = std::fmod(elapsed, 2 * v.turnEvery);
        // With turnEvery 1500 and elapsed 2000, the vessel has been returning for 500 s: it is
        // 1000 s out, its course reversed.
        back = lap > v.turnEvery;
        out = back ? 2 * v.turnEvery - lap : lap;
    }
    dead_reckon(Motion{v.latitude, v.longitude, v.speed, v.course}, out, latitude, longitude);
    *course = back ? std::fmod(v.course + 180, 360) : v.course;
}

std::vector<std::string> ais_traffic_second(const AisTraffic& traffic, long second)
{
    std::vector<std::string> out;
    int sequence = static_cast<int>(second % 10);
    for (size_t i = 0; i < traffic.vessels.size(); ++i) {
        const SimVessel& v = traffic.vessels[i];
        // The index staggers the vessels: vessel 0 reports its position at seconds 0 and 5, vessel
        // 1 at 4 and 9.
        const long phase = second + static_cast<long>(i);
        const char channel = i % 2 ? 'B' : 'A';
        auto send = [&](const AisMessage& m) {
            for (std::string& s : ais_sentences(ais_message_bits(m), "AI", false, channel, sequence)) out.push_back(s);
            // The next message takes another number, so that fragments of neighbouring messages
            // are not joined.
            sequence = (sequence + 1) % 10;
        };
        if (phase % (v.classB ? CLASS_B_EVERY : CLASS_A_EVERY) == 0) send(position_report(v, static_cast<double>(second), second));
        // A remainder of 1 is no multiple of 5 or 30, so a vessel's static data and position fall
        // in different seconds.
        if (phase % STATIC_EVERY != 1) continue;
        AisMessage m;
        m.mmsi = v.mmsi;
        m.shipname = v.name;
        m.callsign = v.callsign;
        m.shiptype = v.shiptype;
        m.toBow = v.classB ? 8 : 60;
        m.toStern = v.classB ? 4 : 20;
        m.toPort = v.classB ? 2 : 6;
        m.toStarboard = v.classB ? 2 : 6;
        m.epfd = 1;
        if (v.classB) {
            m.type = 24;
            m.partno = 0;
            send(m);
            m.partno = 1;
            m.vendorid = "RVN";
            send(m);
        } else {
            m.type = 5;
            m.destination = v.destination;
            m.draught = 42;
            m.etaMonth = 1;
            m.etaDay = 4;
            m.etaHour = 12;
            m.etaMinute = 0;
            send(m);
        }
    }
    return out;
}
