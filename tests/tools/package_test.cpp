// The Debian package: built by CPack from this build's own programs, it
// holds the programs, their man pages and the desktop entry, its
// dependencies are found by dpkg-shlibdeps, and the programs run from a
// scratch root where it was unpacked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "rovan_version.h"
#include "support/tool_run.h"

namespace fs = std::filesystem;

TEST(Package, DebHoldsTheProgramsAndManPagesAndRunsUnpacked)
{
    TempDir dir;
    ProgramResult made =
        run_program({"cpack", "-G", "DEB", "--config", ROVAN_BUILD_DIR "/CPackConfig.cmake", "-B", dir.file("out")});
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    std::string deb;
    for (const auto& entry : fs::directory_iterator(dir.file("out")))
        if (entry.path().extension() == ".deb") deb = entry.path().string();
    ASSERT_NE(deb, "") << made.out;

    ProgramResult contents = run_program({"dpkg-deb", "-c", deb});
    ASSERT_EQ(contents.status, 0) << contents.err;
    for (const char* file : {"./usr/bin/rovan", "./usr/bin/rovan-gpx", "./usr/bin/rovan-sim", "./usr/bin/rovan-mapmake",
                             "./usr/share/man/man1/rovan.1.gz", "./usr/share/man/man1/rovan-gpx.1.gz",
                             "./usr/share/man/man1/rovan-sim.1.gz", "./usr/share/man/man1/rovan-mapmake.1.gz",
                             "./usr/share/applications/rovan.desktop"})
        EXPECT_NE(contents.out.find(std::string(file) + "\n"), std::string::npos) << file << "\n" << contents.out;

    // Computed from the programs' own libraries, not listed by hand.
    ProgramResult depends = run_program({"dpkg-deb", "-f", deb, "Depends"});
    EXPECT_NE(depends.out.find("libsdl2"), std::string::npos) << depends.out;
    EXPECT_NE(depends.out.find("libpugixml"), std::string::npos) << depends.out;
    EXPECT_NE(depends.out.find("libgdal"), std::string::npos) << depends.out;

    const std::string root = dir.file("root");
    ASSERT_EQ(run_program({"dpkg", "-x", deb, root}).status, 0);
    ProgramResult version = run_program({root + "/usr/bin/rovan", "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("rovan ") + ROVAN_VERSION + "\n");
    ProgramResult gpxVersion = run_program({root + "/usr/bin/rovan-gpx", "--version"});
    EXPECT_EQ(gpxVersion.out, std::string("rovan-gpx ") + ROVAN_VERSION + "\n");

    // Installed, the program keeps its settings in the user's folder, never
    // beside itself in the system's.
    write_file(dir.file("keys.txt"), "");
    ProgramResult run = run_program({root + "/usr/bin/rovan", "--headless", "--keys", dir.file("keys.txt")},
                                    {"XDG_CONFIG_HOME=" + dir.file("config")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir.file("config/rovan/rovan.cfg")));
    EXPECT_FALSE(fs::exists(root + "/usr/bin/rovan.cfg"));
}
