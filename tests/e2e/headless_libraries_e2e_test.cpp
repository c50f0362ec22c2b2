// A headless run must not load the window library: SDL and the display and
// sound libraries it brings would be most of the program's memory. Nor does
// a run that never looks for a receiver load udev (and the systemd,
// compression and cryptography libraries it brings).
#include <gtest/gtest.h>

#include <string>

#include "support/program_run.h"

namespace {

TEST(HeadlessLibraries, AHeadlessRunNeverLoadsTheWindowLibrary)
{
    TempDir dir;
    write_file(dir.file("keys.txt"), "F2\nF1\nAlt+F10\nq\n");
    ProgramRun run;
    // The dynamic loader names every library it loads, at start-up or later.
    run.env = {"LD_DEBUG=libs"};
    run.args = {"--headless", "--config", dir.file("rovan.cfg"), "--keys", dir.file("keys.txt")};
    run.workDir = dir.path;
    const ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err.substr(0, 2000);
    ASSERT_NE(result.err.find("libc.so.6"), std::string::npos) << "the loader did not report its libraries";
    EXPECT_EQ(result.err.find("libSDL2"), std::string::npos);
    EXPECT_EQ(result.err.find("libX11"), std::string::npos);
    EXPECT_EQ(result.err.find("libudev"), std::string::npos);
}

}  // namespace
