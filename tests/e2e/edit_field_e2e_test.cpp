// Edit fields of the real binary holding paths longer than their box: what
// a Files field shows after editing a long path down, and after a shorter
// path from the file browser replaced it; what a Comm device field shows of
// a long by-id name, with and without the focus.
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

// A dialog as the program lays it out: its size and title.
struct DialogLook {
    int w, h;
    const char* title;
};
// The Files dialog and two of its fields.
constexpr DialogLook FILES = {635, 167, "Files"};
const DialogItemSpec MASTER_FIELD = {ItemKind::Edit, 12, 4, 514, 14, "Master Waypoints "};
const DialogItemSpec MAP_FIELD = {ItemKind::Edit, 102, 42, 424, 14, "PCX Map "};
// The Comm dialog, its Ok button and its Com1 field, which shows a long device's end unfocused.
constexpr DialogLook COMM = {587, 167, "Comm"};
const DialogItemSpec COMM_OK = {ItemKind::Button, 325, 118, 40, 25, "Ok"};
const DialogItemSpec COM1_FIELD = {ItemKind::Edit, 215, 101, 180, 14, "Com1 ", 0, true};

std::string joined_lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Opens the Settings dialog of the hot letter, runs the keys, then Esc and
// Quit; the screenshot taken after the keys.
Picture dialog_after(const TempDir& dir, const char* letter, const std::string& settings, std::vector<std::string> keys)
{
    std::vector<std::string> script = {"Alt+F10", "s", letter};
    script.insert(script.end(), keys.begin(), keys.end());
    script.insert(script.end(), {"screenshot:" + dir.file("dialog.png"), "Esc", "Alt+F10", "q"});
    ProgramRun run = headless_run(dir, settings, joined_lines(script));
    run.workDir = dir.path;
    ProgramResult result = run_rovan(run);
    EXPECT_EQ(result.status, 0) << result.err;
    return read_png(dir.file("dialog.png"));
}

Picture files_dialog_after(const TempDir& dir, const std::string& settings, std::vector<std::string> keys)
{
    return dialog_after(dir, "f", settings, std::move(keys));
}

// Whether the field's box in the screenshot looks as a field freshly given
// `text` and then `keys` looks, in the same place of an open dialog; with a
// button given, that button has the focus instead and the keys go to it.
::testing::AssertionResult field_shows(const Picture& shot, const DialogLook& look, const DialogItemSpec& field,
                                       const std::string& text, const std::vector<int>& keys,
                                       const DialogItemSpec* focusedButton = nullptr)
{
    if (shot.width != SCREEN_WIDTH || shot.height != SCREEN_HEIGHT)
        return ::testing::AssertionFailure() << "no screenshot";
    gfx_init(0);
    Dialog d;
    const DialogItemSpec items[] = {focusedButton ? *focusedButton : field, field};
    const int fieldItem = focusedButton ? 1 : 0;
    dlg_init(&d, look.w, look.h, items, fieldItem + 1, 0);
    dlg_open(&d, (SCREEN_WIDTH - look.w) / 2, (SCREEN_HEIGHT - look.h) / 2, look.title);
    dlg_item_send(&d, fieldItem, text);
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
    EXPECT_TRUE(field_shows(shot, FILES, MASTER_FIELD, path.substr(0, keep), {KEY_END}));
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
    EXPECT_TRUE(field_shows(shot, FILES, MAP_FIELD, dir.file("maps/AREA.PCX"), {}));
}

// A 120-character by-id name in Com1: without the focus its end shows,
// after "..."; focused, End puts the caret at the end, which shows, and
// Home shows the start.
TEST(EditFieldE2E, ACommDeviceFieldShowsALongByIdNameByItsEndAndScrollsThroughIt)
{
    const std::string tail = "-if00-port0";
    std::string device = "/dev/serial/by-id/usb-u-blox_AG_-_www.u-blox.com_u-blox_GNSS_receiver_";
    device += std::string(120 - device.size() - tail.size(), '7') + tail;
    ASSERT_EQ(device.size(), 120u);
    const std::string settings = "[comm]\nCom1Device=" + device + "\n";
    // From the first radio, nineteen Tabs reach the Com1 field.
    const std::vector<std::string> toField(19, "Tab");
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> keys = toField;
        keys.insert(keys.end(), more.begin(), more.end());
        return keys;
    };
    const std::vector<int> right20(20, KEY_RIGHT);
    std::vector<std::string> homeThenRight(21, "Right");
    homeThenRight[0] = "Home";
    auto keys_then = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Each screenshot against the field given the name and the same keys, and
    // against one given just the twelve characters it should show, which fit.
    struct Case {
        const char* legend;
        std::vector<std::string> keys;   // after the dialog opened
        std::vector<int> fieldKeys;      // the same on a field; none: it never has the focus
        std::string fits;
        std::vector<int> fitsKeys;
    } cases[] = {
        {"unfocused: the end after a mark", {}, {}, "..." + device.substr(120 - 9), {}},
        {"focused: the whole name selected, its end shown", toField, {KEY_TAB}, device.substr(120 - 12), {KEY_TAB}},
        {"End: the caret after the end", with({"End"}), {KEY_TAB, KEY_END}, device.substr(120 - 12), {KEY_TAB, KEY_END}},
        {"Home: the start", with({"Home"}), {KEY_TAB, KEY_HOME}, device.substr(0, 12), {KEY_TAB, KEY_HOME}},
        {"twenty to the right of the start: the part up to the caret",
         with(homeThenRight),
         keys_then({KEY_TAB, KEY_HOME}, right20), device.substr(8, 12), {KEY_TAB, KEY_END}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        TempDir dir;
        Picture shot = dialog_after(dir, "c", settings, c.keys);
        // The button takes the keys' first Tab, onto the field.
        EXPECT_TRUE(field_shows(shot, COMM, COM1_FIELD, device, c.fieldKeys, &COMM_OK));
        EXPECT_TRUE(field_shows(shot, COMM, COM1_FIELD, c.fits, c.fitsKeys, &COMM_OK));
    }
}
