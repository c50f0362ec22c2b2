// The real binary, headless, with the map file cut short or replaced by
// something else while the Map view shows it: coming back to the view shows
// the rows that are left, or names a file that is no map, and nothing breaks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "map/map_index.h"
#include "map/pcx_fixture.h"
#include "map/pcx_map.h"
#include "platform/screen/screen.h"
#include "support/program_run.h"
#include "support/screen_check.h"
#include "support/scripted_run.h"

namespace {

constexpr int ROWS_LEFT = 40;

struct Change {
    std::string map, shown;
    bool cut = false;   // else replaced by a text file
    bool done = false;
};

// Once the Map view has been shown, the map changes under it; the script
// then goes to the Location view and back, which opens the map again.
ProgramResult run_with_change(const TempDir& dir, Change* change)
{
    ProgramRun run = headless_run(dir, "[files]\nMap=" + change->map + "\n",
                                  "F3\nscreenshot:" + change->shown + "\nwait-until:file=" + change->shown +
                                      ".changed\nF1\nF3\nscreenshot:" +
                                         dir.file("after.png") + "\nEnter\nAlt+F10\nq\n");
    run.data = change;
    run.whileRunning = [](int, void* data) {
        auto* c = static_cast<Change*>(data);
        for (int i = 0; i < 1000 && !std::filesystem::exists(c->shown); ++i) usleep(10 * 1000);
        if (c->cut) {
            // The index written at the first opening says where the rows start.
            const std::string index = read_file(map_index_path(c->map));
            if (index.size() < 4 * (ROWS_LEFT + 1)) return;
            const auto* at = reinterpret_cast<const unsigned char*>(index.data()) + 4 * ROWS_LEFT;
            const unsigned end = at[0] | at[1] << 8 | at[2] << 16 | static_cast<unsigned>(at[3]) << 24;
            std::filesystem::resize_file(c->map, end);
        } else {
            write_file(c->map, "not a map\n");
        }
        c->done = true;
        write_file(c->shown + ".changed", "");
    };
    return run_rovan(run);
}

}  // namespace

TEST(MapFileChangedE2E, AMapCutShortShowsTheRowsThatAreLeft)
{
    TempDir dir;
    Change change{dir.file("area.pcx"), dir.file("shown.png"), true};
    ASSERT_TRUE(write_area_map(change.map));
    ProgramResult result = run_with_change(dir, &change);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_TRUE(change.done);

    // The map's window starts below the title bar, at the map's top-left
    // corner; the marker stands at that corner, so the first columns are left out.
    Picture after = read_png(dir.file("after.png"));
    ASSERT_EQ(after.width, SCREEN_WIDTH);
    EXPECT_TRUE(title_begins_with(after, "ROVAN 1.7 - Map"));
    int wrong = 0;
    for (int y = 0; y < ROWS_LEFT; ++y)
        for (int x = 64; x < SCREEN_WIDTH; ++x) wrong += after.at(x, 11 + y) != map_pattern(x, y);
    EXPECT_EQ(wrong, 0);
}

TEST(MapFileChangedE2E, AMapReplacedByAFileTooShortForAMapIsNamedInAnErrorBox)
{
    TempDir dir;
    Change change{dir.file("area.pcx"), dir.file("shown.png"), false};
    ASSERT_TRUE(write_area_map(change.map));
    ProgramResult result = run_with_change(dir, &change);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_TRUE(change.done);
    EXPECT_TRUE(shows_message_box(read_png(dir.file("after.png")), "Error",
                                  "Problem opening map file:|" + change.map));
}
