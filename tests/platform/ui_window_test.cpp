// Framed windows, the message box, the busy box and the function-key bar.
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/ui_test_support.h"

namespace {

class UiWindowTest : public UiScreenTest {};

TEST_F(UiWindowTest, AWindowPutsBackWhatWasUnderIt)
{
    scribble();
    std::vector<uint8_t> before = screen();
    Window outer, inner;
    win_open(&outer, 100, 40, 300, 120, "Outer");
    // The window covers x 100 to 399 and y 40 to 159; the area counted stays clear of the frame
    // and the title bar.
    EXPECT_EQ(black_in(102, 60, 396, 156), 0) << "white inside";
    EXPECT_EQ(gfx_pixel(100, 100), 1) << "framed";
    EXPECT_EQ(gfx_pixel(250, 45), 1) << "black title bar";
    std::vector<uint8_t> withOuter = screen();
    // A null title is allowed. This window lies wholly inside the outer one, so what it must put
    // back is the outer window's image, and it is closed first.
    win_open(&inner, 150, 60, 100, 50, nullptr);
    win_close(&inner);
    EXPECT_EQ(screen(), withOuter);
    win_close(&outer);
    EXPECT_EQ(screen(), before);
    win_close(&outer);   // a second close changes nothing
    EXPECT_EQ(screen(), before);

    // A window partly off the screen keeps and restores the part on it.
    Window edge;
    // At 100 by 50 from (600, 180) the window runs past both the right and the bottom edge, so
    // saving and restoring must be clipped the same way.
    win_open(&edge, 600, 180, 100, 50, "Edge");
    win_close(&edge);
    EXPECT_EQ(screen(), before);
}

TEST_F(UiWindowTest, MessageBoxButtons)
{
    struct Case {
        const char* legend;
        const char* buttons;
        std::vector<int> keys;
        int expected;
    };
    // The result is the zero-based position of the pushed button, and focus starts on the first.
    // With Abort|Retry|Ignore, Tab, Tab and Shift-Tab move it 0, 1, 2, 1, so Space returns 1; Esc
    // gives -2 whatever has the focus.
    const Case cases[] = {
        {"Enter pushes the first button", "Yes|No", {KEY_ENTER}, 0},
        {"Right then Enter", "Yes|No", {KEY_RIGHT, KEY_ENTER}, 1},
        {"Tab then Space", "Yes|No", {KEY_TAB, KEY_SPACE}, 1},
        {"Right wraps", "Yes|No", {KEY_RIGHT, KEY_RIGHT, KEY_ENTER}, 0},
        {"Left wraps to the last", "Abort|Retry|Ignore", {KEY_LEFT, KEY_ENTER}, 2},
        {"Shift-Tab goes back", "Abort|Retry|Ignore", {KEY_TAB, KEY_TAB, KEY_SHIFT_TAB, KEY_SPACE}, 1},
        {"Esc gives -2", "Ok", {KEY_ESC}, -2},
        {"other keys are ignored", "Ok", {KEY_F10, KEY_UP, key_code_for_char('y'), KEY_ENTER}, 0},
    };
    scribble();
    std::vector<uint8_t> before = screen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        key_queue_clear();
        for (int k : c.keys) key_queue_push(k);
        EXPECT_EQ(msg_box("Question", "First line|Second line", c.buttons), c.expected);
        EXPECT_FALSE(key_ready());
        // All cases share one snapshot, so a box that failed to restore the screen would also make
        // the cases after it fail.
        EXPECT_EQ(screen(), before);
    }
}

