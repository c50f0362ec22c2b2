// Keys in the real binary's waypoint dialogs: Enter on the match list of a
// search, and a waypoint name typed with letters beyond ASCII.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/keys.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_draw.h"
#include "support/program_run.h"
#include "support/scripted_run.h"

namespace {

struct WaypointRun {
    TempDir dir;
    WaypointRun()
    {
        write_file(dir.file("user.way"), "-3330.5000 -15112.2500 10.0 Harbour Bridge\n");
        write_file(dir.file("master.way"), "-3742.0000 -14458.0000 31.0 @town Bridgewater\n");
    }
    ProgramResult keys(const std::string& script)
    {
        ProgramRun run = headless_run(dir, "",
                                      script);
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

TEST(DialogKeysE2E, ANameTypedBeyondAsciiIsSavedAndShownInCodePage437)
{
    WaypointRun run;
    // The script is UTF-8: F8, the name, a screenshot of the dialog, F10.
    ProgramResult result = run.keys("F8\ntext:Caf\xC3\xA9 M\xC3\xBCller\nscreenshot:" + run.dir.file("save.png") +
                                    "\nF10\nAlt+F10\nq\n");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string name = "Caf\x82 M\x81ller";   // the same in code page 437
    std::vector<std::string> lines = read_lines(run.dir.file("user.way"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "0.0000 0.0000 0.0 " + name);

    // The Name field shows the name in the font's glyphs, as a field given
    // those bytes does.
    const int w = 356, h = 142;
    const DialogItemSpec field = {ItemKind::Edit, 87, 14, 250, 14, "Name "};
    gfx_init(0);
    Dialog d;
    dlg_init(&d, w, h, &field, 1, 0);
    dlg_open(&d, (SCREEN_WIDTH - w) / 2, (SCREEN_HEIGHT - h) / 2, "Save Waypoint");
    dlg_item_send(&d, 0, name);
    dlg_key(&d, KEY_END);
    Picture shot = read_png(run.dir.file("save.png"));
    ASSERT_EQ(shot.width, SCREEN_WIDTH);
    const int x1 = d.x + field.x, y1 = d.y + UI_TITLE_HEIGHT + field.y;
    int differ = 0;
    for (int y = y1; y < y1 + field.h; ++y)
        for (int x = x1; x < x1 + field.w; ++x) differ += shot.at(x, y) != gfx_pixel(x, y);
    EXPECT_EQ(differ, 0);
    dlg_close(&d);
}
