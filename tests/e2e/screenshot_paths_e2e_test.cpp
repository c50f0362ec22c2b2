// Relative screenshot names, on the command line and in the key script, are
// taken from the folder the program started in, whatever folder the file
// picker is browsing when they are written.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/program_run.h"

TEST(ScreenshotPathsE2E, RelativeNamesStayInTheStartingFolder)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("maps"));
    write_file(dir.file("maps/city.pcx"), "");
    write_file(dir.file("rovan.cfg"), "[files]\nMap=" + dir.file("maps/city.pcx") + "\n");
    // The picker browses the map's folder; the script ends while it shows.
    write_file(dir.file("keys.txt"), "Alt+F10\ns\nf\nTab\nTab\nCtrl+B\nscreenshot:inside.png\n");
    ProgramRun run;
    run.args = {"--headless", "--config", dir.file("rovan.cfg"), "--keys", "keys.txt", "--screenshot", "end.png"};
    run.workDir = dir.path;
    ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;
    for (const char* name : {"inside.png", "end.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read_png(dir.file(name)).width, 640);
        EXPECT_FALSE(std::filesystem::exists(dir.file(std::string("maps/") + name)));
    }
}
