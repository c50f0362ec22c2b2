// What `make demo` and `make test` install: the demo only what it builds
// and runs with, the tests their tools too; a gpsd that the install brings
// is masked before it arrives and disabled after, so that it never takes a
// receiver plugged into the machine. The installer runs on stand-ins for
// dpkg-query, apt-get, deb-systemd-helper and sudo that log what they are
// asked.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/tool_run.h"

namespace fs = std::filesystem;

namespace {

const char* const GPSD_UNITS[] = {"gpsd.service", "gpsd.socket", "gpsdctl@.service"};

void write_script(const std::string& path, const std::string& body)
{
    write_file(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
}

// The stand-ins: installed packages are the lines of `installed`; apt-get
// logs its arguments, its environment's DEBIAN_FRONTEND and which of
// gpsd's units stood masked when it ran.
struct FakeSystem {
    TempDir dir;
    std::string bin = dir.file("bin"), units = dir.file("units"), installed = dir.file("installed"),
                log = dir.file("log");
    explicit FakeSystem(const std::string& alreadyInstalled)
    {
        fs::create_directories(bin);
        write_file(installed, alreadyInstalled);
        write_file(log, "");
        write_script(bin + "/dpkg-query", "grep -qx \"$3\" " + installed + " && echo 'install ok installed'\nexit 0\n");
        std::string apt = "echo \"apt-get $* ($DEBIAN_FRONTEND)\" >> " + log + "\n";
        for (const char* unit : GPSD_UNITS)
            apt += "[ \"$(readlink " + units + "/" + unit + ")\" = /dev/null ] && echo 'masked " + unit + "' >> " + log +
                   "\n";
        apt += "[ \"$1\" = install ] && shift 3 && for p in \"$@\"; do echo $p >> " + installed + "; done\nexit 0\n";
        write_script(bin + "/apt-get", apt);
        write_script(bin + "/deb-systemd-helper", "echo \"deb-systemd-helper $*\" >> " + log + "\n");
        write_script(bin + "/sudo", "exec \"$@\"\n");
    }
    ProgramResult install(const std::vector<std::string>& packages) const
    {
        std::vector<std::string> argv{ROVAN_SOURCE_DIR "/tools/install_packages.sh"};
        argv.insert(argv.end(), packages.begin(), packages.end());
        return run_program(argv, {"PATH=" + bin + ":" + std::getenv("PATH"), "ROVAN_SYSTEMD_ETC=" + units,
                                  "DEBIAN_FRONTEND="});
    }
};

std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool has(const std::vector<std::string>& list, const std::string& word)
{
    return std::find(list.begin(), list.end(), word) != list.end();
}

// The packages that `make -n TARGET` would have the installer fetch, and
// the whole plan.
std::vector<std::string> packages_of(const std::string& target, std::string* plan)
{
    ProgramResult dry = run_program({"make", "--no-print-directory", "-n", "-C", ROVAN_SOURCE_DIR, target});
    EXPECT_EQ(dry.status, 0) << dry.err;
    *plan = dry.out;
    for (const std::string& line : text_lines(dry.out))
        if (line.rfind("tools/install_packages.sh ", 0) == 0) return words(line.substr(line.find(' ')));
    ADD_FAILURE() << "no install in\n" << dry.out;
    return {};
}

}  // namespace

TEST(Setup, AGpsdThisInstallBringsIsMaskedBeforeAndDisabledAfter)
{
    FakeSystem system("");
    ProgramResult run = system.install({"cmake", "gpsd", "gpsd-clients"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // The masks stand before anything is fetched, and still when the package is in.
    EXPECT_EQ(read_lines(system.log), (std::vector<std::string>{
                                          "apt-get update -qq ()",
                                          "masked gpsd.service",
                                          "masked gpsd.socket",
                                          "masked gpsdctl@.service",
                                          "apt-get install -y -qq cmake gpsd gpsd-clients (noninteractive)",
                                          "masked gpsd.service",
                                          "masked gpsd.socket",
                                          "masked gpsdctl@.service",
                                          "deb-systemd-helper disable gpsd.service gpsd.socket",
                                      }));
    EXPECT_NE(run.out.find("systemctl unmask"), std::string::npos) << run.out;
}

TEST(Setup, AGpsdAlreadyHereAndTheUsersOwnUnitsAreLeftAsTheyWere)
{
    {
        SCOPED_TRACE("gpsd installed before: only the rest comes, nothing masked");
        FakeSystem system("gpsd\n");
        ASSERT_EQ(system.install({"cmake", "gpsd"}).status, 0);
        EXPECT_EQ(read_lines(system.log),
                  (std::vector<std::string>{"apt-get update -qq ()", "apt-get install -y -qq cmake (noninteractive)"}));
        EXPECT_FALSE(fs::exists(system.units));
    }
    {
        SCOPED_TRACE("nothing missing: apt is not asked");
        FakeSystem system("cmake\ngpsd\n");
        ProgramResult run = system.install({"cmake", "gpsd"});
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(read_file(system.log), "");
        EXPECT_EQ(run.out, "");
    }
    {
        SCOPED_TRACE("a socket unit of the user's own stays");
        FakeSystem system("");
        fs::create_directories(system.units);
        write_file(system.units + "/gpsd.socket", "[Socket]\nListenStream=127.0.0.1:2947\n");
        ASSERT_EQ(system.install({"gpsd"}).status, 0);
        EXPECT_EQ(read_file(system.units + "/gpsd.socket"), "[Socket]\nListenStream=127.0.0.1:2947\n");
        EXPECT_EQ(fs::read_symlink(system.units + "/gpsd.service"), "/dev/null");
    }
}

TEST(Setup, TheDemoInstallsWhatItBuildsWithAndBuildsEveryProgram)
{
    std::string demoPlan, testPlan;
    const std::vector<std::string> demo = packages_of("demo", &demoPlan);
    const std::vector<std::string> test = packages_of("test", &testPlan);
    // The build's libraries and fonts, and what draws the charts.
    for (const char* needed : {"g++", "libsdl2-dev", "libgps-dev", "libpugixml-dev", "libgdal-dev",
                               "console-setup-linux", "gmt", "gmt-gshhg-high", "ghostscript", "gdal-bin"})
        EXPECT_TRUE(has(demo, needed)) << needed;
    // No daemon, no test tool.
    for (const char* testOnly : {"gpsd", "gpsd-clients", "python3-gps", "xvfb", "xdotool", "libgtest-dev", "clang",
                                 "gpsbabel", "desktop-file-utils"}) {
        EXPECT_FALSE(has(demo, testOnly)) << testOnly;
        EXPECT_TRUE(has(test, testOnly)) << testOnly;
    }
    for (const std::string& package : demo) EXPECT_TRUE(has(test, package)) << package;
    // The build makes every program (rovan-gpx among them), not a chosen few.
    EXPECT_NE(demoPlan.find("\nninja -C build/release\n"), std::string::npos) << demoPlan;
}
