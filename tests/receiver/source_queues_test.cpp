#include <gtest/gtest.h>

#include <poll.h>
#include <termios.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/keys.h"
#include "receiver/source_queues.h"
#include "rx_support.h"
#include "support/fake_receiver.h"
#include "support/held_start.h"

namespace {

TEST(RxSerialControl, DecodesTheSettingByte)
{
    struct Case {
        uint8_t control;
        int baud, dataBits;
        char parity;
        int stopBits;
    } cases[] = {
        {10, 4800, 8, 'N', 1},           {0x00, 1200, 7, 'N', 1},        {0x07, 115200, 7, 'N', 1},
        {0x1B, 9600, 8, 'O', 1},         {0x2C, 19200, 8, 'E', 1},       {0x3D, 38400, 8, 'M', 1},
        {0x4E, 57600, 8, 'S', 1},        {0x8A, 4800, 8, 'N', 2},
        // Parity 5..7 exists only in a hand-edited file and counts as none.
        {0x5A, 4800, 8, 'N', 1},         {0x7A, 4800, 8, 'N', 1},        {0xFF, 115200, 8, 'N', 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.control));
        const SerialLine line = serial_line_from_control(c.control);
        EXPECT_EQ(line.baud, c.baud);
        EXPECT_EQ(line.dataBits, c.dataBits);
        EXPECT_EQ(line.parity, c.parity);
        EXPECT_EQ(line.stopBits, c.stopBits);
    }
}

TEST(RxSerialOpen, DeviceThatCannotBeOpenedGivesAReason)
{
    std::string reason;
    EXPECT_EQ(queues_open("/nonexistent/ttyUSB9", serial_line_from_control(10), &reason), nullptr);
    EXPECT_EQ(reason, "No such file or directory");

    // A file that is no terminal cannot take line settings.
    char path[] = "/tmp/rx_not_a_tty_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    reason.clear();
    EXPECT_EQ(queues_open(path, serial_line_from_control(10), &reason), nullptr);
    EXPECT_EQ(reason, "Inappropriate ioctl for device");
    unlink(path);
}

TEST(RxSerialOpen, LineSettingsInRawMode)
{
    struct Case {
        uint8_t control;
        speed_t speed;
        tcflag_t size, parity;
        bool twoStops;
    } cases[] = {
        {10, B4800, CS8, 0, false},
        {0x00, B1200, CS7, 0, false},
        {0x9F, B115200, CS8, PARENB | PARODD, true},
        {0x2B, B9600, CS8, PARENB, false},
        {0x3B, B9600, CS8, PARENB | PARODD | CMSPAR, false},
        {0x4B, B9600, CS8, PARENB | CMSPAR, false},
        {0x5B, B9600, CS8, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.control));
        termios tio{};
        tio.c_lflag = ECHO | ICANON;
        tio.c_iflag = ICRNL | IXON;
        tio.c_oflag = OPOST;
        tio.c_cflag = CRTSCTS;
        ASSERT_TRUE(serial_line_termios(serial_line_from_control(c.control), &tio));
        EXPECT_EQ(cfgetispeed(&tio), c.speed);
        EXPECT_EQ(cfgetospeed(&tio), c.speed);
        EXPECT_EQ(tio.c_cflag & CSIZE, c.size);
        EXPECT_EQ(tio.c_cflag & (PARENB | PARODD | CMSPAR), c.parity);
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStops);
        EXPECT_EQ(tio.c_cflag & (CREAD | CLOCAL | CRTSCTS), static_cast<tcflag_t>(CREAD | CLOCAL));
        // Raw: no echo, no line editing, no translation of CR and LF.
        EXPECT_EQ(tio.c_lflag & (ECHO | ICANON), 0u);
        EXPECT_EQ(tio.c_iflag & (ICRNL | IXON), 0u);
        EXPECT_EQ(tio.c_oflag & OPOST, 0u);
        EXPECT_EQ(tio.c_cc[VMIN], 0);
    }
    termios tio{};
    EXPECT_FALSE(serial_line_termios(SerialLine{300, 8, 'N', 1}, &tio));
}

TEST(RxSerialOpen, SettingsReachTheDevice)
{
    // A pseudo-terminal always carries eight data bits and no parity; speed,
    // stop bits and raw mode show.
    FakeReceiver pty;
    ASSERT_FALSE(pty.device.empty());
    // The fake receiver's line starts raw: the open must make it so itself.
    termios cooked{};
    ASSERT_EQ(tcgetattr(pty.slave, &cooked), 0);
    cooked.c_lflag |= ECHO | ICANON;
    ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &cooked), 0);
    std::string reason;
    SourceQueues* port = queues_open(pty.device.c_str(), serial_line_from_control(0x8F), &reason);
    ASSERT_NE(port, nullptr) << reason;
    termios tio{};
    ASSERT_EQ(tcgetattr(queues_fd(port), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), B115200);
    EXPECT_NE(tio.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(tio.c_lflag & (ECHO | ICANON), 0u);
    queues_close(port);
}

