// The pointer in the platform: window pixels to screen pixels through the
// scale and the margins, taps to double taps, pointer events among the
// keys, and what clicks do to dialogs and menus.
#include <string>
#include <vector>

#include "platform/host/host_internal.h"
#include "platform/host/pointer.h"
#include "platform/ui_test_support.h"

namespace {

// Screens are 640 x 200 and keep a whole-number scale, centred. At 1600 x 800 scale 2 gives 1280 x
// 400, so the margins are 160 and 200, and window point 160,200 is pixel 0,0. A window smaller
// than the screen gets negative margins: at 320 x 100 they are -160 and -50, so its corner shows
// pixel 160,50.
TEST(PointerPlacement, WindowPixelsMapThroughTheScaleAndTheMargins)
{
    struct Case {
        const char* legend;
        int outW, outH;
        double wx, wy;
        bool onScreen;
        int x, y;
    };
    const Case cases[] = {
        {"scale 2, no margin", 1280, 400, 359, 391, true, 179, 195},
        {"scale 2 in a wider window: the margin's edge", 1600, 800, 160, 200, true, 0, 0},
        {"the left margin", 1600, 800, 159, 300, false, 0, 0},
        {"the bottom margin", 1600, 800, 800, 600, false, 0, 0},
        {"the last pixel at scale 3", 1920, 700, 1919, 50 + 599, true, 639, 199},
        {"a window smaller than the screen shows its middle", 320, 100, 0, 0, true, 160, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        int x = -1, y = -1;
        const bool hit = screen_point_at(screen_placement(c.outW, c.outH), c.wx, c.wy, &x, &y);
        EXPECT_EQ(hit, c.onScreen);
        // On a miss the outputs have no promised value, so the coordinates are compared only when
        // both sides agree on a hit.
        if (hit && c.onScreen) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
    }
}

// The scale is the whole number of times 640 fits the width here: 1366 gives 2, 1920 gives 3. 600
// gives 0, which is raised to 1.
TEST(PointerPlacement, FirstScaleFollowsTheDisplay)
{
    struct Case {
        int width, height, scale;
    };
    // The usable area: a 1366 x 768 laptop with a panel still takes scale 2.
    const Case cases[] = {{1366, 768, 2}, {1366, 740, 2}, {1600, 800, 2}, {1920, 1080, 3}, {1920, 1050, 3},
                          {2560, 1440, 4}, {3840, 2160, 6}, {800, 480, 1}, {600, 180, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(scale_for_display(c.width, c.height), c.scale);
    }
}

TEST(PointerTaps, ASecondTapNearAndSoonIsADoubleTap)
{
    // The memory carries over from call to call, so the order of the five taps matters and each
    // expectation depends on the tap before it.
    TapMemory memory;
    EXPECT_EQ(tap_kind(&memory, 1000, 50, 50), PointerKind::Click);
    // 300 later and 4 right, 3 up still counts as the same place.
    EXPECT_EQ(tap_kind(&memory, 1300, 54, 47), PointerKind::DoubleClick);
    EXPECT_EQ(tap_kind(&memory, 1400, 54, 47), PointerKind::Click) << "a third tap starts a new pair";
    // 600 after the tap at 1400, so this tap only starts another pair.
    EXPECT_EQ(tap_kind(&memory, 2000, 54, 47), PointerKind::Click) << "too late";
    // Only 100 later, but 26 to the right of the tap before.
    EXPECT_EQ(tap_kind(&memory, 2100, 80, 47), PointerKind::Click) << "too far";
}

class PointerQueue : public UiScreenTest {};

TEST_F(PointerQueue, KeysAndPointerEventsComeInTheOrderTheyCame)
{
    key_queue_push(KEY_F1);
    pointer_queue_push({PointerKind::Click, 10, 20});
    key_queue_push(KEY_F2);
    // Declarators in one declaration are initialised left to right, so the three reads happen in
    // the order of their names.
    InputEvent first = input_read(), second = input_read(), third = input_read();
    EXPECT_EQ(first.key, KEY_F1);
    EXPECT_TRUE(second.isPointer);
    EXPECT_EQ(second.pointer.x, 10);
    EXPECT_EQ(third.key, KEY_F2);

    // A loop that reads keys only drops the clicks before its next key.
    key_queue_push(KEY_F1);
    pointer_queue_push({PointerKind::Click, 10, 20});
    key_queue_push(KEY_F2);
    EXPECT_EQ(key_read(), KEY_F1);
    EXPECT_EQ(key_read(), KEY_F2);
    // The click between the two keys was thrown away by the second read, not left for a later
    // pointer reader.
    EXPECT_FALSE(pointer_queue_waiting());
}

TEST(PointerScript, ClickLinesAreParsedAndBadOnesRefused)
{
    std::vector<KeyScriptEntry> entries;
    std::string error;
    // Four lines give five entries: a double click is written out as a click and then the double
    // click, the sequence tap_kind reports for two quick taps. Blanks around the numbers are
    // accepted.
    ASSERT_TRUE(key_script_parse("click:10,20\ndblclick: 30 , 40\nwheel:down\nF12\n", "keys.txt", &entries, &error))
        << error;
    ASSERT_EQ(entries.size(), 5u);
    const PointerKind kinds[] = {PointerKind::Click, PointerKind::Click, PointerKind::DoubleClick, PointerKind::WheelDown};
    // The fifth entry is the key, so the pointer checks stop at four.
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].kind, KeyScriptEntry::Kind::Pointer);
        EXPECT_EQ(entries[i].pointer.kind, kinds[i]);
    }
    EXPECT_EQ(entries[3].pointer.x, 30) << "the wheel turns where the pointer last clicked";
    EXPECT_EQ(entries[4].key, KEY_F12);
    // 640 is one past the last column, 639; the others lack a number, hold letters or name no
    // known direction.
    for (const char* bad : {"click:640,10", "click:10", "dblclick:a,b", "wheel:sideways"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(key_script_parse(bad, "keys.txt", &entries, &error));
        EXPECT_NE(error.find("keys.txt:1"), std::string::npos);
    }
}

class PointerDialog : public UiScreenTest {};

// A dialog at the screen's top-left: items are placed 13 rows down.
const DialogItemSpec ITEMS[] = {
    {ItemKind::Button, 10, 120, 40, 25, "Ok"},
    {ItemKind::CheckBox, 10, 10, 15, 15, " Invert"},
    {ItemKind::Edit, 10, 40, 300, 14, "Name "},
    {ItemKind::ListBox, 10, 70, 200, 44, "List"},
    {ItemKind::Static, 250, 130, 100, 10, "Hint"},
};
// Added to an item's y to get its screen row; x needs no such shift because the dialog opens at
// column 0.
constexpr int TOP = 13;

// One dialog takes all the clicks in turn, so later expectations build on the focus, cursor and
// selection left by earlier ones.
TEST_F(PointerDialog, ClicksFocusSwitchPlaceTheCursorAndChoose)
{
    Dialog d;
    dlg_init(&d, 400, 170, ITEMS, 5, 0);
    dlg_item_send(&d, 2, "abcdef");
    for (const char* entry : {"one", "two", "three", "four", "five", "six"}) list_append(&d, 3, entry);
    dlg_open(&d, 0, 0, "Test");

    EXPECT_EQ(dlg_pointer(&d, {PointerKind::Click, 15, TOP + 15}), DLG_HANDLED);
    EXPECT_TRUE(dlg_item_query_state(&d, 1));
    EXPECT_EQ(dlg_focused(&d), 1);
    EXPECT_EQ(dlg_pointer(&d, {PointerKind::DoubleClick, 15, TOP + 15}), DLG_HANDLED);
    EXPECT_TRUE(dlg_item_query_state(&d, 1)) << "a double click switches once";

    // "Name " is 50 pixels of 10-pixel cells; the text starts 3 further in.
    EXPECT_EQ(dlg_pointer(&d, {PointerKind::Click, 10 + 50 + 3 + 21, TOP + 45}), DLG_HANDLED);
    EXPECT_EQ(dlg_focused(&d), 2);
    EXPECT_EQ(d.items[2].cursor, 2);
    EXPECT_FALSE(d.items[2].allSelected);
    key_queue_push(key_code_for_char('X'));
    EXPECT_EQ(dlg_key(&d, key_read()), DLG_HANDLED);
    EXPECT_EQ(dlg_item_query(&d, 2), "abXcdef");
    dlg_pointer(&d, {PointerKind::DoubleClick, 100, TOP + 45});
    EXPECT_TRUE(d.items[2].allSelected);

    // List rows are 10 high from 2 inside the frame.
    EXPECT_EQ(dlg_pointer(&d, {PointerKind::Click, 50, TOP + 70 + 2 + 25}), DLG_HANDLED);
    EXPECT_EQ(list_selected_text(&d, 3), "three");
    EXPECT_EQ(dlg_pointer(&d, {PointerKind::WheelDown, 50, TOP + 80}), DLG_HANDLED);
    EXPECT_EQ(list_selected_text(&d, 3), "four");
    EXPECT_EQ(dlg_pointer(&d, {PointerKind::DoubleClick, 50, TOP + 70 + 2 + 5}), DLG_OK);

    // A static text does not take the click, but its index stays in clicked for the dialog's owner
    // to read.
    EXPECT_EQ(dlg_pointer(&d, {PointerKind::Click, 260, TOP + 133}), DLG_UNTAKEN);
    EXPECT_EQ(d.clicked, 4);
    EXPECT_EQ(dlg_pointer(&d, {PointerKind::Click, 390, 160}), DLG_HANDLED) << "nothing there";
    EXPECT_EQ(dlg_pointer(&d, {PointerKind::Click, 20, TOP + 130}), 0) << "the Ok button";
    EXPECT_EQ(dlg_pointer(&d, {PointerKind::Click, fkey_box_x(9) + 5, 195}), DLG_OK) << "the F10 box";
    EXPECT_EQ(dlg_pointer(&d, {PointerKind::Click, fkey_box_x(8) + 5, 195}), DLG_CANCEL) << "the F9 box";
    dlg_close(&d);
}

class PointerMenu : public UiScreenTest {};

TEST_F(PointerMenu, ABarClickOpensARowClickChoosesAClickOutsideLeaves)
{
    // The bar holds a pointer to this submenu, so it must outlive the menu_run calls.
    Menu sub{{{"&One", 0, 1}, {"&Two", 0, 2}}};
    Menu bar{{{"&File", 0, 0, &sub}, {"&Quit", 0, 9, nullptr}}};
    // "File" is 40 pixels with 8 each side from x 12; rows 13 high from y 26.
    pointer_queue_push({PointerKind::Click, 20, 17});
    pointer_queue_push({PointerKind::Click, 30, 26 + 13 + 6});
    EXPECT_EQ(menu_run(&bar, 10, 10), 2);
    // "File" ends at x 67, so 78 is on "Quit", which has no submenu and returns its value at once.
    pointer_queue_push({PointerKind::Click, 12 + 56 + 10, 17});
    EXPECT_EQ(menu_run(&bar, 10, 10), 9);
    pointer_queue_push({PointerKind::Click, 20, 17});
    pointer_queue_push({PointerKind::Click, 400, 150});
    EXPECT_LT(menu_run(&bar, 10, 10), 0);
}

}  // namespace
