// The Debian packages: built by CPack from this build's own programs,
// rovan (the program, the simulator, the GPX tool) and rovan-mapmake (the
// map maker, the one that needs GDAL) hold their programs, man pages,
// copyright file and changelog; dependencies are found by dpkg-shlibdeps,
// the programs run from a scratch root where each was unpacked, and
// lintian finds nothing wrong with either.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "rovan_version.h"
#include "support/tool_run.h"

namespace fs = std::filesystem;

namespace {

// The packages CPack makes from this build, by name (rovan, rovan-mapmake).
std::map<std::string, std::string> make_packages(const TempDir& dir)
{
    std::map<std::string, std::string> debs;
    ProgramResult made =
        run_program({"cpack", "-G", "DEB", "--config", ROVAN_BUILD_DIR "/CPackConfig.cmake", "-B", dir.file("out")});
    EXPECT_EQ(made.status, 0) << made.out << made.err;
    for (const auto& entry : fs::directory_iterator(dir.file("out")))
        if (entry.path().extension() == ".deb") {
            const std::string name = entry.path().filename().string();
            debs[name.substr(0, name.find('_'))] = entry.path().string();
        }
    return debs;
}

}  // namespace

TEST(Package, TwoPackagesHoldTheProgramsAndTheirPagesAndRunUnpacked)
{
    TempDir dir;
    const std::map<std::string, std::string> debs = make_packages(dir);
    ASSERT_EQ(debs.size(), 2u);
    ASSERT_TRUE(debs.count("rovan") && debs.count("rovan-mapmake"));

    struct Holds {
        const char* package;
        std::vector<std::string> files, programs;
    };
    const Holds holds[] = {
        {"rovan",
         {"./usr/bin/rovan", "./usr/bin/rovan-gpx", "./usr/bin/rovan-sim", "./usr/share/man/man1/rovan.1.gz",
          "./usr/share/man/man1/rovan-gpx.1.gz", "./usr/share/man/man1/rovan-sim.1.gz",
          "./usr/share/applications/rovan.desktop", "./usr/share/doc/rovan/copyright",
          "./usr/share/doc/rovan/changelog.gz"},
         {"rovan", "rovan-gpx", "rovan-sim"}},
        {"rovan-mapmake",
         {"./usr/bin/rovan-mapmake", "./usr/share/man/man1/rovan-mapmake.1.gz",
          "./usr/share/doc/rovan-mapmake/copyright", "./usr/share/doc/rovan-mapmake/changelog.gz"},
         {"rovan-mapmake"}},
    };
    for (const Holds& h : holds) {
        SCOPED_TRACE(h.package);
        const std::string& deb = debs.at(h.package);
        ProgramResult contents = run_program({"dpkg-deb", "-c", deb});
        ASSERT_EQ(contents.status, 0) << contents.err;
        for (const std::string& file : h.files)
            EXPECT_NE(contents.out.find(file + "\n"), std::string::npos) << file << "\n" << contents.out;
        const std::string root = dir.file(std::string("root-") + h.package);
        ASSERT_EQ(run_program({"dpkg", "-x", deb, root}).status, 0);
        for (const std::string& program : h.programs) {
            ProgramResult version = run_program({root + "/usr/bin/" + program, "--version"});
            EXPECT_EQ(version.status, 0) << program << ": " << version.err;
            EXPECT_EQ(version.out, program + " " + ROVAN_VERSION + "\n");
        }
    }

    // Computed from the programs' own libraries, not listed by hand: only
    // the map maker brings GDAL.
    ProgramResult depends = run_program({"dpkg-deb", "-f", debs.at("rovan"), "Depends"});
    EXPECT_NE(depends.out.find("libsdl2"), std::string::npos) << depends.out;
    EXPECT_NE(depends.out.find("libpugixml"), std::string::npos) << depends.out;
    EXPECT_EQ(depends.out.find("gdal"), std::string::npos) << depends.out;
    ProgramResult mapmakeDepends = run_program({"dpkg-deb", "-f", debs.at("rovan-mapmake"), "Depends"});
    EXPECT_NE(mapmakeDepends.out.find("libgdal"), std::string::npos) << mapmakeDepends.out;

    // Installed, the program keeps its settings in the user's folder, never
    // beside itself in the system's.
    const std::string root = dir.file("root-rovan");
    write_file(dir.file("keys.txt"), "");
    ProgramResult run = run_program({root + "/usr/bin/rovan", "--headless", "--keys", dir.file("keys.txt")},
                                    {"XDG_CONFIG_HOME=" + dir.file("config")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir.file("config/rovan/rovan.cfg")));
    EXPECT_FALSE(fs::exists(root + "/usr/bin/rovan.cfg"));
}

TEST(Package, LintianFindsNoErrorOrWarning)
{
    if (access("/usr/bin/lintian", X_OK) != 0) GTEST_SKIP() << "lintian is not installed";
    TempDir dir;
    const std::map<std::string, std::string> debs = make_packages(dir);
    ASSERT_EQ(debs.size(), 2u);
    for (const auto& [name, deb] : debs) {
        // Errors and warnings only (lintian's default); its complaint about
        // running as root is no finding of the package's.
        ProgramResult lint = run_program({"lintian", "--fail-on", "error,warning", deb});
        EXPECT_EQ(lint.status, 0) << name << ":\n" << lint.out << lint.err;
        for (const std::string& line : text_lines(lint.out))
            EXPECT_TRUE(line.rfind("E:", 0) != 0 && line.rfind("W:", 0) != 0) << name << ": " << line;
    }
}