struct RxSerialPort : ::testing::Test {
    FakeReceiver pty;
    SourceQueues* port = nullptr;

    void SetUp() override
    {
        ASSERT_FALSE(pty.device.empty());
        std::string reason;
        port = queues_open(pty.device.c_str(), serial_line_from_control(10), &reason);
        ASSERT_NE(port, nullptr) << reason;
    }
    void TearDown() override { queues_close(port); }

    // Bytes cross a pseudo-terminal asynchronously: wait until the driver's
    // queue holds what was sent.
    void wait_received(int count)
    {
        for (int tries = 0; tries < 200 && queues_received_count(port) < count; tries++) {
            pollfd p{queues_fd(port), POLLIN, 0};
            poll(&p, 1, 10);
            char none;
            queues_read_line(port, &none, 0, "\n<");
        }
        ASSERT_EQ(queues_received_count(port), count);
    }
    std::string read_line(int room, int16_t* result)
    {
        char buffer[300] = {};
        *result = queues_read_line(port, buffer, room, "\n<");
        return std::string(buffer, static_cast<size_t>(*result < 0 ? -*result : *result));
    }
};

TEST_F(RxSerialPort, LineEndsAtLineFeedAndTheRestStaysQueued)
{
    const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    send_all(pty, gga + "$GPRMC");
    wait_received(static_cast<int>(gga.size()) + 6);
    EXPECT_FALSE(queues_line_waiting(port, "<"));
    EXPECT_TRUE(queues_line_waiting(port, "\n<"));

    int16_t result = 0;
    EXPECT_EQ(read_line(256, &result), gga);
    EXPECT_EQ(result, -static_cast<int16_t>(gga.size()));
    EXPECT_EQ(queues_received_count(port), 6);
    EXPECT_FALSE(queues_line_waiting(port, "\n<"));

    // An unfinished line comes out positive, to be continued.
    EXPECT_EQ(read_line(256, &result), "$GPRMC");
    EXPECT_EQ(result, 6);
    send_all(pty, ",1\n");
    wait_received(3);
    EXPECT_EQ(read_line(256, &result), ",1\n");
    EXPECT_EQ(result, -3);
}

TEST_F(RxSerialPort, TaipMessageEndsAtItsBracket)
{
    send_all(pty, ">RPV15714+3739438-1220384601512012<\r\n");
    wait_received(37);
    int16_t result = 0;
    EXPECT_EQ(read_line(256, &result), ">RPV15714+3739438-1220384601512012<");
    EXPECT_EQ(result, -35);
    // The line end after it arrives as a line of its own.
    EXPECT_EQ(read_line(256, &result), "\r\n");
    EXPECT_EQ(result, -2);
}

