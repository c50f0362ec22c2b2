// Keys in the real binary's waypoint dialogs: Enter on the match list of a
// search, and a waypoint name typed with letters beyond ASCII.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_run.h"

namespace {

struct WaypointRun {
    TempDir dir;
    WaypointRun()
    {
        write_file(dir.file("user.way"), "-3330.5000 -15112.2500 10.0 Harbour Bridge\n");
        write_file(dir.file("master.way"), "-3742.0000 -14458.0000 31.0 @town Bridgewater\n");
        write_file(dir.file("rovan.cfg"), "");
    }
    ProgramResult keys(const std::string& script)
    {
        write_file(dir.file("keys.txt"), script);
        ProgramRun run;
        run.args = {"--headless", "--config", dir.file("rovan.cfg"), "--keys", dir.file("keys.txt")};
        run.workDir = dir.path;
        return run_rovan(run);
    }
    std::string setting(const std::string& key) const
    {
        for (const std::string& line : read_lines(dir.file("rovan.cfg")))
            if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
        return "(none)";
    }
};

}  // namespace

TEST(DialogKeysE2E, EnterOnTheMatchListChoosesTheWaypoint)
{
    WaypointRun run;
    // Waypoints > Pick, search "ridge": two matches, the user file's first.
    ProgramResult result = run.keys("Alt+F10\nw\np\ntext:ridge\nEnter\nEnter\nDown\nEnter\nAlt+F10\nq\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(run.setting("WayName"), "Bridgewater");
    EXPECT_EQ(run.setting("WayLoc"), "-3742.0000 -14458.0000 31.0");
}