TEST_F(UiWindowTest, MessageBoxShowsEachLineAndStaysOnTheScreen)
{
    gfx_log_enable(true);
    keys({KEY_ENTER});
    msg_box("Great Circle Distance", " Sydney|   to|Melbourne| 382.4 SM", "Ok");
    std::vector<std::string> texts;
    // The drawn string follows " r8 " in a log line. Skipping exactly those four characters keeps
    // leading spaces, which the expected " Sydney" and "   to" rely on.
    for (const std::string& line : gfx_log())
        if (line.rfind("text ", 0) == 0) texts.push_back(line.substr(line.find(" r8 ") + 4));
    for (const char* expected : {"Great Circle Distance", " Sydney", "   to", "Melbourne", " 382.4 SM", "Ok"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;

    // Far too many lines or too wide a text: the box is cut to the screen.
    std::string many;
    // Each numbered line ends in a bar, so the run of 200 w's appended next becomes a separate
    // forty-first line.
    for (int i = 0; i < 40; ++i) many += "line " + std::to_string(i) + "|";
    many += std::string(200, 'w');
    // Without this the coordinates checked below would include those of the first, ordinary box.
    gfx_log_clear();
    keys({KEY_ESC});
    EXPECT_EQ(msg_box("Error", many.c_str(), "Ok"), -2);
    for (const std::string& line : gfx_log()) {
        int x = 0, y = 0;
        // Only lines that yield both coordinates count; other drawing commands in the log are
        // passed over.
        if (std::sscanf(line.c_str(), "text %d %d", &x, &y) == 2) {
            EXPECT_GE(x, 0) << line;
            EXPECT_GE(y, 0) << line;
            EXPECT_LE(y + 11, SCREEN_HEIGHT) << line;
        }
    }
}

TEST_F(UiWindowTest, MessageBoxHidesTheGraphicsCursorWhileItStands)
{
    // The Map view's position marker is the graphics cursor; it must not stand over the box.
    static bool shownUnderTheBox;
    // Starting from true makes the test fail if the hook is never called. Being static, the
    // variable can be used in the lambda without a capture.
    shownUnderTheBox = true;
    gfx_cursor_service(CURSOR_MOVE, nullptr, 312, 92);
    gfx_cursor_service(CURSOR_SHOW);
    // No key is queued for this box, so the hook is what looks at the cursor while the box stands.
    host_set_quit_hook([] { shownUnderTheBox = gfx_cursor_visible(); });
    msg_box("Error", "Can't save the waypoint|/nowhere/user.way: No such file or directory", "Ok");
    // Removed before the second box, so the hook does not run there or outlast this test.
    host_set_quit_hook(nullptr);
    EXPECT_FALSE(shownUnderTheBox);
    EXPECT_TRUE(gfx_cursor_visible()) << "shown again when the box goes";

    // A cursor that was hidden stays hidden.
    gfx_cursor_service(CURSOR_HIDE);
    // The box must bring back the earlier cursor state rather than simply show the cursor on
    // closing.
    msg_box("Error", "Again", "Ok");
    EXPECT_FALSE(gfx_cursor_visible());
}

TEST_F(UiWindowTest, BusyBoxStandsUntilClosed)
{
    scribble();
    std::vector<uint8_t> before = screen();
    gfx_log_enable(true);
    Window busy;
    // Unlike msg_box, this returns with the box still on the screen. The caller's Window holds it
    // until busy_box_close, so it must stay alive until then.
    busy_box(&busy, "Searching for waypoints containing 'Ham'");
    bool title = false, text = false;
    for (const std::string& line : gfx_log()) {
        title |= line.find("Please wait...") != std::string::npos;
        text |= line.find("Searching for waypoints containing 'Ham'") != std::string::npos;
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(text);
    EXPECT_TRUE(busy.open);
    EXPECT_NE(screen(), before);
    busy_box_close(&busy);
    EXPECT_EQ(screen(), before);
}

TEST_F(UiWindowTest, FunctionKeyBarGeometry)
{
    // Boxes are 60 pixels apart, with 4 more after slots 3 and 7: x = 31 + 60 * slot + 4 * (slot /
    // 4) in whole numbers, so slot 9 gives 31 + 540 + 8 = 579.
    const int expectedX[10] = {31, 91, 151, 211, 275, 335, 395, 455, 519, 579};
    for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(fkey_box_x(slot), expectedX[slot]) << slot;

    // Both a null pointer and an empty string stand for a slot without a label, which is still
    // drawn as a box.
    const char* labels[10] = {"Locate", "Nav", nullptr, "", "Monitor", nullptr, nullptr, "SaveWay", "Start", nullptr};
    gfx_log_enable(true);
    fkey_bar_draw(labels);
    for (int slot = 0; slot < 10; ++slot) {
        int x = expectedX[slot];
        // A box is 57 pixels wide, from x to x + 56, and fills rows 190 to 199; the columns just
        // outside must stay white.
        EXPECT_EQ(gfx_pixel(x, 190), 1) << slot;
        EXPECT_EQ(gfx_pixel(x + 56, 199), 1) << slot;
        EXPECT_EQ(gfx_pixel(x - 1, 195), 0) << slot;
        EXPECT_EQ(gfx_pixel(x + 57, 195), 0) << slot;
    }
    EXPECT_EQ(black_in(0, 189, 639, 189), 0) << "nothing above row 190";
    // The expected x is the box's left edge plus half the spare width, rounded down. Locate takes
    // 6 * 8 = 48 of 57 pixels, so it starts at 31 + 4 = 35; Monitor takes 56 and starts at the
    // edge, 275.
    std::vector<std::string> texts;
    for (const std::string& line : gfx_log())
        if (line.rfind("text ", 0) == 0) texts.push_back(line);
    // Centred in the small font, white on black.
    EXPECT_EQ(texts, (std::vector<std::string>{"text 35 191 8x8 c0 r8 Locate", "text 107 191 8x8 c0 r8 Nav",
                                               "text 275 191 8x8 c0 r8 Monitor", "text 455 191 8x8 c0 r8 SaveWay",
                                               "text 527 191 8x8 c0 r8 Start"}));
    EXPECT_EQ(black_in(151, 190, 207, 199), 57 * 10) << "an empty slot is a black box";

    // A new set replaces the old labels entirely.
    const char* none[10] = {};
    // The empty initialiser makes all ten labels null, so a full 570 black pixels in a box means
    // no white pixel of an old label is left.
    fkey_bar_draw(none);
    for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(black_in(expectedX[slot], 190, expectedX[slot] + 56, 199), 570);
}

}  // namespace
