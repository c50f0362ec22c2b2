// Edit fields of the real binary's Files dialog holding paths longer than
// their box: what the box shows after editing a long path down, and after a
// shorter path from the file browser replaced it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/keys.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_draw.h"
#include "support/program_run.h"
#include "support/scripted_run.h"

namespace {

// The Files dialog as the program lays it out: its size and two of its fields.
constexpr int FILES_W = 635, FILES_H = 167;
const DialogItemSpec MASTER_FIELD = {ItemKind::Edit, 12, 4, 514, 14, "Master Waypoints "};
const DialogItemSpec MAP_FIELD = {ItemKind::Edit, 102, 42, 424, 14, "PCX Map "};

std::string joined_lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Runs the keys, then Esc and Quit; the screenshot taken after the keys.
Picture files_dialog_after(const TempDir& dir, const std::string& settings, std::vector<std::string> keys)
{
    std::vector<std::string> script = {"Alt+F10", "s", "f"};
    script.insert(script.end(), keys.begin(), keys.end());
    script.insert(script.end(), {"screenshot:" + dir.file("files.png"), "Esc", "Alt+F10", "q"});
    ProgramRun run = headless_run(dir, settings,
                                  joined_lines(script));
    run.workDir = dir.path;
    ProgramResult result = run_rovan(run);
    EXPECT_EQ(result.status, 0) << result.err;
    return read_png(dir.file("files.png"));
}

// Whether the field's box in the screenshot looks as a field freshly given
// `text` and then `keys` looks, in the same place of an open dialog.
::testing::AssertionResult field_shows(const Picture& shot, const DialogItemSpec& field, const std::string& text,
                                       const std::vector<int>& keys)
{
    if (shot.width != SCREEN_WIDTH || shot.height != SCREEN_HEIGHT)
        return ::testing::AssertionFailure() << "no screenshot";
    gfx_init(0);
    Dialog d;
    dlg_init(&d, FILES_W, FILES_H, &field, 1, 0);
    dlg_open(&d, (SCREEN_WIDTH - FILES_W) / 2, (SCREEN_HEIGHT - FILES_H) / 2, "Files");
    dlg_item_send(&d, 0, text);
    for (int key : keys) dlg_key(&d, key);
    const int x1 = d.x + field.x, y1 = d.y + UI_TITLE_HEIGHT + field.y;
    int differ = 0;
    for (int y = y1; y < y1 + field.h; ++y)
        for (int x = x1; x < x1 + field.w; ++x) differ += shot.at(x, y) != gfx_pixel(x, y);
    dlg_close(&d);
    if (differ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differ << " pixels of the field differ from one showing \"" << text << "\"";
}

}  // namespace

TEST(EditFieldE2E, EditingALongPathDownShowsWhatIsLeftFromItsStart)
{
    TempDir dir;
    const std::string path = "/srv/shared/navigation/waypoints/coast/" + std::string(60, 'w') + ".way";
    const int keep = 20;   // fits the box, which shows 33 characters
    std::vector<std::string> keys = {"End"};
    keys.insert(keys.end(), path.size() - keep, "Backspace");
    Picture shot = files_dialog_after(dir, "[files]\nMasterWaypoints=" + path + "\n", keys);
    EXPECT_TRUE(field_shows(shot, MASTER_FIELD, path.substr(0, keep), {KEY_END}));
}

TEST(EditFieldE2E, AShorterPathFromTheBrowserIsShown)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("maps"));
    write_file(dir.file("maps/AREA.PCX"), "");
    const std::string longMap = dir.file("maps/" + std::string(60, 'z') + ".pcx");
    write_file(longMap, "");
    // Tab twice onto the map field, the browser on it, Tab to its file list
    // and Enter on the first file.
    Picture shot = files_dialog_after(dir, "[files]\nMap=" + longMap + "\n", {"Tab", "Tab", "Ctrl+B", "Tab", "Enter"});
    EXPECT_TRUE(field_shows(shot, MAP_FIELD, dir.file("maps/AREA.PCX"), {}));
}
