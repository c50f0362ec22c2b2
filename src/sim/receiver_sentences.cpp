/*
 * Turns one ReceiverMoment into the text of its NMEA sentences. Each builder joins talker,
 * sentence type and fields into a body, which nmea_sentence_text makes into the finished sentence.
 * Whether the sky holds a fix decides between filled fields and a form without a position, whose
 * commas keep the later fields in place. Times, angles and courses are rounded to whole small
 * units before they are split into digits, so carries come out right. Nothing is kept between
 * calls, so the builders may run in any order.
 */
#include "sim/receiver_sentences.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "receiver/nmea_checksum.h"

namespace {

const char* fix_talker(const ReceiverMoment& m) { return m.kind == ReceiverKind::Gnss ? "GN" : "GP"; }

const char* sky_talker(const ReceiverMoment& m, SkySystem system)
{
    if (m.kind == ReceiverKind::Gps12) return "GP";
    switch (system) {
    case SKY_GLONASS: return "GL";
    case SKY_GALILEO: return "GA";
    case SKY_BEIDOU: return "GB";
    default: return "GP";
    }
}

// "hhmmss.ss" and "ddmmyy" of a moment, to the hundredth of a second.
void utc_fields(double utcSeconds, std::string* time, std::string* date)
{
    // Rounding comes before the split so that a carry reaches the clock and the date: 86399.996 s
    // becomes 8640000 hundredths, which reads 000000.00 on the next day instead of a second of 60.
    const long long hundredths = std::llround(utcSeconds * 100.0);
    const time_t whole = static_cast<time_t>(hundredths / 100);
    struct tm t {};
    gmtime_r(&whole, &t);
    char buf[64];
    snprintf(buf, sizeof buf, "%02d%02d%02d.%02d", t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(hundredths % 100));
    *time = buf;
    // tm_mon counts from 0 and tm_year from 1900, so a tm_year of 126 is sent as 26.
    snprintf(buf, sizeof buf, "%02d%02d%02d", t.tm_mday, t.tm_mon + 1, t.tm_year % 100);
    *date = buf;
}

// "ddmm.mmmm,N" or "dddmm.mmmm,W" of an angle in minutes (north, west
// positive), rounded once so that the minutes never read 60.
std::string angle_field(double minutes, bool latitude)
{
    // Works in ten-thousandths of a minute, 600000 to the degree: 3059.99996 rounds to 30600000
    // units, which is 51 degrees and 0 minutes, sent as 5100.0000.
    const long long units = std::llround(std::fabs(minutes) * 10000.0);
    const long long degrees = units / 600000;
    const double rest = static_cast<double>(units % 600000) / 10000.0;
    const char letter = latitude ? (minutes < 0 ? 'S' : 'N') : (minutes < 0 ? 'E' : 'W');
    char buf[32];
    snprintf(buf, sizeof buf, latitude ? "%02lld%07.4f,%c" : "%03lld%07.4f,%c", degrees, rest, letter);
    return buf;
}

// Courses in tenths of a degree, 0..3599, so that the magnetic course is
// exactly the true course and the variation as sent.
int tenths_of_course(double degrees)
{
    // 359.96 rounds to 3600 tenths and wraps to 0. The remainder of a negative angle is negative,
    // so -5.0 gives -50 and then 3550.
    long t = std::lround(degrees * 10.0) % 3600;
    return static_cast<int>(t < 0 ? t + 3600 : t);
}

std::string tenths(int value)
{
    // The value must not be negative, or the remainder would print a minus sign of its own after
    // the point.
    char buf[16];
    snprintf(buf, sizeof buf, "%d.%d", value / 10, value % 10);
    return buf;
}

std::string number(const char* format, double value)
{
    char buf[32];
    snprintf(buf, sizeof buf, format, value);
    return buf;
}

// A null sky counts as no fix, so code behind this test may use m.sky without a check of its own.
bool has_fix(const ReceiverMoment& m) { return m.sky && m.sky->fix; }

}  // namespace

int gsv_signal_id(SkySystem system) { return system == SKY_GALILEO ? 7 : 1; }
// Relies on the numeric order of the SkySystem enumerators: reordering them changes the IDs sent.
int gsa_system_id(SkySystem system) { return static_cast<int>(system) + 1; }

std::string rmc_sentence(const ReceiverMoment& m)
{
    std::string time, date;
    utc_fields(m.utcSeconds, &time, &date);
    std::string body = std::string(fix_talker(m)) + "RMC," + time;
    if (has_fix(m)) {
        body += ",A," + angle_field(m.point.latitude, true) + "," + angle_field(m.point.longitude, false) + ",";
        body += number("%.1f", m.point.speedKnots) + "," + tenths(tenths_of_course(m.point.course)) + "," + date + ",";
        if (m.hasVariation) {
            // The size and the direction travel as separate fields, so the sign is dropped here
            // and comes back as the letter: -3.25 is sent as 3.3,E.
            const int v = static_cast<int>(std::lround(std::fabs(m.variation) * 10.0));
            body += tenths(v) + (m.variation < 0 ? ",E" : ",W");
        } else {
            // Together with the comma after the date this leaves both the variation and its
            // direction empty.
            body += ",";
        }
        body += ",A";
    } else {
        // Time and date are sent even without a fix. The seven commas after V leave six fields
        // empty, from latitude to course, so that the date keeps its place.
        body += ",V,,,,,,," + date + ",,,N";
    }
    if (m.kind == ReceiverKind::Gnss) body += ",V";   // navigational status: no integrity claim
    return nmea_sentence_text(body);
}

