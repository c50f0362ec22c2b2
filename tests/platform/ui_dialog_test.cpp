// The dialog kit driven by keys: what each ending key returns, how the focus
// walks the items, radio groups, check boxes, edit fields and list boxes.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ui_draw.h"
#include "platform/ui_test_support.h"
#include "shell/file_picker.h"

namespace {

// The Last Location dialog: buttons, a check box, a group box, two edit
// fields and a further button, in that item order.
const DialogItemSpec kLastLocation[] = {
    {ItemKind::Button, 254, 107, 40, 25, "Ok"},
    {ItemKind::Button, 324, 107, 80, 25, "Cancel"},
    {ItemKind::CheckBox, 14, 7, 15, 15, " Use Last Location"},
    {ItemKind::GroupBox, 74, 27, 296, 70, "Last Location"},
    {ItemKind::Edit, 97, 46, 252, 14, "Latitude "},
    {ItemKind::Edit, 87, 70, 262, 14, "Longitude "},
    {ItemKind::Button, 24, 107, 192, 25, "Select Waypoint..."},
};

// The Units dialog: three radio groups inside group boxes.
const DialogItemSpec kUnits[] = {
    {ItemKind::Button, 344, 111, 40, 25, "OK"},
    {ItemKind::Button, 434, 111, 80, 25, "Cancel"},
    {ItemKind::GroupBox, 17, 10, 222, 74, "Distance"},
    {ItemKind::GroupBox, 247, 10, 332, 74, "Speed"},
    {ItemKind::GroupBox, 17, 89, 222, 54, "Altitude"},
    {ItemKind::Radio, 27, 34, 0, 0, "Statute Miles (SM)", 1},
    {ItemKind::Radio, 27, 54, 0, 0, "Nautical Miles (NM)", 1},
    {ItemKind::Radio, 27, 74, 0, 0, "Kilometers (KM)", 1},
    {ItemKind::Radio, 257, 34, 0, 0, "Statute Miles Per Hour (MPH)", 2},
    {ItemKind::Radio, 257, 54, 0, 0, "Nautical Miles Per Hour (KTS)", 2},
    {ItemKind::Radio, 257, 74, 0, 0, "Kilometers Per Hour (KMH)", 2},
    {ItemKind::Radio, 27, 112, 0, 0, "Feet (FT)", 3},
    {ItemKind::Radio, 27, 132, 0, 0, "Meters (MT)", 3},
};


// The tests share one dialog object, set up anew by the init helpers. Most feed keys straight to
// dlg_key and look at the items; those that need the ending or the picture queue keys for dlg_run
// or open the dialog on the screen.
class UiDialogTest : public UiScreenTest {
protected:
    Dialog d;
    // Items are addressed by their index in the table: 0 Ok, 1 Cancel, 2 the check box, 4 and 5
    // the edit fields, 6 the last button. The group box at 3 counts as an index too.
    void init_last_location(int firstFocus = 0)
    {
        dlg_init(&d, 450, 154, kLastLocation, static_cast<int>(std::size(kLastLocation)), firstFocus);
    }
    void init_units() { dlg_init(&d, 610, 162, kUnits, static_cast<int>(std::size(kUnits)), 0); }
    // The file picker's own dialog: an edit field, static texts and two list boxes.
    void init_pick_file() { file_picker_init(&d); }
    void init_pick_file_filled()
    {
        init_pick_file();
        // Sorted by bytes, not by number, so track10.log comes before track2.log.
        for (int i = 0; i < 30; ++i) list_insert_sorted(&d, 5, "track" + std::to_string(i) + ".log");
        for (const char* dir : {"..", "maps", "logs"}) list_insert_sorted(&d, 6, dir);
        dlg_item_send(&d, 4, "/home/user/a/rather/long/directory/name/for/the/picker");
    }
    // The text an edit field shows in its box, read from the drawing log of
    // a redraw: the text drawn on the label's row, right of the label.
    std::string shown_in_field(int item)
    {
        struct Drawn {
            int x, y;
            std::string text;
        };
        std::vector<Drawn> texts;
        // The log is emptied and switched on just for this redraw, so texts from earlier drawing
        // cannot be taken for the field's present one. Entries a test had collected are lost.
        gfx_log_clear();
        gfx_log_enable(true);
        dlg_redraw(&d);
        gfx_log_enable(false);
        for (const std::string& line : gfx_log()) {
            // rfind at position 0 is a test for the prefix; fills, lines and other entries are
            // passed over.
            if (line.rfind("text ", 0) != 0) continue;
            size_t at = 0;
            // The text starts after the sixth blank: "text 0 1 8x8 c0 r8 ROVAN 1.7" has position,
            // cell size, colour and rule before it. Counting blanks keeps those inside the text
            // itself.
            for (int blanks = 0; blanks < 6 && at != std::string::npos; ++blanks) at = line.find(' ', at + 1);
            Drawn t{};
            std::sscanf(line.c_str(), "text %d %d", &t.x, &t.y);
            t.text = at == std::string::npos ? "" : line.substr(at + 1);
            texts.push_back(t);
        }
        const std::string& label = d.items[item].label;
        // Finds the label by its exact text, then takes the first text in drawing order on the
        // same row and further right. Where two fields share a row, this works because a field's
        // text is drawn before the next field's label.
        for (const Drawn& l : texts)
            if (l.text == label)
                for (const Drawn& t : texts)
                    if (t.y == l.y && t.x > l.x) return t.text;
        // Also the answer when the label was not drawn or nothing stands to the right of it.
        return "";
    }
    // The focus after each of the keys, one by one.
    std::vector<int> focus_after(std::initializer_list<int> codes)
    {
        std::vector<int> seen;
        for (int k : codes) {
            // A key that ends the dialog or is left untaken counts as a failure here, but the walk
            // goes on so the whole path can be compared.
            EXPECT_EQ(dlg_key(&d, k), DLG_HANDLED) << "key " << std::hex << k;
            seen.push_back(dlg_focused(&d));
        }
        return seen;
    }
};

TEST_F(UiDialogTest, EveryEndingKeyGivesItsResult)
{
    struct Case {
        const char* legend;
        int firstFocus;
        std::vector<int> keys;
        // A pushed button gives its item index; F10 and the cancelling keys give DLG_OK and
        // DLG_CANCEL instead.
        int expected;
    };
    // Enter means two things: on a field it moves on, on a button it pushes. From field 4 three
    // Enters go to 5, then to 6, then push 6. In the last case the two Tabs take the same path and
    // Space pushes.
    const Case cases[] = {
        {"F10 accepts from an edit field", 4, {KEY_F10}, DLG_OK},
        {"F9 cancels", 0, {KEY_F9}, DLG_CANCEL},
        {"Esc cancels from an edit field", 5, {KEY_ESC}, DLG_CANCEL},
        {"Enter on the first button", 0, {KEY_ENTER}, 0},
        {"Space on the first button", 0, {KEY_SPACE}, 0},
        {"Enter on Cancel", 1, {KEY_ENTER}, 1},
        {"Space on a later button", 6, {KEY_SPACE}, 6},
        {"Tab onto a button then Enter", 5, {KEY_TAB, KEY_ENTER}, 6},
        {"Enter walks the fields onto a button, then pushes it", 4, {KEY_ENTER, KEY_ENTER, KEY_ENTER}, 6},
        {"typing and moving do not end it", 4, {key_code_for_char('1'), KEY_LEFT, KEY_TAB, KEY_TAB, KEY_SPACE}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        init_last_location(c.firstFocus);
        // Keys left by a case that ended too early must not reach the next one.
        key_queue_clear();
        for (int k : c.keys) key_queue_push(k);
        EXPECT_EQ(dlg_run(&d), c.expected);
        // An empty queue shows that the last key was the one that ended the dialog.
        EXPECT_FALSE(key_ready()) << "the dialog stopped before its last key";
    }
}

// DLG_UNTAKEN hands a key back to the caller, which may have its own use for it. The test asks an
// edit field, a button and a check box in turn.
TEST_F(UiDialogTest, ItemsOnlyTakeTheirKeys)
{
    init_last_location(4);
    EXPECT_EQ(dlg_key(&d, KEY_CTRL_B), DLG_UNTAKEN) << "Ctrl-B is left to the dialog's owner";
    EXPECT_EQ(dlg_key(&d, KEY_UP), DLG_UNTAKEN) << "an edit field has no use for Up";
    EXPECT_EQ(dlg_key(&d, KEY_PGDN), DLG_UNTAKEN);
    EXPECT_EQ(dlg_key(&d, KEY_F3), DLG_UNTAKEN);
    dlg_focus_item(&d, 0);
    EXPECT_EQ(dlg_key(&d, KEY_CTRL_B), DLG_UNTAKEN);
    EXPECT_EQ(dlg_key(&d, KEY_DOWN), DLG_UNTAKEN);
    EXPECT_EQ(dlg_key(&d, key_code_for_char('x')), DLG_UNTAKEN);
    dlg_focus_item(&d, 2);
    EXPECT_EQ(dlg_key(&d, KEY_BACKSPACE), DLG_UNTAKEN);
    // A key handed back must leave the focus where it was.
    EXPECT_EQ(dlg_focused(&d), 2);
}

TEST_F(UiDialogTest, FocusWalksItemOrderWrappingAndSkipsFramesAndTexts)
{
    init_last_location(0);
    // The group box (3) is never a stop.
    EXPECT_EQ(focus_after({KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB}),
              (std::vector<int>{1, 2, 4, 5, 6, 0}));
    EXPECT_EQ(focus_after({KEY_SHIFT_TAB, KEY_SHIFT_TAB, KEY_SHIFT_TAB, KEY_SHIFT_TAB}),
              (std::vector<int>{6, 5, 4, 2}));
    // Left and Right move the focus on buttons and check boxes...
    dlg_focus_item(&d, 6);
    // Both arrows wrap at the ends: Right from the last item, 6, goes to 0, and Left from 0
    // returns to 6.
    EXPECT_EQ(focus_after({KEY_RIGHT, KEY_RIGHT, KEY_LEFT, KEY_LEFT}), (std::vector<int>{0, 1, 0, 6}));
    // ...but inside an edit field they move the text cursor.
    dlg_focus_item(&d, 4);
    EXPECT_EQ(focus_after({KEY_LEFT, KEY_RIGHT}), (std::vector<int>{4, 4}));
    // Enter on anything but a button moves on as Tab does.
    EXPECT_EQ(focus_after({KEY_ENTER, KEY_ENTER}), (std::vector<int>{5, 6}));

    // Static texts are skipped too, and so are they when focused from a table.
    init_pick_file();
    // The picker starts in its edit field, item 2.
    EXPECT_EQ(dlg_focused(&d), 2);
    EXPECT_EQ(focus_after({KEY_TAB, KEY_TAB, KEY_TAB, KEY_SHIFT_TAB, KEY_SHIFT_TAB}),
              (std::vector<int>{5, 6, 0, 6, 5}));
    // The focus moves forward to the next item that can hold it; item 4 is a text as well, so it
    // lands on 5.
    dlg_focus_item(&d, 3);
    EXPECT_EQ(dlg_focused(&d), 5) << "a static text cannot take the focus";
    const DialogItemSpec staticFirst[] = {{ItemKind::Static, 13, 32, 90, 10, "Directory:"},
                                          {ItemKind::ListBox, 8, 53, 183, 96, "&Files"}};
    // The same rule applies to the first focus given to dlg_init: item 0 is a static text, so the
    // list box at 1 gets it.
    dlg_init(&d, 570, 167, staticFirst, 2, 0);
    EXPECT_EQ(dlg_focused(&d), 1);
}

TEST_F(UiDialogTest, RadiosAreExclusiveWithinTheirGroup)
{
    init_units();
    // Items 5 to 7 form one group, 8 to 10 the second, 11 and 12 the third. Setting 7 on must
    // clear 5 and leave 9 and 12 alone.
    dlg_item_send_state(&d, 5, true);
    dlg_item_send_state(&d, 9, true);
    dlg_item_send_state(&d, 12, true);
    dlg_item_send_state(&d, 7, true);
    auto states = [&] {
        std::vector<int> on;
        // Position 0 in the result is item 5, so the third value belongs to item 7 and the last to
        // item 12.
        for (int i = 5; i <= 12; ++i) on.push_back(dlg_item_query_state(&d, i));
        return on;
    };
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 1, 0, 1, 0, 0, 1})) << "setting 7 switched 5 off only";

    // Each radio is a stop of its own; Space switches the focused one on.
    dlg_focus_item(&d, 5);
    EXPECT_EQ(dlg_key(&d, KEY_TAB), DLG_HANDLED);
    // Tab moved the focus from 5 to 6 without switching anything; Space now turns 6 on and 7 off.
    EXPECT_EQ(dlg_key(&d, KEY_SPACE), DLG_HANDLED);
    EXPECT_EQ(states(), (std::vector<int>{0, 1, 0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(dlg_key(&d, KEY_SPACE), DLG_HANDLED) << "Space on a radio that is on keeps it on";
    EXPECT_TRUE(dlg_item_query_state(&d, 6));
    dlg_focus_item(&d, 11);
    dlg_key(&d, KEY_SPACE);
    // In the third group 11 took over from 12, while the choices in the other two groups stayed.
    EXPECT_EQ(states(), (std::vector<int>{0, 1, 0, 0, 1, 0, 1, 0}));
}

TEST_F(UiDialogTest, SpaceSwitchesACheckBox)
{
    init_last_location(2);
    // Switched on by the program first, so Space is seen to go both ways, off and then on again.
    dlg_item_send_state(&d, 2, true);
    EXPECT_EQ(dlg_key(&d, KEY_SPACE), DLG_HANDLED);
    EXPECT_FALSE(dlg_item_query_state(&d, 2));
    EXPECT_EQ(dlg_key(&d, KEY_SPACE), DLG_HANDLED);
    EXPECT_TRUE(dlg_item_query_state(&d, 2));
}

// Each case starts with the whole text selected and the cursor at its end, 9. Typing, Backspace
// and Delete then act on the selection; a moving key drops it, and later keys edit at the cursor.
TEST_F(UiDialogTest, EditFieldEditing)
{
    const int bs = KEY_BACKSPACE, del = KEY_DELETE;
    struct Case {
        const char* legend;
        std::vector<int> keys;   // after the field took the focus with "N 51 30.5"
        const char* expected;
        // Counted in characters from the start, so 0 is before the first and the text's length is
        // after the last.
        int cursor;
    };
    auto ch = [](char c) { return key_code_for_char(c); };
    // Two Lefts go from 9 to 7, and Backspace removes the 0 at index 6, giving "N 51 3.5" with the
    // cursor at 6. After Home and two Rights, Delete removes the 5 at index 2 and the cursor stays
    // there. The bytes 0x82 and 0xF8 show that characters above 0x7F are typed as such.
    const Case cases[] = {
        {"a typed character replaces the selected text", {ch('S'), ch(' '), ch('3')}, "S 3", 3},
        {"Backspace on the selection empties the field", {bs}, "", 0},
        {"Delete on the selection empties the field", {del, ch('x')}, "x", 1},
        {"End deselects, typing appends", {KEY_END, ch('0')}, "N 51 30.50", 10},
        {"Home then Delete removes the first character", {KEY_HOME, del}, " 51 30.5", 0},
        {"Left then insert", {KEY_LEFT, ch('2')}, "N 51 30.25", 9},
        {"Backspace deletes before the cursor", {KEY_LEFT, KEY_LEFT, bs}, "N 51 3.5", 6},
        {"Delete deletes under the cursor", {KEY_HOME, KEY_RIGHT, KEY_RIGHT, del}, "N 1 30.5", 2},
        {"Right at the end stays", {KEY_RIGHT, KEY_RIGHT, ch('!')}, "N 51 30.5!", 10},
        {"Backspace at the start does nothing", {KEY_HOME, bs, bs}, "N 51 30.5", 0},
        {"Delete at the end does nothing", {KEY_END, del}, "N 51 30.5", 9},
        {"code page 437 letters are typed", {KEY_END, 0x82, 0xF8}, "N 51 30.5\x82\xF8", 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        init_last_location(0);
        // Sent while the button has the focus, so the selection checked below comes from moving
        // the focus to the field.
        dlg_item_send(&d, 4, "N 51 30.5");
        dlg_focus_item(&d, 4);
        EXPECT_TRUE(d.items[4].allSelected);
        for (int k : c.keys) EXPECT_EQ(dlg_key(&d, k), DLG_HANDLED);
        EXPECT_EQ(dlg_item_query(&d, 4), c.expected);
        EXPECT_EQ(d.items[4].cursor, c.cursor);
        // Each case has at least one key, and any of these keys ends the selection.
        EXPECT_FALSE(d.items[4].allSelected);
    }
}

// "new" replaces the selected "old"; going away and back selects "new", so "x" replaces that in
// turn. If the field came back unselected, the result would hold both.
TEST_F(UiDialogTest, FocusComingBackSelectsTheWholeTextAgain)
{
    init_last_location(4);
    dlg_item_send(&d, 4, "old");
    type("new");
    keys({KEY_TAB, KEY_SHIFT_TAB});
    type("x");
    // The keys above only wait in the queue; dlg_run takes them in order and this last one ends
    // it.
    keys({KEY_F10});
    EXPECT_EQ(dlg_run(&d), DLG_OK);
    EXPECT_EQ(dlg_item_query(&d, 4), "x");
}

TEST_F(UiDialogTest, AnEditFieldHoldsLongPathsAndScrollsToTheCursor)
{
    init_last_location(4);
    dlg_open(&d, 95, 23, "Last Location");
    // 16 characters, then 41 times 7 more until 300 is passed, then 8 for the file name: 311 in
    // all, far wider than the field.
    std::string path = "/home/user/maps/";
    while (path.size() < 300) path += "deeper/";
    path += "area.pcx";
    dlg_item_send(&d, 4, "");
    gfx_log_enable(true);
    type(path);
    while (key_ready()) EXPECT_EQ(dlg_key(&d, key_read()), DLG_HANDLED);
    EXPECT_EQ(dlg_item_query(&d, 4), path) << "nothing of a long path is lost";

    // The box shows the end of the text, where the cursor is, and the start after Home.
    auto last_field_text = [] {
        // The field is drawn again as the text changes, so the last logged text holding a slash is
        // its present view; no label in this dialog has a slash.
        std::string last;
        for (const std::string& line : gfx_log())
            if (line.rfind("text ", 0) == 0 && line.find('/') != std::string::npos) last = line;
        return last;
    };
    EXPECT_NE(last_field_text().find("area.pcx"), std::string::npos) << last_field_text();
    EXPECT_EQ(last_field_text().find("/home"), std::string::npos);
    // Without this, an entry from the typing could pass for the view after Home.
    gfx_log_clear();
    dlg_key(&d, KEY_HOME);
    EXPECT_NE(last_field_text().find("/home/user"), std::string::npos) << last_field_text();
    EXPECT_EQ(last_field_text().find("area.pcx"), std::string::npos);
    dlg_close(&d);
}

TEST_F(UiDialogTest, TheShownPartHoldsTheCursorAndStartsAtTheStartWhenTheTextFits)
{
    // The Latitude field shows 15 characters.
    const std::string longPath = "/home/user/maps/deeper/deeper/area.pcx";   // 38 characters
    // The focus selects the whole text, and a Backspace then would empty the field at once.
    // Starting with End drops the selection, so each Backspace removes one character.
    auto end_then_backspaces = [](int count) {
        std::vector<int> keys(static_cast<size_t>(count) + 1, KEY_BACKSPACE);
        keys[0] = KEY_END;
        return keys;
    };
    struct Case {
        const char* legend;
        std::vector<int> keys;     // after the field took the focus with the long path
        const char* sent;          // then put into the field by the program; null = nothing
        // What the box must show, at most 15 characters, which is not the field's whole text.
        std::string shown;
    };
    // Deleting 28 of 38 leaves 10, which fit and so start at index 0; deleting 18 leaves 20, so
    // the last 15 from index 5 are shown. The sent path of 21 characters loses its first 6. A view
    // that kept its old scroll position would show too little or nothing.
    const Case cases[] = {
        {"the focus shows the end", {}, nullptr, longPath.substr(38 - 15)},
        {"End, then Backspace until the text fits, shows it from its start",
         end_then_backspaces(28), nullptr, longPath.substr(0, 10)},
        {"End, then Backspace part of the way, keeps the box full",
         end_then_backspaces(18), nullptr, longPath.substr(5, 15)},
        {"a short text sent into the scrolled field", {}, "/tmp/a.pcx", "/tmp/a.pcx"},
        {"a text a little longer than the box sent into it", {}, "/srv/maps/harbour.pcx", "aps/harbour.pcx"},
        {"a short text sent after the cursor went Home", {KEY_HOME}, "b.way", "b.way"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        init_last_location(0);
        dlg_open(&d, 95, 23, "Last Location");
        dlg_item_send(&d, 4, longPath);
        dlg_focus_item(&d, 4);
        for (int k : c.keys) EXPECT_EQ(dlg_key(&d, k), DLG_HANDLED);
        // Sent while the field has the focus and is scrolled, so both cursor and view must be set
        // for the new text.
        if (c.sent) dlg_item_send(&d, 4, c.sent);
        // Reading the view redraws the dialog with the log on; no screen pixels are compared.
        EXPECT_EQ(shown_in_field(4), c.shown) << "text " << dlg_item_query(&d, 4);
        dlg_close(&d);
    }
}

TEST_F(UiDialogTest, AFieldLaidOutForDevicesShowsTheEndOfALongOneWithoutTheFocus)
{
    // Two fields of the same size, each showing 12 characters: the first
    // shows a long text's end when it has no focus, the second its start.
    const DialogItemSpec fields[] = {
        {ItemKind::Button, 10, 40, 40, 25, "Ok"},
        {ItemKind::Edit, 10, 4, 180, 14, "Com1 ", 0, true},
        {ItemKind::Edit, 200, 4, 180, 14, "Com2 "},
    };
    const std::string device = "/dev/serial/by-id/usb-u-blox_AG_-_u-blox_GNSS_receiver-if00-port0";
    // The device name has 65 characters. The cut view spends 3 of its 12 places on dots and so
    // shows the last 9, "f00-port0".
    const size_t visible = 12, length = device.size();
    struct Case {
        const char* legend;
        int field;
        std::string text;
        std::vector<int> keys;   // with the field focused; none: the field never had the focus
        std::string shown;
    };
    // Left 31 times takes the caret from 65 to 34; the view follows only when the caret would
    // leave it, so the caret ends at its left edge and 12 characters from 34 show. With Home and
    // then Tab the field loses the focus and goes back to its end.
    const Case cases[] = {
        {"the end, marked as cut", 1, device, {}, "..." + device.substr(length - visible + 3)},
        {"a field not laid out so shows the start", 2, device, {}, device.substr(0, visible)},
        {"a name that fits shows whole", 1, "/dev/ttyACM0", {}, "/dev/ttyACM0"},
        {"focused, End shows the end with the caret", 1, device, {KEY_END}, device.substr(length - visible)},
        {"focused, Home shows the start", 1, device, {KEY_HOME}, device.substr(0, visible)},
        {"moving back through it shows each part", 1, device, std::vector<int>(31, KEY_LEFT),
         device.substr(length - 31, visible)},
        {"the focus gone, the end again", 1, device, {KEY_HOME, KEY_TAB}, "..." + device.substr(length - visible + 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        dlg_init(&d, 400, 80, fields, static_cast<int>(std::size(fields)), 0);
        dlg_open(&d, 100, 30, "Devices");
        dlg_item_send(&d, c.field, c.text);
        // With no keys the focus stays on the button, which is what the unfocused cases need.
        if (!c.keys.empty()) dlg_focus_item(&d, c.field);
        for (int k : c.keys) dlg_key(&d, k);
        EXPECT_EQ(shown_in_field(c.field), c.shown);
        dlg_close(&d);
    }

    // A click on the field without the focus puts the caret at the character
    // shown under it, among those of the end.
    dlg_init(&d, 400, 80, fields, static_cast<int>(std::size(fields)), 0);
    dlg_open(&d, 100, 30, "Devices");
    dlg_item_send(&d, 1, device);
    // Dialog x, item x, the label's five cells and the 3 pixels before the text: the first
    // character starts at 163.
    const int textX = 100 + 10 + 50 + 3, cell = 10;
    // 52 pixels into the text is the sixth character shown. The view starts at 65 - 12 = 53, so
    // the caret belongs at 58. The dots stand for three real characters and count as such.
    EXPECT_EQ(dlg_pointer(&d, {PointerKind::Click, textX + 5 * cell + 2, 30 + UI_TITLE_HEIGHT + 10}), DLG_HANDLED);
    EXPECT_EQ(d.items[1].cursor, static_cast<int>(length - visible + 5));
    // Taking the focus must not scroll the view, or the character clicked would move from under
    // the pointer; just the dots turn back into text.
    EXPECT_EQ(shown_in_field(1), device.substr(length - visible)) << "the same part, now whole";
    dlg_close(&d);
}

TEST_F(UiDialogTest, EnterOnAListChoosesOnlyWhereNoButtonIs)
{
    // The match list of a waypoint search: one list box and nothing else.
    const DialogItemSpec matches[] = {{ItemKind::ListBox, 17, 10, 578, 126, "Waypoints"}};
    // With no button there is nothing for Enter to move on to, so it accepts the dialog with the
    // selected entry.
    dlg_init(&d, 610, 154, matches, 1, 0);
    for (const char* name : {"Harbour Bridge", "Bridgewater"}) list_append(&d, 0, name);
    EXPECT_EQ(dlg_key(&d, KEY_DOWN), DLG_HANDLED);
    EXPECT_EQ(dlg_key(&d, KEY_ENTER), DLG_OK) << "Enter chooses, as F10 does";
    EXPECT_EQ(dlg_item_query(&d, 0), "Bridgewater");

    // The file picker has push buttons: Enter on its list moves on, as Tab does.
    init_pick_file_filled();
    dlg_focus_item(&d, 5);
    // The same key with buttons present only passes the focus to the next list.
    EXPECT_EQ(dlg_key(&d, KEY_ENTER), DLG_HANDLED);
    EXPECT_EQ(dlg_focused(&d), 6);
}

TEST_F(UiDialogTest, ListBoxKeysMoveTheSelectionAndScroll)
{
    init_pick_file();
    for (int i = 0; i < 20; ++i) list_append(&d, 5, "file" + std::to_string(100 + i));
    dlg_focus_item(&d, 5);
    // 96 pixels show 9 rows.
    struct Step {
        // top is the index of the first row shown, so with 9 rows the last visible entry is top +
        // 8.
        int key, selected, top;
    };
    // The list scrolls just far enough to show the selection. Page Down from 1 selects 10, and the
    // top becomes 10 - 8 = 2; the next stops at the last entry, 19, with top 11. Page Up goes back
    // 9 to 10, which becomes the top row. Up from 19 stays within the view, so the top does not
    // change.
    const Step steps[] = {
        {KEY_UP, 0, 0},     {KEY_DOWN, 1, 0},  {KEY_PGDN, 10, 2}, {KEY_PGDN, 19, 11}, {KEY_DOWN, 19, 11},
        {KEY_PGUP, 10, 10}, {KEY_HOME, 0, 0},  {KEY_END, 19, 11}, {KEY_UP, 18, 11},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(dlg_key(&d, s.key), DLG_HANDLED);
        EXPECT_EQ(d.items[5].selected, s.selected) << "key " << std::hex << s.key;
        EXPECT_EQ(d.items[5].top, s.top) << "key " << std::hex << s.key;
    }
    EXPECT_EQ(list_selected_text(&d, 5), "file118");
    EXPECT_EQ(dlg_item_query(&d, 5), "file118");
    EXPECT_EQ(dlg_key(&d, key_code_for_char('f')), DLG_UNTAKEN) << "a letter is left to the picker";
    // In a list Left and Right are not needed for the selection, so Right moves the focus on.
    EXPECT_EQ(dlg_key(&d, KEY_RIGHT), DLG_HANDLED);
    EXPECT_EQ(dlg_focused(&d), 6);
    EXPECT_EQ(dlg_key(&d, KEY_DOWN), DLG_HANDLED) << "an empty list still takes its keys";
    // With no entries there is no selected text, and asking for it gives an empty string.
    EXPECT_EQ(list_selected_text(&d, 6), "");
}

TEST_F(UiDialogTest, ListOperations)
{
    init_pick_file();
    // Capitals sort before the underscore and that before small letters; 0xE0 must be compared as
    // an unsigned byte, or it would come first. The second "a.way" is kept, since duplicates are
    // allowed.
    for (const char* name : {"b.way", "B.WAY", "a.way", "_x", "\xE0z", "a.way"}) list_insert_sorted(&d, 6, name);
    EXPECT_EQ(d.items[6].entries,
              (std::vector<std::string>{"B.WAY", "_x", "a.way", "a.way", "b.way", "\xE0z"}))
        << "byte order, a byte above 0x7F after the letters";
    // Appending ignores the order and puts the entry last, even though "[" would sort before "_".
    list_append(&d, 6, "[-A-]");
    EXPECT_EQ(d.items[6].entries.back(), "[-A-]");
    list_select(&d, 6, 0);
    EXPECT_EQ(list_selected_text(&d, 6), "B.WAY");
    list_select(&d, 6, 99);
    EXPECT_EQ(list_selected_text(&d, 6), "[-A-]") << "a selection past the end takes the last entry";
    list_clear(&d, 6);
    EXPECT_EQ(list_selected_text(&d, 6), "");
    // Clearing also resets the selection, so the old index 6 does not point past the new, shorter
    // list.
    EXPECT_EQ(d.items[6].selected, 0);
}

TEST_F(UiDialogTest, TextsAndLabelsGoInAndComeBack)
{
    init_pick_file();
    dlg_item_send(&d, 2, "*.pcx");
    dlg_item_send(&d, 4, "/home/user/maps");
    EXPECT_EQ(dlg_item_query(&d, 2), "*.pcx");
    EXPECT_EQ(dlg_item_query(&d, 4), "/home/user/maps");
    // For a static text the query returns its label, as an edit field returns its contents.
    EXPECT_EQ(dlg_item_query(&d, 3), "Directory:");
    EXPECT_TRUE(d.items[2].allSelected) << "a text sent to the focused field is selected";
    dlg_item_set_label(&d, 5, "Distance to last waypoint: 12.0 NM");
    EXPECT_EQ(d.items[5].label, "Distance to last waypoint: 12.0 NM");
}

TEST_F(UiDialogTest, ClosingPutsBackWhatWasUnder)
{
    // A patterned background, since a plain one would hide pixels that were put back in the wrong
    // place.
    scribble();
    std::vector<uint8_t> before = screen();
    init_units();
    // Centred on the 640 x 200 screen, at 15,19.
    dlg_open(&d, (640 - 610) / 2, (200 - 162) / 2, "Units");
    EXPECT_NE(screen(), before);
    // A strip between the title and the first group boxes, which begin at row 19 + 13 + 10 = 42,
    // so nothing of the dialog's own is drawn in it.
    EXPECT_EQ(black_in(16, 33, 622, 40), 0) << "the dialog's inside is cleared";
    // Two Tabs reach the first radio, item 5, as the group boxes are passed over; Space sets it,
    // two steps back return to OK, and Enter pushes it.
    keys({KEY_TAB, KEY_TAB, KEY_SPACE, KEY_SHIFT_TAB, KEY_SHIFT_TAB, KEY_ENTER});
    EXPECT_EQ(dlg_run(&d), 0);
    dlg_close(&d);
    EXPECT_EQ(screen(), before);

    // Opening again in another place first puts the old place back.
    init_last_location();
    dlg_open(&d, 95, 23, "Last Location");
    // Opened without a close in between. If the old place were saved with the first dialog still
    // on it, the close would bring that dialog back.
    dlg_open(&d, 10, 10, "Last Location");
    dlg_close(&d);
    EXPECT_EQ(screen(), before);
}

TEST_F(UiDialogTest, WhatChangesIsRedrawnAsAFreshDialogWouldShowIt)
{
    // After each run of keys on an open dialog the screen must equal the same
    // dialog drawn whole: no stale focus marks, selections or gaps in frames.
    auto ch = [](char c) { return key_code_for_char(c); };
    struct Case {
        const char* legend;
        std::function<void()> init;
        std::vector<int> keys;
        // A change made by the program after the keys, which must redraw its own part without help
        // from a key.
        std::function<void()> after;
    };
    const Case cases[] = {
        {"radios and focus in group frames", [this] { init_units(); },
         {KEY_TAB, KEY_TAB, KEY_SPACE, KEY_TAB, KEY_TAB, KEY_SPACE, KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB,
          KEY_SPACE, KEY_LEFT},
         [] {}},
        {"edit fields, the check box and a shorter group title", [this] { init_last_location(0); },
         {KEY_SPACE, KEY_TAB, ch('N'), ch(' '), ch('5'), KEY_HOME, KEY_DELETE, KEY_TAB, KEY_END, KEY_BACKSPACE,
          KEY_TAB},
         [this] { dlg_item_set_label(&d, 3, "Home"); }},
        {"list boxes", [this] { init_pick_file_filled(); },
         {KEY_TAB, KEY_END, KEY_PGUP, KEY_UP, KEY_TAB, KEY_DOWN, KEY_SHIFT_TAB},
         [this] { list_select(&d, 5, 3); }},
    };
    scribble();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        c.init();
        dlg_open(&d, 12, 15, "Dialog");
        for (int k : c.keys) dlg_key(&d, k);
        c.after();
        // A copy of what the separate redraws added up to, taken before the screen is drawn over.
        std::vector<uint8_t> stepped = screen();
        // Opening again in the same place draws the dialog whole with the focus, texts and
        // selections it has now, so any difference is something a partial redraw left or missed.
        dlg_open(&d, 12, 15, "Dialog");
        EXPECT_EQ(stepped, screen());
        dlg_close(&d);
    }
}

TEST_F(UiDialogTest, TheFocusedItemIsDrawnDifferently)
{
    init_last_location(0);
    dlg_open(&d, 95, 23, "Last Location");
    // Counts the black inside a button, 2 pixels in from each edge so that the outline is left
    // out. 36 is the dialog's y of 23 plus the 13 rows above its items.
    auto button_area = [&](int item) {
        const DialogItemSpec& s = kLastLocation[item];
        return black_in(95 + s.x + 2, 36 + s.y + 2, 95 + s.x + s.w - 3, 36 + s.y + s.h - 3);
    };
    // Both are measured before the focus moves, so each button is compared with itself and the
    // different lengths of their labels do not matter.
    int okFocused = button_area(0), cancelIdle = button_area(1);
    dlg_key(&d, KEY_TAB);
    EXPECT_LT(button_area(0), okFocused) << "Ok lost its focus mark";
    EXPECT_GT(button_area(1), cancelIdle) << "Cancel got it";
    dlg_close(&d);
}

}  // namespace
