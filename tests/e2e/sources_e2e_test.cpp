// The real binary, headless, reading one capture from each kind of source:
// a pseudo-terminal (the serial device), a real gpsd run by gpsfake, a TCP
// server and UDP datagrams of the test's own. Every source gives the fix
// summary lines the serial device gives; a TCP server that goes away and
// comes back, and a receiver unplugged and plugged in again, are taken up
// again while tracking stays on.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/fake_receiver.h"
#include "support/held_start.h"
#include "support/local_port.h"
#include "support/scripted_run.h"

namespace {

const char* const CAPTURE = "bu353-glonass.log";

std::vector<std::string> capture() { return capture_lines(CAPTURE); }

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

struct Feeder {
    void (*feed)(Feeder* self, int pid) = nullptr;
    std::string rawLog;
    size_t expectLines = 0;   // the raw log's lines once all came
    // Source-specific state.
    const FakeReceiver* receiver = nullptr;
    int port = 0;
    std::string link;         // the symlink the program opens, for the unplug case
    bool resumed = false;
};

// Runs the program tracking on `device` until the feeder has put every line
// into its raw log, then ends it with a termination request.
ProgramResult run_on(const TempDir& dir, const std::string& device, Feeder* feeder,
                     const std::vector<std::string>& extraArgs = {})
{
    feeder->rawLog = dir.file("raw.log");
    // The wait is the run's whole length: the test ends the run itself.
    ProgramRun run = headless_run(dir, "[comm]\nCom1Device=" + device + "\n",
                                  "F9\nwait:60\n",
                                  {"--print-summary"});
    run.args.insert(run.args.end(), extraArgs.begin(), extraArgs.end());
    run.args.push_back(feeder->rawLog);
    run.data = feeder;
    run.whileRunning = [](int pid, void* data) {
        auto* f = static_cast<Feeder*>(data);
        f->feed(f, pid);
        wait_for_lines(f->rawLog, f->expectLines, 20000);
        kill(pid, SIGTERM);
    };
    return run_rovan(run);
}

void send_lines(const FakeReceiver& receiver, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) send_all(receiver, trimmed(line) + "\r\n");
}

// Raw, at a speed the program does not use, and kept from the program: a
// copy of the receiver's side inherited by the program would keep the line
// up when the test unplugs it.
void make_raw(const FakeReceiver& receiver)
{
    fcntl(receiver.master, F_SETFD, FD_CLOEXEC);
    fcntl(receiver.slave, F_SETFD, FD_CLOEXEC);
    struct termios tio {};
    tcgetattr(receiver.slave, &tio);
    cfmakeraw(&tio);
    cfsetospeed(&tio, B38400);
    cfsetispeed(&tio, B38400);
    tcsetattr(receiver.slave, TCSANOW, &tio);
}

// The summary lines of the capture through the pseudo-terminal.
std::vector<std::string> through_serial()
{
    FakeReceiver receiver;
    make_raw(receiver);
    TempDir dir;
    Feeder feeder;
    feeder.receiver = &receiver;
    feeder.expectLines = capture().size();
    feeder.feed = [](Feeder* f, int) {
        if (f->receiver->wait_opened()) send_lines(*f->receiver, capture());
    };
    ProgramResult result = run_on(dir, receiver.device, &feeder);
    EXPECT_EQ(result.status, 1) << result.err;
    return text_lines(result.out);
}

int tcp_listen(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Accepts one client and sends it the lines; the connection then closes.
void serve_once(int listener, const std::vector<std::string>& lines)
{
    const int client = accept(listener, nullptr, nullptr);
    if (client < 0) return;
    const std::string text = [&] {
        std::string t;
        for (const std::string& line : lines) t += trimmed(line) + "\r\n";
        return t;
    }();
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = send(client, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(client);
}

}  // namespace

// By its address, and by a name, which is looked up apart from the screen
// ("localhost" gives ::1 first, which refuses, then 127.0.0.1).
TEST(SourcesE2E, TcpServerGivesTheSerialDevicesFixLines)
{
    const std::vector<std::string> serial = through_serial();
    ASSERT_GT(serial.size(), 5u);
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        TempDir dir;
        Feeder feeder;
        feeder.port = free_local_port(SOCK_STREAM);
        feeder.expectLines = capture().size();
        feeder.feed = [](Feeder* f, int) {
            const int listener = tcp_listen(f->port);
            serve_once(listener, capture());
            close(listener);
        };
        ProgramResult result = run_on(dir, std::string("tcp://") + host + ":" + std::to_string(feeder.port), &feeder);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_EQ(joined(text_lines(result.out)), joined(serial));
    }
}