std::string gga_sentence(const ReceiverMoment& m)
{
    std::string time, date;
    utc_fields(m.utcSeconds, &time, &date);
    std::string body = std::string(fix_talker(m)) + "GGA," + time;
    char tail[96];
    if (has_fix(m)) {
        // The geoid separation is sent as 0.0, and the two fields for differential corrections
        // stay empty.
        snprintf(tail, sizeof tail, ",1,%02d,%.1f,%.1f,M,0.0,M,,", m.sky->usedCount, m.sky->hdop, m.point.altitude);
        body += "," + angle_field(m.point.latitude, true) + "," + angle_field(m.point.longitude, false) + tail;
    } else {
        // The count can be above zero here, since satellites may be in use without giving a fix.
        snprintf(tail, sizeof tail, ",,,,,0,%02d,,,M,,M,,", m.sky ? m.sky->usedCount : 0);
        body += tail;
    }
    return nmea_sentence_text(body);
}

std::string vtg_sentence(const ReceiverMoment& m)
{
    std::string body = std::string(fix_talker(m)) + "VTG,";
    if (!has_fix(m)) return nmea_sentence_text(body + ",T,,M,,N,,K,N");
    const int course = tenths_of_course(m.point.course);
    body += tenths(course) + ",T,";
    if (m.hasVariation) {
        // Both angles are added as rounded tenths, so the sum matches the figures in RMC: 359.5
        // true with 1.2 west is 3595 + 12 = 3607, which wraps to 0.7.
        const int variation = static_cast<int>(std::lround(m.variation * 10.0));
        body += tenths(tenths_of_course((course + variation) / 10.0));
    }
    body += ",M," + number("%.1f", m.point.speedKnots) + ",N," + number("%.1f", m.point.speedKnots * 1.852) + ",K,A";
    return nmea_sentence_text(body);
}

std::vector<std::string> gsa_sentences(const ReceiverMoment& m)
{
    std::vector<std::string> out;
    if (!m.sky) return out;
    const bool fix = has_fix(m);
    for (const SystemSky& sky : m.sky->systems) {
        std::string body = std::string(fix_talker(m)) + "GSA,A," + (fix ? "3" : "1");
        // All twelve places get their comma, filled or not, so the dilutions that follow stay in
        // their fields.
        for (int i = 0; i < USED_PER_SYSTEM; ++i) {
            body += ",";
            if (fix && static_cast<size_t>(i) < sky.used.size()) {
                char n[8];
                snprintf(n, sizeof n, "%02d", sky.used[static_cast<size_t>(i)]);
                body += n;
            }
        }
        if (fix) {
            // The dilutions belong to the one solution over all systems, so they repeat in each
            // system's sentence.
            body += "," + number("%.1f", m.sky->pdop) + "," + number("%.1f", m.sky->hdop) + "," +
                    number("%.1f", m.sky->vdop);
        } else {
            body += ",99.9,99.9,99.9";
        }
        if (m.kind == ReceiverKind::Gnss) body += "," + std::to_string(gsa_system_id(sky.system));
        out.push_back(nmea_sentence_text(body));
    }
    return out;
}

std::vector<std::string> gsv_sentences(const ReceiverMoment& m)
{
    std::vector<std::string> out;
    if (!m.sky) return out;
    for (const SystemSky& sky : m.sky->systems) {
        const size_t count = sky.inView.size();
        // An empty sky still gets one message, which reports a count of 00. Otherwise the division
        // rounds up: 9 satellites give (9 + 3) / 4 = 3 messages.
        const size_t total = count == 0 ? 1 : (count + 3) / 4;
        for (size_t message = 0; message < total; ++message) {
            char head[80];
            snprintf(head, sizeof head, "%sGSV,%zu,%zu,%02zu", sky_talker(m, sky.system), total, message + 1, count);
            std::string body = head;
            // The last message may be short: of 9 satellites the third message holds just the one
            // at index 8.
            for (size_t i = message * 4; i < count && i < message * 4 + 4; ++i) {
                const SeenSatellite& s = sky.inView[i];
                char group[32];
                snprintf(group, sizeof group, ",%02d,%02d,%03d,%02d", s.number, reported_elevation(s),
                         reported_azimuth(s), s.snr);
                body += group;
            }
            if (m.kind == ReceiverKind::Gnss) body += "," + std::to_string(gsv_signal_id(sky.system));
            out.push_back(nmea_sentence_text(body));
        }
    }
    return out;
}