TEST_F(RxSerialPort, RoomLimitsWhatMoves)
{
    send_all(pty, "ABCDEF\n");
    wait_received(7);
    int16_t result = 0;
    EXPECT_EQ(read_line(0, &result), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(read_line(4, &result), "ABCD");
    EXPECT_EQ(result, 4);
    // The terminator as the very last byte that fits still counts.
    EXPECT_EQ(read_line(3, &result), "EF\n");
    EXPECT_EQ(result, -3);
}

TEST_F(RxSerialPort, ReceivedNulIsNoTerminator)
{
    send_all(pty, std::string("A\0B\n", 4));
    wait_received(4);
    int16_t result = 0;
    EXPECT_EQ(read_line(256, &result), std::string("A\0B\n", 4));
    EXPECT_EQ(result, -4);
}

TEST_F(RxSerialPort, WhatDoesNotFitTheQueueWaitsInTheKernel)
{
    std::string first(QUEUE_RECEIVE_SIZE, 'a');
    for (int i = 0; i < QUEUE_RECEIVE_SIZE; i++) first[static_cast<size_t>(i)] = static_cast<char>('a' + i % 26);
    send_all(pty, first);
    wait_received(QUEUE_RECEIVE_SIZE);
    const std::string rest = std::string(100, 'Z') + "\n";
    send_all(pty, rest);
    pollfd p{queues_fd(port), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);

    std::string drained;
    int16_t result = 0;
    for (int i = 0; i < 20 && result >= 0; i++) {
        drained += read_line(255, &result);
        EXPECT_LE(queues_received_count(port), QUEUE_RECEIVE_SIZE);
    }
    EXPECT_EQ(drained.size(), first.size() + rest.size());
    EXPECT_TRUE(drained == first + rest);
    EXPECT_EQ(queues_received_count(port), 0);
}

TEST_F(RxSerialPort, QueuedWholeLinesAreTakenBeforeTheDeviceIsReadAgain)
{
    const std::string a = "$GPGLL,4916.45,N,12311.12,W,225444,A*31\r\n";
    const std::string b = "$GPZDA,201530.00,04,07,2002,00,00*60\r\n";
    const std::string c = ">RPV15714+3739438-1220384601512012<";
    send_all(pty, a + b + c);
    wait_received(static_cast<int>((a + b + c).size()));
    // More arrives while whole lines are still queued: it waits in the
    // kernel until they are taken.
    send_all(pty, "$GPRMC,1*00\n");
    pollfd p{queues_fd(port), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    int16_t result = 0;
    EXPECT_EQ(read_line(256, &result), a);
    EXPECT_EQ(queues_received_count(port), static_cast<int>((b + c).size()));
    EXPECT_EQ(read_line(256, &result), b);
    EXPECT_EQ(read_line(256, &result), c);
    EXPECT_EQ(result, -static_cast<int16_t>(c.size()));
    // None queued now: the next line is read, in one read with the rest.
    EXPECT_EQ(read_line(256, &result), "$GPRMC,1*00\n");
    EXPECT_EQ(result, -12);
}

// A source that counts its reads and gives at most `chunk` bytes a read.
struct CountingSource {
    std::string bytes;
    size_t at = 0, chunk = 0;
    int reads = 0;
};

long counting_read(void* state, void* buffer, size_t size, std::string* reason)
{
    auto* s = static_cast<CountingSource*>(state);
    ++s->reads;
    if (s->at >= s->bytes.size()) {
        *reason = "end of input";
        return -1;
    }
    const size_t n = std::min({size, s->bytes.size() - s->at, s->chunk});
    memcpy(buffer, s->bytes.data() + s->at, n);
    s->at += n;
    return static_cast<long>(n);
}

TEST(RxReceiveQueue, OneReadAQueuefulWithPartLinesCarriedAcrossReads)
{
    // Lines of many lengths, one longer than the line buffer (garbage), a
    // TAIP message, given as a fast receiver gives them: as much as the
    // queue has room for, or in small pieces that end mid-line.
    std::string input;
    std::vector<std::string> lines;
    for (int i = 0; i < 400; ++i) {
        std::string line = "$GPXXX," + std::string(static_cast<size_t>(i % 90), static_cast<char>('a' + i % 26)) + "\n";
        if (i == 200) line = std::string(600, 'g') + "\n";
        if (i == 300) line = ">RPV15714+3739438-1220384601512012<";
        lines.push_back(line);
        input += line;
    }
    for (size_t chunk : {static_cast<size_t>(QUEUE_RECEIVE_SIZE), size_t{37}}) {
        SCOPED_TRACE(chunk);
        CountingSource counting{input, 0, chunk, 0};
        ReceiverSource source;
        source.state = &counting;
        source.descriptor = [](void*) { return -1; };
        source.read = counting_read;
        source.close = [](void*) {};
        SourceQueues* port = queues_open_source(source);
        std::vector<std::string> got;
        std::string current;
        char buffer[256];
        for (int calls = 0; calls < 100000; ++calls) {
            const int16_t n = queues_read_line(port, buffer, sizeof buffer - 1, "\n<");
            current.append(buffer, static_cast<size_t>(n < 0 ? -n : n));
            if (n < 0 || current.size() >= sizeof buffer - 1) {
                got.push_back(current);
                current.clear();
            }
            if (n == 0 && queues_source_gone(port, nullptr)) break;
        }
        queues_close(port);
        std::string joined;
        for (const std::string& line : got) joined += line;
        EXPECT_EQ(joined + current, input);
        EXPECT_EQ(std::count(got.begin(), got.end(), lines[5]), 1);
        EXPECT_EQ(std::count(got.begin(), got.end(), lines[300]), 1);
        // One read a queueful (or a piece), not one a line.
        const size_t pieces = (input.size() + std::min<size_t>(chunk, QUEUE_RECEIVE_SIZE) - 1) /
                              std::min<size_t>(chunk, QUEUE_RECEIVE_SIZE);
        EXPECT_LE(counting.reads, static_cast<int>(pieces * 3 / 2 + 2));
    }
}

// The queue remembers where the next terminator of each kind lies; every
// answer must still be the plain rule's on the bytes queued: the first
// terminator of the set asked for ends the line, within the room, and the
// device is read only when no line is queued. Sets change from call to
// call (live receiver, played-back log), '<' comes rarely and far ahead,
// NULs and rooms too small for the line come between.
TEST(RxReceiveQueue, RememberedLineEndsGiveThePlainRulesAnswers)
{
    std::string input;
    for (int i = 0; i < 600; ++i) {
        input += "$GPXXX," + std::string(static_cast<size_t>(i * 7 % 80), static_cast<char>('a' + i % 26));
        if (i % 97 == 5) input += ">RPV1<";
        if (i % 41 == 3) input += std::string("\0\0", 2);
        input += i % 13 == 0 ? "\r\n" : "\n";
    }
    const char* sets[] = {"\n<", "\n", "<", "\n<", "\n<"};
    for (size_t chunk : {static_cast<size_t>(QUEUE_RECEIVE_SIZE), size_t{53}, size_t{1}}) {
        SCOPED_TRACE(chunk);
        CountingSource counting{input, 0, chunk, 0};
        ReceiverSource source;
        source.state = &counting;
        source.descriptor = [](void*) { return -1; };
        source.read = counting_read;
        source.close = [](void*) {};
        SourceQueues* port = queues_open_source(source);
        std::string queued;   // what the queue holds by the plain rule
        size_t given = 0;
        std::string taken;
        for (int call = 0; call < 200000 && taken.size() < input.size(); ++call) {
            const std::string set = sets[call % std::size(sets)];
            const int room = call % 11 == 0 ? 5 : 255;
            if (call % 3 == 0) {
                ASSERT_EQ(queues_line_waiting(port, set.c_str()), queued.find_first_of(set) != std::string::npos);
            }
            size_t end = queued.find_first_of(set);
            if (end == std::string::npos) {
                const size_t n = std::min({QUEUE_RECEIVE_SIZE - queued.size(), chunk, input.size() - given});
                queued += input.substr(given, n);
                given += n;
                end = queued.find_first_of(set);
            }
            const bool ended = end != std::string::npos && end < static_cast<size_t>(room);
            const size_t n = ended ? end + 1 : std::min(static_cast<size_t>(room), queued.size());
            char buffer[256];
            const int16_t got = queues_read_line(port, buffer, room, set.c_str());
            ASSERT_EQ(got, ended ? -static_cast<int16_t>(n) : static_cast<int16_t>(n)) << "call " << call;
            ASSERT_EQ(std::string(buffer, n), queued.substr(0, n)) << "call " << call;
            ASSERT_EQ(queues_received_count(port), static_cast<int>(queued.size() - n));
            taken += queued.substr(0, n);
            queued.erase(0, n);
        }
        queues_close(port);
        EXPECT_EQ(taken, input);
    }
}

TEST_F(RxSerialPort, WriteArrivesOnTheOtherSide)
{
    EXPECT_EQ(queues_write(port, "$IIGPQ,ASTRAL*73\r\n", 18), 18);
    EXPECT_EQ(pty.receive(18, 300), "$IIGPQ,ASTRAL*73\r\n");
}

TEST_F(RxSerialPort, WriteQueuesAtMostTheTransmitQueue)
{
    std::string bytes(600, 'x');
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = static_cast<char>('0' + i % 10);
    EXPECT_EQ(queues_write(port, bytes.data(), 600), QUEUE_TRANSMIT_SIZE);
    EXPECT_EQ(pty.receive(600, 300), bytes.substr(0, QUEUE_TRANSMIT_SIZE));
    EXPECT_EQ(queues_write(port, bytes.data(), 0), 0);
}

TEST_F(RxSerialPort, UnpluggedDeviceLeavesNothingToWakeFor)
{
    pollfd p{queues_fd(port), POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0);
    close(pty.master);   // the receiver goes away
    pty.master = -1;
    EXPECT_EQ(queues_fd(port), -1);
    int16_t result = 0;
    EXPECT_EQ(read_line(256, &result), "");
    key_queue_clear();   // only the receiver may end the wait
    EXPECT_EQ(host_wait(queues_fd(port), 20), WaitResult::Timeout);
}

TEST(RxSerialClose, BytesStillQueuedAreDropped)
{
    FakeReceiver pty;
    ASSERT_FALSE(pty.device.empty());
    SourceQueues* port = queues_open(pty.device.c_str(), serial_line_from_control(10), nullptr);
    ASSERT_NE(port, nullptr);
    // The receiver side reads nothing (a stuck line): write until the
    // device takes no more, so a full queue of bytes waits in the driver.
    const std::string block(QUEUE_TRANSMIT_SIZE, 'q');
    size_t accepted = 0;
    int16_t last = QUEUE_TRANSMIT_SIZE;
    for (int i = 0; i < 10000 && last == QUEUE_TRANSMIT_SIZE; i++) {
        last = queues_write(port, block.data(), QUEUE_TRANSMIT_SIZE);
        accepted += static_cast<size_t>(last);
    }
    ASSERT_LT(last, QUEUE_TRANSMIT_SIZE);
    queues_close(port);
    // The queue's bytes never reach the other side.
    EXPECT_LE(pty.receive(accepted, 300).size(), accepted - QUEUE_TRANSMIT_SIZE);
}

}  // namespace
