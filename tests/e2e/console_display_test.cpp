// A board on its console: no display variable, a DRM device named. The
// program asks SDL for its kmsdrm driver and, where that cannot show the
// screen (no DRM device SDL can use here), runs headless and says why.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/program_run.h"

TEST(ConsoleDisplayE2E, KmsdrmIsAskedForAndItsFailureRunsHeadless)
{
    TempDir dir;
    mkdir(dir.file("dri").c_str(), 0755);
    write_file(dir.file("dri/card0"), "");
    const std::string noDesktop[] = {"DISPLAY=", "WAYLAND_DISPLAY=", "ROVAN_DRM_DIR=" + dir.file("dri")};
    const struct {
        const char* legend;
        std::vector<std::string> args;
        bool console;   // the kmsdrm driver is tried
    } cases[] = {
        {"a DRM device and no display variable", {}, true},
        {"--headless still forces headless", {"--headless"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        const std::string shot = dir.file(std::string(c.console ? "console" : "headless") + ".png");
        ProgramRun run;
        run.args = c.args;
        for (const std::string& a : {std::string("--config"), dir.file("rovan.cfg"), std::string("--screenshot"), shot})
            run.args.push_back(a);
        run.env.assign(std::begin(noDesktop), std::end(noDesktop));
        // The X and DRM libraries keep allocations to the end of the process.
        run.env.push_back("ASAN_OPTIONS=detect_leaks=0");
        const ProgramResult result = run_rovan(run);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(read_png(shot).width, 640) << "ran headless to the end";
        if (c.console) {
            EXPECT_NE(result.err.find("rovan: can't show the screen on the console through SDL's kmsdrm driver (" +
                                      dir.file("dri/card0") + "): "),
                      std::string::npos)
                << result.err;
            // SDL's own answer, which names the driver it was asked for.
            EXPECT_NE(result.err.find("kmsdrm not available"), std::string::npos) << result.err;
            EXPECT_NE(result.err.find("; running without a window\n"), std::string::npos) << result.err;
        } else {
            EXPECT_EQ(result.err, "");
        }
    }
}
