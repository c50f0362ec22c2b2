// The real binary, headless, reading a real gpsd: gpsfake runs gpsd on a
// free local port and feeds it a capture over and over; the program's
// gpsd://127.0.0.1:PORT source must show every fix the capture shows
// through a pseudo-terminal.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "support/fake_receiver.h"
#include "support/held_start.h"
#include "support/local_port.h"
#include "support/scripted_run.h"

namespace {

const char* const CAPTURE = "bu353-glonass.log";

bool gpsfake_installed() { return access("/usr/bin/gpsfake", X_OK) == 0; }

bool answers(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return up;
}

// gpsfake and its gpsd in a process group of their own, ended together.
struct Gpsfake {
    pid_t pid = -1;
    int port = 0;
    explicit Gpsfake(const std::string& capture)
    {
        port = free_local_port();
        pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
            // Fast, and over and over: the program sees whole cycles
            // whenever it connects.
            const std::string portText = std::to_string(port);
            execl("/usr/bin/gpsfake", "gpsfake", "-q", "-s", "115200", "-P", portText.c_str(), capture.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        setpgid(pid, pid);
        for (int i = 0; i < 1000 && !answers(port); ++i) usleep(10 * 1000);
    }
    ~Gpsfake()
    {
        if (pid <= 0) return;
        kill(-pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        kill(-pid, SIGKILL);   // a gpsd left behind
    }
};

struct FeedRun {
    const FakeReceiver* receiver = nullptr;
    std::string rawLog;
    size_t lines = 0;
};

ProgramResult run_until(const TempDir& dir, const std::string& device, FeedRun* plan)
{
    plan->rawLog = dir.file("raw.log");
    // The wait is the run's whole length: the test ends the run itself.
    ProgramRun run = headless_run(dir, "[comm]\nCom1Device=" + device + "\n",
                                  "F9\nwait:60\n",
                                  {"--print-summary", plan->rawLog});
    run.data = plan;
    run.whileRunning = [](int pid, void* data) {
        auto* p = static_cast<FeedRun*>(data);
        if (p->receiver) {
            for (int i = 0; i < 1000; ++i) {
                struct termios tio {};
                if (tcgetattr(p->receiver->slave, &tio) == 0 && cfgetospeed(&tio) == B4800) break;
                usleep(10 * 1000);
            }
            usleep(100 * 1000);
            for (const std::string& line : capture_lines(CAPTURE)) send_all(*p->receiver, trimmed(line) + "\r\n");
        }
        wait_for_lines(p->rawLog, p->lines, 20000);
        kill(pid, SIGTERM);
    };
    return run_rovan(run);
}

// A summary line's position and its time: what a sentence brought, whatever
// came before it.
std::string position_and_time(const std::string& line)
{
    const size_t second = line.find(" | ", line.find(" | ") + 3);
    return line.substr(0, second) + " @ " + line.substr(line.size() >= 8 ? line.size() - 8 : 0);
}

}  // namespace

TEST(GpsdSourceE2E, RealGpsdGivesTheFixesOfTheSerialDevice)
{
    if (!gpsfake_installed()) GTEST_SKIP() << "gpsfake is not installed (Debian packages gpsd and python3-gps)";
    const std::vector<std::string> lines = capture_lines(CAPTURE);

    FakeReceiver receiver;
    struct termios tio {};
    tcgetattr(receiver.slave, &tio);
    cfmakeraw(&tio);
    cfsetospeed(&tio, B38400);
    tcsetattr(receiver.slave, TCSANOW, &tio);
    TempDir serialDir;
    FeedRun serialRun{&receiver, "", lines.size()};
    ProgramResult serial = run_until(serialDir, receiver.device, &serialRun);
    ASSERT_EQ(serial.status, 1) << serial.err;

    Gpsfake gpsd(capture_path(CAPTURE));
    ASSERT_TRUE(answers(gpsd.port)) << "gpsfake did not start a gpsd";
    TempDir gpsdDir;
    FeedRun gpsdRun{nullptr, "", 3 * lines.size()};   // three cycles at least: each fix is in a whole one
    ProgramResult viaGpsd = run_until(gpsdDir, "gpsd://127.0.0.1:" + std::to_string(gpsd.port), &gpsdRun);
    ASSERT_EQ(viaGpsd.status, 1) << viaGpsd.err;

    std::set<std::string> seen;
    for (const std::string& line : text_lines(viaGpsd.out)) seen.insert(position_and_time(line));
    const std::vector<std::string> expected = text_lines(serial.out);
    ASSERT_FALSE(expected.empty());
    for (const std::string& line : expected) {
        // Before the first position the serial run shows none; gpsd's cycles always follow one.
        if (line.rfind("N 00\u00B0 00' 00\"", 0) == 0) continue;
        EXPECT_TRUE(seen.count(position_and_time(line))) << line;
    }
}
