// The menu bar driven by keys: hot letters, arrows, Enter and Esc, rows
// that scroll, and the screen put back afterwards.
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui_test_support.h"

namespace {

// A tree shaped like the main menu: pull-downs and one item of its own.
Menu tracking{{{"&Start", 0, 1}, {"Enable Log &Recording", 0, 7}, {"Enable Log &Playback", 0, 9}}};
// The trailing 3 limits the pull-down to three visible rows, so Satellites, Monitor and Time need
// scrolling. The scrolling case and the visible-rows test both depend on it.
Menu display{{{"&Location", 0, 16}, {"&Navigate", 0, 17}, {"&Map", 0, 18}, {"&Satellites", 0, 19},
              {"M&onitor", 0, 20}, {"&Time", 0, 21}},
             3};
// The results run 6, 5, 12, out of step with the rows, so a returned row index could not pass for
// the item's own value.
Menu waypoints{{{"&Pick...", 0, 6}, {"&Save...", 0, 5}, {"&Distance...", 0, 12}}};
Menu help{{{"&About...", 0, 10}}};
// Quit has no pull-down, so choosing it returns its own 0. That makes 0 a real choice, which
// callers must tell apart from leaving the menu.
Menu bar{{{"&Tracking", 0, 0, &tracking},
          {"&Display", 0, 0, &display},
          {"&Waypoints", 0, 0, &waypoints},
          {"&Quit", 0, 0, nullptr},
          {"&Help", 0, 0, &help}}};

// Adds nothing to the fixture but a suite name; SetUp still gives every test a freshly initialised
// screen, an empty log and an empty key queue.
class UiMenuTest : public UiScreenTest {};

TEST_F(UiMenuTest, KeysChooseCommands)
{
    auto ch = [](char c) { return key_code_for_char(c); };
    struct Case {
        const char* legend;
        std::vector<int> keys;
        int expected;
    };
    // Every run is expected to start on Tracking with the first row selected, whatever the case
    // before it did. For example, 't' opens Tracking on Start, Up wraps to Enable Log Playback,
    // and Enter returns 9.
    const Case cases[] = {
        {"a bar letter opens, a pull-down letter chooses", {ch('w'), ch('d')}, 12},
        {"hot letters match in either case", {ch('W'), ch('S')}, 5},
        {"a hot letter inside the word", {ch('d'), ch('o')}, 20},
        {"a bar item without a pull-down is chosen at once", {ch('q')}, 0},
        {"Enter opens, Down and Enter choose", {KEY_ENTER, KEY_DOWN, KEY_ENTER}, 7},
        {"Down opens the pull-down too", {KEY_RIGHT, KEY_RIGHT, KEY_DOWN, KEY_DOWN, KEY_ENTER}, 5},
        {"Right along the bar, Enter on Quit", {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_ENTER}, 0},
        {"Left wraps from the first to the last item", {KEY_LEFT, KEY_ENTER, KEY_ENTER}, 10},
        {"Up wraps to the last row", {ch('t'), KEY_UP, KEY_ENTER}, 9},
        {"Right moves between open pull-downs", {ch('t'), KEY_RIGHT, KEY_DOWN, KEY_ENTER}, 17},
        {"past an item without a pull-down the next opens", {ch('w'), KEY_RIGHT, KEY_RIGHT, KEY_ENTER}, 10},
        {"Esc leaves the pull-down only", {ch('t'), KEY_ESC, ch('q')}, 0},
        {"letters that match nothing are ignored", {ch('z'), ch('t'), ch('z'), ch('s')}, 1},
        {"rows beyond the visible ones scroll into reach", {ch('d'), KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // A failed EXPECT does not end the loop, so keys left over from one case would otherwise
        // be fed to the next.
        key_queue_clear();
        for (int k : c.keys) key_queue_push(k);
        EXPECT_EQ(menu_run(&bar, 10, 10), c.expected);
        EXPECT_FALSE(key_ready()) << "the menu stopped before its last key";
    }
}

TEST_F(UiMenuTest, EscLeavesWithANegativeResult)
{
    keys({KEY_ESC});
    EXPECT_LT(menu_run(&bar, 10, 10), 0);
    // The first Esc closes only the Waypoints pull-down; Right then moves to Quit, which has none,
    // so the second Esc leaves the bar.
    keys({key_code_for_char('w'), KEY_DOWN, KEY_ESC, KEY_RIGHT, KEY_ESC});
    EXPECT_LT(menu_run(&bar, 10, 10), 0);
    EXPECT_FALSE(key_ready());
}

TEST_F(UiMenuTest, ThePullDownShowsOnlyItsVisibleRows)
{
    // Display shows three of its six rows; the fourth comes into view by scrolling.
    gfx_log_enable(true);
    keys({key_code_for_char('d'), KEY_ESC, KEY_ESC});
    menu_run(&bar, 10, 10);
    // Matches the tail of a logged text line, because position, font and colour come before the
    // string. The size check keeps the subtraction in compare from wrapping below zero on short
    // lines.
    auto drawn = [](const char* text) {
        for (const std::string& line : gfx_log())
            if (line.rfind("text ", 0) == 0 && line.size() >= std::strlen(text) &&
                line.compare(line.size() - std::strlen(text), std::string::npos, text) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(drawn(" Map"));
    EXPECT_FALSE(drawn(" Satellites"));
    gfx_log_clear();
    // Three Downs go from Location through Navigate and Map to Satellites, the first row outside
    // the initial three.
    keys({key_code_for_char('d'), KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ESC, KEY_ESC});
    menu_run(&bar, 10, 10);
    EXPECT_TRUE(drawn(" Satellites"));
}

TEST_F(UiMenuTest, EverythingUnderTheMenuComesBack)
{
    scribble();
    std::vector<uint8_t> before = screen();
    gfx_rule_set(RULE_XOR);
    gfx_font(FONT_NUMBERS);
    // Opens Tracking, Display, Waypoints and Display again, then steps down to Navigate for 17, so
    // several overlapping pull-downs have to be undone.
    keys({key_code_for_char('t'), KEY_RIGHT, KEY_RIGHT, KEY_LEFT, KEY_DOWN, KEY_ENTER});
    EXPECT_EQ(menu_run(&bar, 10, 10), 17);
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(gfx_get_rule(), RULE_XOR) << "the caller's drawing state is kept";
    EXPECT_EQ(gfx_get_font(), FONT_NUMBERS);
}

TEST_F(UiMenuTest, HotLettersAreMarked)
{
    // "&Quit": the Q carries an underline that "Quit" alone would not have.
    Menu plain{{{"Quit", 0, 0, nullptr}}};
    Menu hot{{{"&Quit", 0, 0, nullptr}}};
    // Starts both menus from the same blank screen and clears the log after gfx_init, so the fill
    // counts differ only by what the bar itself draws.
    auto drawn_bar = [&](Menu* m) {
        gfx_init(0);
        keys({KEY_ESC});
        gfx_log_enable(true);
        gfx_log_clear();
        menu_run(m, 10, 10);
        std::vector<std::string> fills;
        for (const std::string& line : gfx_log())
            if (line.rfind("fill ", 0) == 0) fills.push_back(line);
        gfx_log_enable(false);
        return fills;
    };
    EXPECT_GT(drawn_bar(&hot).size(), drawn_bar(&plain).size());
}

}  // namespace
