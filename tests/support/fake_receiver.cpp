/*
 * Stands in for a serial receiver by holding both ends of a pseudo-terminal: the program under
 * test opens the slave by its path, while the test writes and reads at the master. The free
 * functions prepare what is sent, from capture files or built sentences, and predict how many
 * lines the intake will count. In a run, feed_once_opened ties these together: it waits for the
 * program's port settings, then sends.
 */
#include "support/fake_receiver.h"

#include <cstdio>
#include <fcntl.h>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "receiver/nmea_checksum.h"
#include "support/program_run.h"

std::string capture_path(const std::string& name) { return std::string(ROVAN_TESTDATA_DIR) + "/nmea-real/" + name; }

std::vector<std::string> capture_lines(const std::string& name)
{
    std::vector<std::string> lines;
    std::string all = read_file(capture_path(name));
    size_t at = 0;
    while (at < all.size()) {
        size_t nl = all.find('\n', at);
        // The line feed stays on the line, so a replay sends the capture's own line ends; a last
        // line without one is taken as it is.
        std::string line = all.substr(at, nl == std::string::npos ? std::string::npos : nl - at + 1);
        at = nl == std::string::npos ? all.size() : nl + 1;
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

std::string trimmed(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    size_t start = line.find_first_not_of(' ');
    return start == std::string::npos ? "" : line.substr(start);
}

bool nmea_checksum_ok(const std::string& s)
{
    // The '*' must stand third from the end, so a sentence still carrying its carriage return and
    // line feed is refused; pass it through trimmed() first. For "$ABC*hh", 7 characters, the
    // checksum covers the 7 - 4 = 3 between '$' and '*'.
    if (s.size() < 4 || s[0] != '$' || s[s.size() - 3] != '*') return false;
    return nmea_checksum(std::string_view(s).substr(1, s.size() - 4)) == std::stoul(s.substr(s.size() - 2), nullptr, 16);
}

std::string nmea_sentence(const std::string& body)
{
    return nmea_sentence_text(body) + "\r\n";
}

std::vector<std::string> nmea_fields(const std::string& s)
{
    std::vector<std::string> out;
    std::string body = s.substr(0, s.find('*'));
    size_t at = 0;
    for (;;) {
        size_t comma = body.find(',', at);
        // Empty fields are kept so that positions hold: "$X,,A*hh" gives "$X", "" and "A".
        out.push_back(body.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) return out;
        at = comma + 1;
    }
}

FakeReceiver::FakeReceiver()
{
    char name[128];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
    device.assign(name, strnlen(name, sizeof name));
    struct termios raw;
    tcgetattr(slave, &raw);
    // Without raw mode the terminal layer would echo the sent bytes back to the master and
    // translate line ends. The slave then stays open here, so the pair outlives the program's
    // opening and closing it.
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
}

FakeReceiver::~FakeReceiver()
{
    close(master);
    close(slave);
}

void FakeReceiver::send(const std::vector<std::string>& lines, int pauseMs) const
{
    for (const std::string& line : lines) {
        size_t done = 0;
        while (done < line.size()) {
            ssize_t n = write(master, line.data() + done, line.size() - done);
            if (n > 0) done += static_cast<size_t>(n);
            else usleep(1000);
        }
        usleep(pauseMs * 1000);
    }
}

bool FakeReceiver::wait_opened() const
{
    for (int i = 0; i < 1000; ++i) {
        struct termios tio {};
        // Settings belong to the terminal, not to a descriptor, so the speed the program sets
        // through its own descriptor shows here.
        if (tcgetattr(slave, &tio) == 0 && cfgetospeed(&tio) == B4800) {
            usleep(100 * 1000);   // past the flush that follows the settings
            return true;
        }
        usleep(10 * 1000);
    }
    return false;
}

std::string FakeReceiver::receive(size_t count, int timeoutMs) const
{
    std::string got;
    int waited = 0;
    while (got.size() < count && waited < timeoutMs) {
        struct pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
            char buf[4096];
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) got.append(buf, static_cast<size_t>(n));
        } else {
            // Only polls that found nothing add to the time, so the limit measures silence. A read
            // takes whatever is there, and the result can be longer than `count`.
            waited += 50;
        }
    }
    return got;
}

void feed_once_opened(int, void* data)
{
    auto* f = static_cast<ReceiverFeed*>(data);
    if (f->receiver->wait_opened()) f->receiver->send(f->lines, f->pauseMs);
}

long intake_lines(const std::string& sent)
{
    long count = 0;
    char first = 0;   // the line's first byte that is not a blank
    for (char c : sent) {
        if (first == 0 && c != ' ') first = c;
        // An AIS line ('!') ends at its line feed only.
        if (c == '\n' || (c == '<' && first != '!')) {
            ++count;
            first = 0;
        }
    }
    return count;
}

long intake_lines(const std::vector<std::string>& sent)
{
    std::string all;
    // Joined first, so a line split over two elements counts once.
    for (const std::string& line : sent) all += line;
    return intake_lines(all);
}
