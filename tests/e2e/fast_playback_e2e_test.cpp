// Playback at the highest time scale must end on the screen a slow
// playback of the same log ends on, in the Location view and on the map.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "map/pcx_fixture.h"
#include "support/program_run.h"

namespace {

// Six fixes a second apart, moving east, inside the area map.
std::string drive_log()
{
    std::string log;
    for (int s = 0; s < 6; ++s)
        log += "$GPRMC,1200" + std::string(s < 10 ? "0" : "") + std::to_string(s) + ",A,4525.000,N,1223" +
               std::to_string(s) + ".500,W,022.4,084.4,230394,003.1,W\n";
    return log;
}

Picture played_screen(const TempDir& dir, const std::string& viewKey, int timeScale)
{
    const std::string shot = dir.file("end-" + viewKey + "-" + std::to_string(timeScale) + ".png");
    const std::string name = viewKey + "-" + std::to_string(timeScale);
    write_file(dir.file(name + ".cfg"), "[misc]\nTimeScale=" + std::to_string(timeScale) + "\n[files]\nLog=" +
                                          dir.file("drive.log") + "\nMap=" + dir.file("area.pcx") + "\n");
    // Tracking > Enable Log Playback, Start; the end of the log stops it.
    write_file(dir.file(name + ".keys"),
               viewKey + "\nAlt+F10\nt\np\nF9\nwait-until:stopped\nscreenshot:" + shot + "\nAlt+F10\nq\n");
    ProgramRun run;
    run.args = {"--headless", "--config", dir.file(name + ".cfg"), "--keys", dir.file(name + ".keys"), "--clock",
                "2026-12-21T09:05:30"};
    run.workDir = dir.path;
    const ProgramResult result = run_rovan(run);
    EXPECT_EQ(result.status, 0) << result.err;
    return read_png(shot);
}

TEST(FastPlayback, EndsOnTheScreenASlowPlaybackEndsOn)
{
    TempDir dir;
    write_file(dir.file("drive.log"), drive_log());
    ASSERT_TRUE(write_area_map(dir.file("area.pcx")));
    // The slow one sleeps between the fixes (five seconds' span in about a sixth of a second).
    const std::string views[] = {"F1", "F3"};
    const int scales[] = {32, 32767};
    Picture shots[2][2];
    std::vector<std::thread> runs;
    for (int v = 0; v < 2; ++v)
        for (int s = 0; s < 2; ++s)
            runs.emplace_back([&, v, s] { shots[v][s] = played_screen(dir, views[v], scales[s]); });
    for (std::thread& run : runs) run.join();
    for (int v = 0; v < 2; ++v) {
        SCOPED_TRACE(views[v]);
        const Picture& slow = shots[v][0];
        const Picture& fast = shots[v][1];
        ASSERT_GT(slow.width, 0);
        ASSERT_EQ(slow.width, fast.width);
        ASSERT_EQ(slow.height, fast.height);
        // Below the title line, whose clock runs on its own.
        int differing = 0;
        for (int y = 12; y < slow.height; ++y)
            for (int x = 0; x < slow.width; ++x) differing += slow.at(x, y) != fast.at(x, y);
        EXPECT_EQ(differing, 0);
    }
    EXPECT_NE(shots[0][1].pixels, shots[1][1].pixels) << "the map was not shown";
}

}  // namespace
