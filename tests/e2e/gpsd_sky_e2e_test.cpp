// The real binary on the Satellites view through a real gpsd (gpsfake
// replaying a GPS and GLONASS receiver) and through a pseudo-terminal: the
// same sentences give the same sky, GLONASS satellites the GNGSA lists as
// used drawn inverted on both.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/screen/screen.h"
#include "support/fake_receiver.h"
#include "support/local_port.h"
#include "support/screen_check.h"
#include "support/scripted_run.h"

namespace {

// One second of bu353-glonass: GPS and GLONASS used lists in two GNGSAs,
// then both constellations' satellite sets.
const std::vector<std::string> EPOCH = {
    "$GPGGA,081415.000,5541.1965,N,03737.2923,E,1,6,2.56,66.2,M,14.5,M,,*64",
    "$GNGSA,A,3,03,19,27,13,,,,,,,,,2.75,2.56,1.00*10",
    "$GNGSA,A,3,88,87,,,,,,,,,,,2.75,2.56,1.00*13",
    "$GNRMC,081415.000,A,5541.1965,N,03737.2923,E,0.39,332.00,260514,,,A*71",
    "$GPGSV,3,1,12,08,88,068,,07,59,081,24,28,41,187,,05,40,260,*7E",
    "$GPGSV,3,2,12,26,36,297,,03,27,059,14,19,24,073,16,27,19,040,23*7C",
    "$GPGSV,3,3,12,10,19,202,,13,15,129,23,21,06,346,,15,04,307,*7E",
    "$GLGSV,3,1,10,79,81,336,,69,50,211,,70,47,307,,78,33,058,*6D",
    "$GLGSV,3,2,10,80,30,251,,88,24,068,23,87,19,015,17,68,07,177,*6C",
    "$GLGSV,3,3,10,71,06,339,,81,03,117,27*65",
};
constexpr int EPOCHS = 3;

std::string shot_keys(const std::string& shotPath)
{
    return "F4\nF9\nwait-until:lines=" + std::to_string(EPOCHS * EPOCH.size()) + "\nscreenshot:" + shotPath +
           "\nF9\nAlt+F10\nq\n";
}

bool accepts(int port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    close(s);
    return ok;
}

// gpsfake (and the gpsd it starts) in a process group of its own, looping
// the log until the group is ended.
struct GpsFake {
    pid_t pid = -1;
    explicit GpsFake(const std::string& log, int port)
    {
        pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            const std::string p = std::to_string(port);
            execl("/usr/bin/gpsfake", "gpsfake", "-q", "-P", p.c_str(), "-c", "0.05", log.c_str(), nullptr);
            _exit(127);
        }
        if (pid > 0) setpgid(pid, pid);
    }
    ~GpsFake()
    {
        if (pid <= 0) return;
        kill(-pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

// Title and status line aside (the clock, the source's words), the screens.
bool same_sky(const Picture& a, const Picture& b, int* differing)
{
    *differing = 0;
    if (a.width != b.width || a.height != b.height) return false;
    for (int y = 12; y < 180; ++y)
        for (int x = 0; x < a.width; ++x) *differing += a.at(x, y) != b.at(x, y);
    return *differing == 0;
}

}  // namespace

TEST(GpsdSkyE2E, GlonassUsedMarksThroughGpsdAsThroughAPseudoTerminal)
{
    if (access("/usr/bin/gpsfake", X_OK) != 0) GTEST_SKIP() << "gpsfake is not installed";
    std::vector<std::string> lines;
    for (int i = 0; i < EPOCHS; ++i)
        for (const std::string& line : EPOCH) lines.push_back(line + "\r\n");

    // Through a pseudo-terminal.
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    TempDir ptyDir;
    const std::string ptyShot = ptyDir.file("pty.png");
    ProgramRun run = headless_run(ptyDir, "[comm]\nCom1Device=" + receiver.device + "\n", shot_keys(ptyShot));
    ReceiverFeed feed{&receiver, lines, 2};
    run.data = &feed;
    run.whileRunning = feed_once_opened;
    ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;
    const Picture byPty = read_png(ptyShot);
    ASSERT_EQ(byPty.width, SCREEN_WIDTH);

    // Used satellites come first in the channels, the strongest first:
    // 27, 13 and GLONASS 88 at 23 dB-Hz, then 87.
    const char* const usedFirst[] = {"27", "13", "88", "87", "19", "03"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(text_difference(byPty, 330 + 24 * i, 119, FONT_SMALL, COLOR_WHITE, usedFirst[i]), 0) << usedFirst[i];

    // Through gpsd, the same epoch looped by gpsfake.
    TempDir gpsdDir;
    write_file(gpsdDir.file("glonass.log"), [&lines] {
        std::string text;
        for (size_t i = 0; i < EPOCH.size(); ++i) text += lines[i];
        return text;
    }());
    const int port = free_local_port();
    GpsFake fake(gpsdDir.file("glonass.log"), port);
    ASSERT_GT(fake.pid, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!accepts(port) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(accepts(port)) << "gpsd did not listen on " << port;

    const std::string gpsdShot = gpsdDir.file("gpsd.png");
    result = run_scripted(gpsdDir, "[comm]\nCom1Device=gpsd://127.0.0.1:" + std::to_string(port) + "\n",
                          shot_keys(gpsdShot));
    ASSERT_EQ(result.status, 0) << result.err;
    const Picture byGpsd = read_png(gpsdShot);
    int differing = 0;
    EXPECT_TRUE(same_sky(byPty, byGpsd, &differing)) << differing << " pixels differ";
    if (const char* keep = getenv("ROVAN_TEST_DUMP")) {
        write_file(std::string(keep) + "/sky-pty.png", read_file(ptyShot));
        write_file(std::string(keep) + "/sky-gpsd.png", read_file(gpsdShot));
    }
}
