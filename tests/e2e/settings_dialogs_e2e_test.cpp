// The six settings dialogs of the real binary, opened from the menu by their
// hot letters and driven by key scripts: what an accepted dialog saves, and
// that every way of cancelling saves nothing new.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/screen/screen.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_draw.h"
#include "support/fake_receiver.h"
#include "support/program_run.h"
#include "support/scripted_run.h"

namespace fs = std::filesystem;

namespace {

std::string joined_lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Runs the script, then Quit, with the environment's extra NAME=VALUE; the
// saved settings, line by line.
std::vector<std::string> run_settings(const TempDir& dir, const std::vector<std::string>& script,
                                      const std::vector<std::string>& env = {})
{
    std::vector<std::string> all = script;
    all.insert(all.end(), {"Alt+F10", "q"});
    ProgramRun run = headless_run(dir, KEEP_SETTINGS, joined_lines(all));
    run.workDir = dir.path;
    run.env = env;
    ProgramResult result = run_rovan(run);
    EXPECT_EQ(result.status, 0) << result.err;
    return read_lines(dir.file("rovan.cfg"));
}

// The value of key= in the saved lines; "(missing)" when there is none.
std::string saved(const std::vector<std::string>& lines, const std::string& key)
{
    for (const std::string& line : lines)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "(missing)";
}

std::vector<std::string> repeated(const char* key, int times) { return std::vector<std::string>(times, key); }

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Settings as the program writes them, so that a run which changes nothing
// leaves the file byte for byte as it was.
void write_settled_settings(const TempDir& dir, const std::string& extra = "")
{
    write_file(dir.file("rovan.cfg"), extra);
    run_settings(dir, {});
}

}  // namespace

TEST(SettingsDialogsE2e, UnitsSavesTheRadiosChosen)
{
    TempDir dir;
    // Focus order: OK, Cancel, then the radios SM NM KM, MPH KTS KMH, FT MT.
    std::vector<std::string> lines = run_settings(
        dir, std::vector<std::string>{"Alt+F10", "s", "u", "screenshot:" + dir.file("units.png")} +
                 repeated("Tab", 4) + std::vector<std::string>{"Space"} + repeated("Tab", 2) +
                 std::vector<std::string>{"Space"} + repeated("Tab", 3) + std::vector<std::string>{"Space", "F10"});
    EXPECT_EQ(saved(lines, "Distance"), "2");
    EXPECT_EQ(saved(lines, "Speed"), "1");
    EXPECT_EQ(saved(lines, "Altitude"), "1");
}

TEST(SettingsDialogsE2e, CommPacksTheLineSettings)
{
    TempDir dir;
    // 9600, Com2, Even, 7 data bits and 2 stop bits, past the two device
    // fields, then the "Ok" button.
    std::vector<std::string> keys = {"Alt+F10", "s", "c", "screenshot:" + dir.file("comm.png")};
    keys = keys + repeated("Tab", 3) + std::vector<std::string>{"Space"} + repeated("Tab", 6) +
           std::vector<std::string>{"Space"} + repeated("Tab", 3) + std::vector<std::string>{"Space"} +
           repeated("Tab", 3) + std::vector<std::string>{"Space"} + repeated("Tab", 3) +
           std::vector<std::string>{"Space", "Tab", "Tab", "Tab", "Enter"};
    std::vector<std::string> lines = run_settings(dir, keys);
    EXPECT_EQ(saved(lines, "Control"), "163");
    EXPECT_EQ(saved(lines, "Interface"), "1");
}

TEST(SettingsDialogsE2e, CommOpensHandEditedValuesAsStartWouldUseThem)
{
    TempDir dir;
    // Parity 5 counts as none, and any interface but 0 is Com2: accepted
    // untouched, they are written as what they meant.
    write_file(dir.file("rovan.cfg"), "[comm]\nControl=90\nInterface=7\n");
    std::vector<std::string> lines = run_settings(dir, {"Alt+F10", "s", "c", "F10"});
    EXPECT_EQ(saved(lines, "Control"), "10");
    EXPECT_EQ(saved(lines, "Interface"), "1");
}

