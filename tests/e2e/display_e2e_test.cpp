// A display that is named but cannot be opened (a stale DISPLAY over SSH):
// the program says so and ends, instead of running in no window at all.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/program_run.h"

TEST(DisplayE2E, ADisplayThatCannotBeOpenedEndsTheProgramWithTheReason)
{
    TempDir dir;
    write_file(dir.file("keys.txt"), "");
    ProgramRun run;
    run.args = {"--config", dir.file("rovan.cfg"), "--keys", dir.file("keys.txt")};
    // No X server listens on this display; SDL's own fallbacks show nothing.
    run.env = {"DISPLAY=:9876", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "ASAN_OPTIONS=detect_leaks=0"};
    ProgramResult result = run_rovan(run);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("Fatal error: Can't open a window on display :9876: "), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("rovan.cfg"))) << "a failed start saves nothing";
}
