// The real binary driven by clicks alone, headless: every pull-down item of
// the main menu, every settings dialog, and the Map view's cursor. Each
// click path is checked against the keyboard path that does the same: the
// same screens, the same saved settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map/map_types.h"
#include "map/pcx_fixture.h"
#include "map/pcx_map.h"
#include "support/screen_check.h"
#include "support/scripted_run.h"

namespace {

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Runs a script in the folder with its settings file and a fixed clock.
ProgramResult run_script(const TempDir& dir, const std::vector<std::string>& script)
{
    ProgramRun run = headless_run(dir, KEEP_SETTINGS, joined(script), {"--clock", "2026-12-21T09:05:00"});
    run.workDir = dir.path;
    return run_rovan(run);
}

// The menu bar stands at (10, 10): items of the large font's 10-pixel cells
// with 8 pixels each side, from x 12; pull-down rows 13 high from y 26.
const char* const BAR_LABELS[] = {"Tracking", "Display", "Waypoints", "Settings", "Quit", "Help"};
int bar_x(int item)
{
    int x = 12;
    for (int i = 0; i < item; ++i) x += 10 * static_cast<int>(std::string(BAR_LABELS[i]).size()) + 16;
    return x;
}
std::string click(int x, int y) { return "click:" + std::to_string(x) + "," + std::to_string(y); }
// Title line, bar item, pull-down row: a menu command by clicks alone.
std::vector<std::string> menu_clicks(int item, int row)
{
    return {click(300, 4), click(bar_x(item) + 10, 17), click(bar_x(item) + 20, 32 + 13 * row)};
}
// The same command by keys: F12, along the bar, down the pull-down, Enter.
std::vector<std::string> menu_keys(int item, int row)
{
    std::vector<std::string> keys = {"F12"};
    keys.insert(keys.end(), item, "Right");
    keys.push_back("Down");
    keys.insert(keys.end(), row, "Down");
    keys.push_back("Enter");
    return keys;
}

// Pixels that differ below the title line (its clock runs on its own time).
// The status line (rows 182-189) may be left out: once tracking runs it
// tells how the look for a receiver goes, which moves on with time.
int differences_below_title(const Picture& a, const Picture& b, bool statusLine = true)
{
    if (a.width != b.width || a.height != b.height || a.width == 0) return -1;
    int count = 0;
    for (int y = 10; y < a.height; ++y) {
        if (!statusLine && y >= 182 && y < 190) continue;
        for (int x = 0; x < a.width; ++x) count += a.at(x, y) != b.at(x, y);
    }
    return count;
}

struct PullDownItem {
    const char* legend;
    int bar, row;
    bool sameScreen;   // false where the screen shows a figure of its own time (free memory, the clock)
};
const PullDownItem PULL_DOWN_ITEMS[] = {
    {"Tracking/Start", 0, 0, true},         {"Tracking/Recording", 0, 1, true},
    {"Tracking/Playback", 0, 2, true},      {"Display/Location", 1, 0, true},
    {"Display/Navigate", 1, 1, true},       {"Display/Map", 1, 2, true},
    {"Display/Satellites", 1, 3, true},     {"Display/Monitor", 1, 4, true},
    {"Display/Time", 1, 5, false},          {"Waypoints/Pick", 2, 0, true},
    {"Waypoints/Save", 2, 1, true},         {"Waypoints/Distance", 2, 2, true},
    {"Waypoints/List", 2, 3, true},         {"Waypoints/Goto", 2, 4, true},
    {"Settings/Last Location", 3, 0, true}, {"Settings/Units", 3, 1, true},
    {"Settings/Files", 3, 2, true},         {"Settings/Comm", 3, 3, true},
    {"Settings/Map", 3, 4, true},           {"Settings/Misc", 3, 5, true},
    {"Help/Keys", 5, 0, true},              {"Help/About", 5, 1, false},
};

TEST(PointerE2E, EveryPullDownItemIsReachedByClicksAlone)
{
    TempDir dir;
    // One script per path: each item chosen, the screen taken, then
    // whatever it opened closed and the Location view shown again.
    std::vector<std::string> byKeys = {"screenshot:" + dir.file("base.png")}, byClicks;
    for (size_t i = 0; i < std::size(PULL_DOWN_ITEMS); ++i) {
        const PullDownItem& item = PULL_DOWN_ITEMS[i];
        const std::string n = std::to_string(i);
        std::vector<std::string> keys = menu_keys(item.bar, item.row), clicks = menu_clicks(item.bar, item.row);
        keys.push_back("screenshot:" + dir.file("keys" + n + ".png"));
        clicks.push_back("screenshot:" + dir.file("clicks" + n + ".png"));
        for (auto* script : {&keys, &clicks}) script->insert(script->end(), {"Esc", "Esc", "Esc", "F1"});
        byKeys.insert(byKeys.end(), keys.begin(), keys.end());
        byClicks.insert(byClicks.end(), clicks.begin(), clicks.end());
    }
    write_file(dir.file("rovan.cfg"), "");
    ProgramResult keys = run_script(dir, byKeys);
    ASSERT_EQ(keys.status, 0) << keys.err;
    write_file(dir.file("rovan.cfg"), "");
    std::remove(dir.file("rovan.log").c_str());
    ProgramResult clicks = run_script(dir, byClicks);
    ASSERT_EQ(clicks.status, 0) << clicks.err;

    const Picture base = read_png(dir.file("base.png"));
    for (size_t i = 0; i < std::size(PULL_DOWN_ITEMS); ++i) {
        SCOPED_TRACE(PULL_DOWN_ITEMS[i].legend);
        const std::string n = std::to_string(i);
        const Picture byKey = read_png(dir.file("keys" + n + ".png"));
        const Picture byClick = read_png(dir.file("clicks" + n + ".png"));
        ASSERT_EQ(byClick.width, 640);
        if (PULL_DOWN_ITEMS[i].sameScreen) {
            EXPECT_EQ(differences_below_title(byKey, byClick, false), 0);
        }
        // Each item shows something of its own, but the Location view is
        // the screen at start and recording only marks the title line.
        const std::string legend = PULL_DOWN_ITEMS[i].legend;
        if (legend != "Display/Location" && legend != "Tracking/Recording") {
            EXPECT_GT(differences_below_title(base, byClick), 0);
        }
    }
}

TEST(PointerE2E, QuitOnTheBarIsClickedAndSavesTheSettings)
{
    TempDir dir;
    write_file(dir.file("rovan.cfg"), "");
    // The script ends with something left: only the click on Quit ends the run.
    ProgramResult result = run_script(dir, {click(300, 4), click(bar_x(4) + 10, 17), "wait:30"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(read_file(dir.file("rovan.cfg")).find("[comm]"), std::string::npos);
}

// Screen points of dialog items: a dialog stands centred, its items below a
// title bar of 13 rows.
struct DialogAt {
    int w, h;
    int x(int itemX) const { return (640 - w) / 2 + itemX; }
    int y(int itemY) const { return (200 - h) / 2 + 13 + itemY; }
    std::string box(int itemX, int itemY) const { return click(x(itemX) + 5, y(itemY) + 5); }    // check box
    std::string radio(int itemX, int itemY) const { return click(x(itemX) + 4, y(itemY) + 3); }  // radio button
    std::string button(int itemX, int itemY, int bw) const { return click(x(itemX) + bw / 2, y(itemY) + 12); }
};

struct SettingsCase {
    const char* legend;
    int row;                               // in the Settings pull-down
    std::vector<std::string> keys;         // after the dialog opened, F10 included
    std::vector<std::string> clicks;       // after the dialog opened, the Ok button included
    std::vector<std::string> expected;     // lines of the saved file that must change
};

TEST(PointerE2E, EverySettingsDialogIsChangedAndAcceptedByClicksAlone)
{
    const DialogAt last{450, 154}, units{610, 162}, files{635, 167}, comm{587, 167}, map{386, 162}, misc{402, 174};
    const DialogAt picker{570, 167};
    const std::vector<SettingsCase> cases = {
        {"Last Location", 0, {"Tab", "Tab", "Space", "F10"}, {last.box(14, 7), last.button(254, 107, 40)}, {"Flags=0"}},
        {"Units",
         1,
         {"Tab", "Tab", "Tab", "Tab", "Space", "Tab", "Tab", "Tab", "Space", "Tab", "Tab", "Space", "F10"},
         {units.radio(27, 74), units.radio(257, 74), units.radio(27, 132), units.button(344, 111, 40)},
         {"Speed=2", "Distance=2", "Altitude=1"}},
        {"Files",
         2,
         // To the PCX Map field, the browser, its list of files, the first file.
         {"Tab", "Tab", "Ctrl+B", "Tab", "Enter", "F10"},
         {click(files.x(102) + 150, files.y(42) + 7), click(files.x(187) + 50, files.y(142) + 5),
          "dblclick:" + std::to_string(picker.x(8) + 40) + "," + std::to_string(picker.y(53) + 7),
          files.button(561, 22, 38)},
         {}},
        {"Comm",
         3,
         {"Tab", "Tab", "Tab", "Space", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Space", "Tab", "Tab", "Tab", "Space",
          "Tab", "Tab", "Tab", "Space", "Tab", "Tab", "Tab", "Space", "F10"},
         {comm.radio(25, 86), comm.radio(105, 131), comm.radio(235, 66), comm.radio(435, 26), comm.radio(485, 82),
          comm.button(325, 118, 40)},
         {"Control=163", "Interface=1"}},
        {"Map",
         4,
         {"Tab", "Tab", "Tab", "Space", "Tab", "Tab", "Space", "F10"},
         {map.box(65, 34), map.box(65, 54), map.button(105, 118, 40)},
         {"Flags=11"}},
        {"Misc",
         5,
         {"Tab", "Tab", "Tab", "Tab", "Space", "Tab", "Space", "F10"},
         {misc.box(10, 89), misc.box(10, 109), misc.button(133, 128, 40)},
         {"Flags=37"}},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.legend);
        TempDir dir;
        write_file(dir.file("area.pcx"), bytes_text(pcx_file(64, 16, map_pattern)));
        std::vector<std::string> saved[2];
        for (int byClicks = 0; byClicks < 2; ++byClicks) {
            write_file(dir.file("rovan.cfg"), "");
            std::vector<std::string> script = byClicks ? menu_clicks(3, c.row) : menu_keys(3, c.row);
            const std::vector<std::string>& steps = byClicks ? c.clicks : c.keys;
            script.insert(script.end(), steps.begin(), steps.end());
            script.insert(script.end(), {"F12", "q"});
            ProgramResult result = run_script(dir, script);
            ASSERT_EQ(result.status, 0) << result.err;
            saved[byClicks] = read_lines(dir.file("rovan.cfg"));
        }
        EXPECT_EQ(saved[1], saved[0]);
        for (const std::string& line : c.expected)
            EXPECT_NE(std::find(saved[1].begin(), saved[1].end(), line), saved[1].end()) << line;
        if (std::string(c.legend) == "Files") {
            EXPECT_NE(std::find(saved[1].begin(), saved[1].end(), "Map=" + dir.file("area.pcx")), saved[1].end());
        }
    }
}

TEST(PointerE2E, AClickInCursorModePutsTheMapCursorOnThePixelClicked)
{
    TempDir dir;
    const std::string map = dir.file("area.pcx");
    ASSERT_TRUE(write_area_map(map));
    write_file(dir.file("rovan.cfg"), "[files]\nMap=" + map + "\n");
    // Cursor mode (F6 Move) starts at the map's top-left pixel, screen (0, 11).
    // A click 40 right and 30 down puts it where four and three arrow steps do.
    const std::vector<std::string> start = {"F3", "F6", "screenshot:" + dir.file("start.png")};
    std::vector<std::string> keys = start, clicks = start;
    keys.insert(keys.end(), {"Right", "Right", "Right", "Right", "Down", "Down", "Down"});
    clicks.push_back(click(40, 41));
    // The wheel moves the cursor as the up and down arrows do.
    keys.insert(keys.end(), {"Down", "Down", "Up"});
    clicks.insert(clicks.end(), {"wheel:down", "wheel:down", "wheel:up"});
    for (auto* script : {&keys, &clicks}) {
        script->push_back("screenshot:" + dir.file(script == &keys ? "keys.png" : "clicks.png"));
        script->insert(script->end(), {"Esc", "F12", "q"});
    }
    ASSERT_EQ(run_script(dir, keys).status, 0);
    ASSERT_EQ(run_script(dir, clicks).status, 0);
    const Picture before = read_png(dir.file("start.png"));
    const Picture byKeys = read_png(dir.file("keys.png"));
    const Picture byClicks = read_png(dir.file("clicks.png"));
    ASSERT_EQ(byClicks.width, 640);
    EXPECT_GT(differences_below_title(before, byClicks), 0);
    EXPECT_EQ(differences_below_title(byKeys, byClicks), 0);
}

}  // namespace