// Settings > Comm with two receivers plugged in (pseudo-terminals linked
// under a folder that stands for /dev, no gpsd): F2 lists them, the stable
// name first, and the one chosen goes into Com1, kept by Ok; by keys, and
// by clicks on the F2 box, the entry and Ok.
TEST(SettingsDialogsE2e, CommListsTheDevicesPresentAndOkKeepsTheOneChosen)
{
    TempDir dir;
    const std::string dev = dir.file("dev");
    ASSERT_EQ(mkdir(dev.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dev + "/serial").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dev + "/serial/by-id").c_str(), 0755), 0);
    FakeReceiver first, second;
    const std::string byId = dev + "/serial/by-id/usb-Prolific_GPS-if00-port0", acm = dev + "/ttyACM0";
    ASSERT_EQ(symlink(first.device.c_str(), byId.c_str()), 0);
    ASSERT_EQ(symlink(second.device.c_str(), acm.c_str()), 0);
    const std::vector<std::string> env = {"ROVAN_DEVICE_DIR=" + dev, "ROVAN_GPSD=gpsd://127.0.0.1:1"};

    // The list dialog, centred, and the Comm dialog's Ok under it.
    const int listX = (SCREEN_WIDTH - 580) / 2, listY = (SCREEN_HEIGHT - 167) / 2 + UI_TITLE_HEIGHT;
    const int commX = (SCREEN_WIDTH - 587) / 2, commY = (SCREEN_HEIGHT - 167) / 2 + UI_TITLE_HEIGHT;
    auto at = [](const char* how, int x, int y) { return std::string(how) + ":" + std::to_string(x) + "," + std::to_string(y); };
    struct Case {
        const char* legend;
        std::vector<std::string> keys;
        std::string chosen;
    } cases[] = {
        {"by keys: the second entry, Use, then F10",
         {"F2", "screenshot:" + dir.file("list.png"), "Down", "Enter", "Enter", "F10"},
         acm},
        {"by clicks: the F2 box, a double click on the first entry, then Ok",
         {at("click", fkey_box_x(1) + 20, 195), at("dblclick", listX + 80, listY + 14 + 6),
          at("click", commX + 325 + 20, commY + 118 + 12)},
         byId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        write_file(dir.file("rovan.cfg"), "[comm]\nCom1Device=/dev/ttyUSB0\n");
        std::vector<std::string> script = {"Alt+F10", "s", "c"};
        script.insert(script.end(), c.keys.begin(), c.keys.end());
        const std::vector<std::string> lines = run_settings(dir, script, env);
        EXPECT_EQ(saved(lines, "Com1Device"), c.chosen);
        EXPECT_EQ(saved(lines, "Com2Device"), "/dev/ttyACM0");
    }

    // The list as the screenshot shows it: the two devices in trying order,
    // the first chosen, as the kit draws such a list; a name longer than the
    // list's 66 columns keeps both its ends.
    const Picture shot = read_png(dir.file("list.png"));
    ASSERT_EQ(shot.width, SCREEN_WIDTH);
    gfx_init(0);
    const DialogItemSpec list = {ItemKind::ListBox, 10, 14, 560, 96, "Devices present"};
    Dialog d;
    dlg_init(&d, 580, 167, &list, 1, 0);
    dlg_open(&d, listX, listY - UI_TITLE_HEIGHT, "Com1 Device");
    list_append(&d, 0, ui_shortened_middle(byId, 66));
    list_append(&d, 0, acm);
    int differ = 0;
    for (int y = listY + 14 - 10; y < listY + 14 + 96; ++y)
        for (int x = listX + 10; x < listX + 10 + 560; ++x) differ += shot.at(x, y) != gfx_pixel(x, y);
    dlg_close(&d);
    EXPECT_EQ(differ, 0) << "pixels of the list differ from one of " << byId << " and " << acm;
}

