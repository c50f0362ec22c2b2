// The real binary, headless, on a network source named by a name that a
// name server that never answers is asked for. The program runs in a
// network and mount namespace of its own, where /etc/resolv.conf names a
// name server on its loopback that takes the queries and answers none. The
// key script takes a screenshot every 0.2 s from Start on: no key may be
// held up by the lookup, at Start or at a retry.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scripted_run.h"

namespace {

constexpr int SHOTS = 16;        // 3.2 s: the first lookup gives up, a retry starts another
constexpr double STEP_MS = 200;  // the script's wait between shots
constexpr double HELD_MS = 100;  // the most a key may be held

struct SilentWorld {
    std::string resolvConf;
    std::string uidMap, gidMap;
    bool asRoot = geteuid() == 0;
};

bool write_text(const char* path, const std::string& text)
{
    const int fd = open(path, O_WRONLY);
    if (fd < 0) return false;
    const bool done = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return done;
}

// In the child, before the program starts. A user who may not have
// namespaces gets a user namespace of their own first.
bool enter_silent_world(void* data)
{
    const auto* w = static_cast<const SilentWorld*>(data);
    if (unshare(CLONE_NEWNS | CLONE_NEWNET | (w->asRoot ? 0 : CLONE_NEWUSER)) != 0) return false;
    if (!w->asRoot && (!write_text("/proc/self/setgroups", "deny") || !write_text("/proc/self/uid_map", w->uidMap) ||
                       !write_text("/proc/self/gid_map", w->gidMap)))
        return false;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    if (mount(w->resolvConf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0) return false;
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq loopback{};
    strcpy(loopback.ifr_name, "lo");
    const bool up = ioctl(s, SIOCGIFFLAGS, &loopback) == 0 && (loopback.ifr_flags |= IFF_UP, true) &&
                    ioctl(s, SIOCSIFFLAGS, &loopback) == 0;
    close(s);
    if (!up) return false;
    // The name server: its socket stays open in the program, takes every
    // query and answers none.
    const int server = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return server >= 0 && bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// Bytes waiting at the name server of the program's namespace: the queries it
// was sent.
long queries_waiting(int pid)
{
    std::ifstream table("/proc/" + std::to_string(pid) + "/net/udp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        if (local == "0100007F:0035" && queues.size() == 17) return std::stol(queues.substr(9), nullptr, 16);
    }
    return 0;
}

double mtime_ms(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return -1;
    return st.st_mtim.tv_sec * 1000.0 + st.st_mtim.tv_nsec / 1e6;
}

struct Outcome {
    bool skipped = false;
    bool asked = false;                 // a query reached the name server
    std::vector<double> gapsMs;         // between consecutive shots
};

Outcome run_with_silent_name_server(const std::string& device)
{
    TempDir dir;
    // Short timeouts keep the run short; a lookup still takes a second.
    write_file(dir.file("resolv.conf"), "nameserver 127.0.0.1\noptions timeout:1 attempts:1\n");
    std::string keys = "screenshot:" + dir.file("shot0.png") + "\nF9\n";
    // Real time: the screen is sampled while the lookup hangs.
    for (int i = 1; i <= SHOTS; ++i) keys += "wait:0.2\nscreenshot:" + dir.file("shot" + std::to_string(i) + ".png") + "\n";
    SilentWorld world;
    world.resolvConf = dir.file("resolv.conf");
    world.uidMap = "0 " + std::to_string(geteuid()) + " 1\n";
    world.gidMap = "0 " + std::to_string(getegid()) + " 1\n";
    struct Shared {
        SilentWorld* world;
        bool asked = false;
    } shared{&world};
    ProgramRun run = headless_run(dir, "[comm]\nCom1Device=" + device + "\n",
                                  keys);
    run.timeoutSeconds = 30;
    run.data = &shared;
    run.inChild = [](void* data) { return enter_silent_world(static_cast<Shared*>(data)->world); };
    run.whileRunning = [](int pid, void* data) {
        auto* s = static_cast<Shared*>(data);
        for (int i = 0; i < 600 && !s->asked; ++i) {
            s->asked = queries_waiting(pid) > 0;
            if (!s->asked) usleep(5 * 1000);
        }
    };
    Outcome outcome;
    const ProgramResult result = run_rovan(run);
    if (result.status == 77) {
        outcome.skipped = true;
        return outcome;
    }
    EXPECT_EQ(result.status, 0) << result.err;
    outcome.asked = shared.asked;
    for (int i = 0; i < SHOTS; ++i) {
        const double from = mtime_ms(dir.file("shot" + std::to_string(i) + ".png"));
        const double to = mtime_ms(dir.file("shot" + std::to_string(i + 1) + ".png"));
        outcome.gapsMs.push_back(from < 0 || to < 0 ? 1e9 : to - from);
    }
    return outcome;
}

void expect_no_key_held(const std::string& device)
{
    const Outcome outcome = run_with_silent_name_server(device);
    if (outcome.skipped) GTEST_SKIP() << "no network and mount namespace to be had here";
    EXPECT_TRUE(outcome.asked) << "the name server was never asked";
    for (size_t i = 0; i < outcome.gapsMs.size(); ++i)
        EXPECT_LE(outcome.gapsMs[i], STEP_MS + HELD_MS) << "shot " << i << " to " << i + 1 << (i ? "" : " (Start)");
}

}  // namespace

TEST(SilentNameServerE2E, GpsdByNameHoldsNoKey) { expect_no_key_held("gpsd://gpsd.rovan-test.example"); }

TEST(SilentNameServerE2E, TcpServerByNameHoldsNoKey) { expect_no_key_held("tcp://nmea.rovan-test.example:10110"); }

TEST(SilentNameServerE2E, UdpAddressByNameHoldsNoKey) { expect_no_key_held("udp://nmea.rovan-test.example:10110"); }