// Listening on every address, and on the one given.
TEST(SourcesE2E, UdpDatagramsGiveTheSerialDevicesFixLines)
{
    const std::vector<std::string> serial = through_serial();
    for (const char* host : {"", "127.0.0.1"}) {
        SCOPED_TRACE(host);
        TempDir dir;
        Feeder feeder;
        feeder.port = free_local_port(SOCK_DGRAM);
        feeder.expectLines = capture().size();
        feeder.feed = [](Feeder* f, int) {
            // The program listens once the port can no longer be bound here.
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(f->port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const int fd = socket(AF_INET, SOCK_DGRAM, 0);
            for (int i = 0; i < 1000; ++i) {
                const int probe = socket(AF_INET, SOCK_DGRAM, 0);
                const bool free = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
                close(probe);
                if (!free) break;
                usleep(10 * 1000);
            }
            // One sentence a datagram, without its line end, as many senders do.
            for (const std::string& line : capture()) {
                const std::string sentence = trimmed(line);
                sendto(fd, sentence.data(), sentence.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
                usleep(1000);   // the kernel's datagram queue is not the test's subject
            }
            close(fd);
        };
        ProgramResult result = run_on(dir, std::string("udp://") + host + ":" + std::to_string(feeder.port), &feeder);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_EQ(joined(text_lines(result.out)), joined(serial));
    }
}

TEST(SourcesE2E, TcpServerThatGoesAwayAndComesBackIsReconnected)
{
    const std::vector<std::string> serial = through_serial();
    const std::vector<std::string> lines = capture();
    TempDir dir;
    Feeder feeder;
    feeder.port = free_local_port(SOCK_STREAM);
    feeder.expectLines = lines.size();
    feeder.feed = [](Feeder* f, int) {
        const std::vector<std::string> all = capture();
        const size_t half = all.size() / 2;
        int listener = tcp_listen(f->port);
        serve_once(listener, std::vector<std::string>(all.begin(), all.begin() + half));
        close(listener);   // the server goes away
        wait_for_lines(f->rawLog, half, 20000);
        listener = tcp_listen(f->port);
        serve_once(listener, std::vector<std::string>(all.begin() + half, all.end()));
        close(listener);
    };
    ProgramResult result = run_on(dir, "tcp://127.0.0.1:" + std::to_string(feeder.port), &feeder);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(read_lines(dir.file("raw.log")).size(), lines.size());
    // The fix carried over the gap is the only difference there can be:
    // every line of the serial run is there.
    const std::vector<std::string> got = text_lines(result.out);
    const std::set<std::string> have(got.begin(), got.end());
    for (const std::string& line : serial) EXPECT_TRUE(have.count(line)) << line;
}

// The program has read all the receiver sent: nothing waits on its side of the line.
bool wait_until_read(const FakeReceiver& receiver)
{
    for (int i = 0; i < 2000; ++i) {
        int waiting = 0;
        if (ioctl(receiver.slave, FIONREAD, &waiting) == 0 && waiting == 0) return true;
        usleep(10 * 1000);
    }
    return false;
}

// Unplugged in the middle of a sentence: the half that came is dropped, so
// neither the raw log nor the fix sees it joined to the first sentence of
// the receiver plugged in again.
TEST(SourcesE2E, UnpluggedReceiverIsReopenedWhenItComesBack)
{
    const std::vector<std::string> serial = through_serial();
    TempDir dir;
    Feeder feeder;
    feeder.link = dir.file("gps");
    feeder.expectLines = capture().size();
    auto first = std::make_unique<FakeReceiver>();
    make_raw(*first);
    ASSERT_EQ(symlink(first->device.c_str(), feeder.link.c_str()), 0);
    feeder.receiver = first.get();
    static std::unique_ptr<FakeReceiver>* plugged;
    plugged = &first;
    feeder.feed = [](Feeder* f, int) {
        const std::vector<std::string> all = capture();
        const size_t half = all.size() / 2;
        if (!(*plugged)->wait_opened()) return;
        send_lines(**plugged, std::vector<std::string>(all.begin(), all.begin() + half));
        wait_for_lines(f->rawLog, half, 20000);
        const std::string next = trimmed(all[half]);
        send_all(**plugged, next.substr(0, next.size() / 2));
        wait_until_read(**plugged);
        plugged->reset();   // unplugged: the program's side hangs up
        unlink(f->link.c_str());
        auto second = std::make_unique<FakeReceiver>();
        make_raw(*second);
        symlink(second->device.c_str(), f->link.c_str());
        *plugged = std::move(second);
        if (!(*plugged)->wait_opened()) return;
        f->resumed = true;
        send_lines(**plugged, std::vector<std::string>(all.begin() + half, all.end()));
    };
    ProgramResult result = run_on(dir, feeder.link, &feeder);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_TRUE(feeder.resumed) << "the program did not open the receiver again";
    std::vector<std::string> sent;
    for (const std::string& line : capture()) sent.push_back(trimmed(line));
    EXPECT_EQ(joined(read_lines(dir.file("raw.log"))), joined(sent));
    const std::vector<std::string> got = text_lines(result.out);
    const std::set<std::string> have(got.begin(), got.end()), want(serial.begin(), serial.end());
    for (const std::string& line : serial) EXPECT_TRUE(have.count(line)) << line;
    for (const std::string& line : got) EXPECT_TRUE(want.count(line)) << "not a fix of the capture: " << line;
}

TEST(SourcesE2E, DeviceOptionChoosesTheDeviceForOneRun)
{
    const std::vector<std::string> serial = through_serial();
    FakeReceiver receiver;
    make_raw(receiver);
    TempDir dir;
    Feeder feeder;
    feeder.receiver = &receiver;
    feeder.expectLines = capture().size();
    feeder.feed = [](Feeder* f, int) {
        if (f->receiver->wait_opened()) send_lines(*f->receiver, capture());
    };
    ProgramResult result = run_on(dir, "/dev/no-such-gps", &feeder, {"--device", receiver.device});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(joined(text_lines(result.out)), joined(serial));
    // Not saved: the settings keep their own device.
    const std::string cfg = read_file(dir.file("rovan.cfg"));
    EXPECT_NE(cfg.find("Com1Device=/dev/no-such-gps"), std::string::npos) << cfg;
    EXPECT_EQ(cfg.find(receiver.device), std::string::npos) << cfg;
}