TEST(SettingsDialogsE2e, MapKeepsScrollDistWithinItsRange)
{
    struct Case {
        const char* trails;
        const char* scroll;
        const char* savedTrails;
        const char* savedScroll;
    } cases[] = {
        {"120", "51", "120", "0"},
        {"7", "50", "7", "50"},
        {"0", "-1", "0", "0"},
        {"99999", "abc", "16383", "0"},   // trails beyond what the map keeps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scroll);
        TempDir dir;
        // Focus order: OK, CANCEL, Trail Length, Invert, Scroll Dist, Show
        // Waypoints, Waypoint Filter, Show Course Line; each check box switched.
        std::vector<std::string> lines = run_settings(
            dir, {"Alt+F10", "s", "m", "Tab", "Tab", std::string("text:") + c.trails, "Tab", "Space", "Tab",
                  std::string("text:") + c.scroll, "Tab", "Space", "Tab", "text:ridge", "Tab", "Space",
                  "screenshot:" + dir.file("map.png"), "Tab", "Enter"});
        EXPECT_EQ(saved(lines, "NumTrails"), c.savedTrails);
        EXPECT_EQ(saved(lines, "ScrollDist"), c.savedScroll);
        EXPECT_EQ(saved(lines, "WaypointFilter"), "ridge");
        EXPECT_EQ(saved(lines, "Flags"), "27");   // 1 kept; invert, waypoints, course line on
    }
}

TEST(SettingsDialogsE2e, MiscShowsAndTakesTheProximityInTheDistanceUnit)
{
    struct Case {
        const char* legend;
        std::vector<std::string> keys;   // after the dialog opened
        std::vector<std::pair<std::string, std::string>> expected;
    } cases[] = {
        // 1609.34 m is shown as 1.6093 km, which is what comes back.
        {"accepted untouched", {"F10"}, {{"WayProximity", "1609.3000"}, {"LogInterval", "10"}}},
        {"every field",
         {"text:0", "Tab", "text:4", "Tab", "text:0", "Tab", "text:2", "Tab", "Space", "Tab", "Space", "Tab", "Enter"},
         {{"WayProximity", "2000.0000"},
          {"LogInterval", "10"},   // 0 keeps the interval
          {"TimeScale", "4"},
          {"TimezoneMin", "0"},
          {"Flags", "37"}}},
        {"not numbers", {"text:x", "Tab", "text:x", "Tab", "text:x", "Tab", "text:far", "F10"},
         {{"WayProximity", "1609.3400"}, {"LogInterval", "10"}, {"TimeScale", "1"}, {"TimezoneMin", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        TempDir dir;
        write_file(dir.file("rovan.cfg"), "[units]\nDistance=2\n");
        std::vector<std::string> lines =
            run_settings(dir, std::vector<std::string>{"Alt+F10", "s", "i", "screenshot:" + dir.file("misc.png")} + c.keys);
        for (const auto& [key, value] : c.expected) EXPECT_EQ(saved(lines, key), value) << key;
    }
}

TEST(SettingsDialogsE2e, LastLocationTypedOrTakenFromAWaypoint)
{
    TempDir dir;
    // Focus order: Ok, Cancel, the check box, Latitude, Longitude, Select Waypoint...
    std::vector<std::string> lines =
        run_settings(dir, {"Alt+F10", "s", "l", "screenshot:" + dir.file("lastloc.png"), "Tab", "Tab", "Space", "Tab",
                           "text:S 33 30.5", "Tab", "text:E 151 12.25", "Tab", "Tab", "Enter"});
    EXPECT_EQ(saved(lines, "LastLoc"), "-3330.5000 -15112.2500");
    EXPECT_EQ(saved(lines, "Flags"), "0");

    // A waypoint chosen on the way fills the fields; the check box switched
    // before is set from the settings again when the dialog reopens.
    write_file(dir.file("master.way"), "4530.0000 12300.0000 10.0 Harbour Bridge\n");
    lines = run_settings(dir, {"Alt+F10", "s", "l", "Tab", "Tab", "Space", "Shift+Tab", "Shift+Tab", "Shift+Tab",
                               "Enter", "text:harb", "F10", "F10",
                               "screenshot:" + dir.file("lastloc-waypoint.png"), "F10"});
    EXPECT_EQ(saved(lines, "LastLoc"), "4530.0000 12300.0000");
    EXPECT_EQ(saved(lines, "Flags"), "0");
}

TEST(SettingsDialogsE2e, FilesTakesTypedAndBrowsedNames)
{
    TempDir dir;
    fs::create_directory(dir.file("maps"));
    write_file(dir.file("maps/AREA.PCX"), "");
    write_file(dir.file("maps/city.pcx"), "");
    write_file(dir.file("rovan.cfg"), "[files]\nMap=" + dir.file("maps/city.pcx") + "\n");
    const char* keys[] = {"MasterWaypoints", "UserWaypoints", "Map", "Log", "Init", "Cursor", "WaypointList"};

    // Typed names, then the "Ok" button.
    std::vector<std::string> script = {"Alt+F10", "s", "f", "screenshot:" + dir.file("files.png")};
    for (const char* key : keys) script = script + std::vector<std::string>{std::string("text:/data/") + key, "Tab"};
    std::vector<std::string> lines = run_settings(dir, script + std::vector<std::string>{"Enter"});
    for (const char* key : keys) EXPECT_EQ(saved(lines, key), std::string("/data/") + key);

    // Control-B on the map field opens the browser in the map's folder with
    // *.pcx; the first file is taken. On the log field the browser is left
    // with Esc, which keeps the field.
    write_file(dir.file("rovan.cfg"), "[files]\nMap=" + dir.file("maps/city.pcx") + "\nLog=" + dir.file("keep.log") + "\n");
    lines = run_settings(dir, {"Alt+F10", "s", "f", "Tab", "Tab", "Ctrl+B", "screenshot:" + dir.file("picker.png"),
                               "Tab", "Enter", "Tab", "Ctrl+B", "Esc", "Tab", "Tab", "Tab", "Tab", "Ctrl+B",
                               "screenshot:" + dir.file("after-picker.png"), "F10"});
    EXPECT_EQ(saved(lines, "Map"), dir.file("maps/AREA.PCX"));
    EXPECT_EQ(saved(lines, "Log"), dir.file("keep.log"));

    // The dialog's own labels are shown again after the browser.
    Picture shot = read_png(dir.file("after-picker.png"));
    ASSERT_EQ(shot.width, SCREEN_WIDTH);
    gfx_init(1);
    const char* labels[10] = {"", "", "", "", "", "", "", "", "Cancel", "OK"};
    fkey_bar_draw(labels);
    for (int y = 190; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) ASSERT_EQ(shot.at(x, y), gfx_pixel(x, y)) << x << "," << y;
}

TEST(SettingsDialogsE2e, EveryWayOfCancellingChangesNothing)
{
    // Each dialog: changes made, then the way out. The Cancel button is
    // reached from where the changes left the focus. F10 shows that the
    // changes were real ones.
    struct Dialog {
        const char* letter;
        std::vector<std::string> change;
        std::vector<std::string> toCancel;
    } dialogs[] = {
        {"u", {"Tab", "Tab", "Tab", "Space"}, {"Shift+Tab", "Shift+Tab"}},
        {"l", {"Tab", "Tab", "Space", "Tab", "text:S 10 5"}, {"Shift+Tab", "Shift+Tab"}},
        {"f", {"text:/x/y.way"}, {"Shift+Tab"}},
        {"c", {"Space"}, {"Shift+Tab"}},
        {"m", {"Tab", "Tab", "text:7", "Tab", "Space"}, {"Shift+Tab", "Shift+Tab"}},
        {"i", {"text:99", "Tab", "Tab", "Tab", "text:5"}, {"Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab"}},
    };
    for (const auto& d : dialogs) {
        for (const std::string way : {"Esc", "F9", "Cancel", "F10"}) {
            SCOPED_TRACE(std::string(d.letter) + " " + way);
            TempDir dir;
            write_settled_settings(dir);
            const std::string before = read_file(dir.file("rovan.cfg"));
            std::vector<std::string> script = {"screenshot:" + dir.file("before.png"), "Alt+F10", "s", d.letter};
            script = script + d.change +
                     (way == "Cancel" ? d.toCancel + std::vector<std::string>{"Enter"} : std::vector<std::string>{way});
            run_settings(dir, script + std::vector<std::string>{"screenshot:" + dir.file("after.png")});
            if (way == "F10") {
                EXPECT_NE(read_file(dir.file("rovan.cfg")), before);
                continue;
            }
            EXPECT_EQ(read_file(dir.file("rovan.cfg")), before);
            // The dialog really closed: the view under it is whole again.
            Picture a = read_png(dir.file("before.png")), b = read_png(dir.file("after.png"));
            ASSERT_EQ(a.pixels.size(), b.pixels.size());
            const size_t titleRows = 10 * SCREEN_WIDTH;
            EXPECT_TRUE(std::equal(a.pixels.begin() + titleRows, a.pixels.end(), b.pixels.begin() + titleRows));
        }
    }
}
