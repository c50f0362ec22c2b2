// The platform's window kit: function-key bar, message and busy boxes,
// framed windows, pull-down menus and dialogs with their items.
#pragma once

#include <string>
#include <vector>

#include "platform/host/pointer.h"

// ---- Function-key bar ------------------------------------------------------

// Ten black boxes along rows 190 to 199, the first at x 31, each 57 pixels
// wide and 3 apart, 7 after the fourth and the eighth; labels centred in the
// small font, white on black. A null or empty label shows an empty box.
void fkey_bar_draw(const char* const labels[10]);
int fkey_box_x(int slot);   // left edge of slot 0..9
// The key of the box under a screen pixel (F1 to F10), 0 between and off the boxes.
int fkey_key_at(int x, int y);

// ---- Windows and boxes -----------------------------------------------------

// A framed window: what was under it is kept and put back when it closes.
struct Window {
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<unsigned char> under;
    bool open = false;
};
// Frame, title row (when title is not null) and white inside.
void win_open(Window* win, int x, int y, int w, int h, const char* title);
void win_close(Window* win);

// Modal message box: lines of text separated by '|', buttons separated by
// '|' ("Ok", "Yes|No"). A line too wide for the screen is wrapped (a long
// device name over up to three lines, then shortened in its middle). Returns the index of the chosen button, -2 for Esc.
int msg_box(const char* title, const char* text, const char* buttons);

// The text cut to at most `room` characters by taking "..." out of its
// middle, so that both ends of a long path show.
std::string ui_shortened_middle(const std::string& text, size_t room);

// "Please wait..." box with one line of text, left up until busy_box_close.
void busy_box(Window* win, const char* text);
void busy_box_close(Window* win);

// ---- Menus -----------------------------------------------------------------

struct Menu;
struct MenuItem {
    const char* label = nullptr;   // '&' before the hot letter; a pointer so toggles can swap it
    int flags = 0;
    int command = 0;
    Menu* pulldown = nullptr;      // a bar item that opens a pull-down
};
struct Menu {
    std::vector<MenuItem> items;
    int visible = 0;               // items shown at once; 0 = all
};
// Runs the bar at (x, y): the letter after '&' opens a pull-down or chooses
// an item, arrows move, Enter chooses, Esc leaves. Returns the command value,
// or a negative value when the menu was left with Esc.
int menu_run(Menu* bar, int x, int y);

// ---- Dialogs ---------------------------------------------------------------

enum class ItemKind { Button, GroupBox, Radio, CheckBox, Edit, Static, ListBox };

// How a dialog item is laid out: position inside the dialog, size (0 = from
// the label), label with an optional '&', the radio group, and for an edit
// field whether, unfocused, a text longer than its box shows its end rather
// than its start (a device path is told apart by its last part).
struct DialogItemSpec {
    ItemKind kind;
    int x, y, w, h;
    const char* label;
    int group = 0;
    bool idleShowsEnd = false;
};

struct DialogItem {
    DialogItemSpec layout;
    std::string label;                  // may be replaced after init
    std::string text;                   // edit and static texts
    bool on = false;                    // check boxes and radios
    std::vector<std::string> entries;   // list boxes
    int selected = 0, top = 0;          // list boxes
    int cursor = 0;                     // edit fields: text cursor
    bool allSelected = false;           // edit fields: whole text selected
    int scroll = 0;                     // edit fields: first character shown
};

struct Dialog {
    int w = 0, h = 0;
    int x = 0, y = 0;                   // screen position while open
    std::string title;
    std::vector<DialogItem> items;
    int focus = 0;
    bool open = false;
    Window win;
    int clicked = -1;                   // the item under the last click, static texts too; -1 none
};

// The most characters typing puts into an edit field; a text sent by the
// program is kept whole.
constexpr int DLG_EDIT_MAX = 1024;

// Dialog results of dlg_key and dlg_run.
constexpr int DLG_OK = -1;          // F10
constexpr int DLG_CANCEL = -2;      // F9 or Esc
constexpr int DLG_HANDLED = -3;     // the key was taken by an item
constexpr int DLG_UNTAKEN = -4;     // no item took the key

void dlg_init(Dialog* d, int width, int height, const DialogItemSpec* items, int count, int firstFocus);
void dlg_item_send(Dialog* d, int item, const std::string& text);   // edit/static text
void dlg_item_send_state(Dialog* d, int item, bool on);             // check box, radio
void dlg_item_set_label(Dialog* d, int item, const std::string& label);
std::string dlg_item_query(const Dialog* d, int item);
bool dlg_item_query_state(const Dialog* d, int item);
void dlg_focus_item(Dialog* d, int item);
int dlg_focused(const Dialog* d);
void dlg_open(Dialog* d, int x, int y, const char* title);   // draws it, keeps what is under it
void dlg_redraw(Dialog* d);
// One key: a button index, DLG_OK, DLG_CANCEL, DLG_HANDLED or DLG_UNTAKEN.
int dlg_key(Dialog* d, int key);
// One pointer event: a click focuses the item under it and pushes a button,
// switches a check box or a radio button on, places an edit field's text
// cursor or selects a list entry; the second press of a double click
// chooses a list entry (DLG_OK, as F10) or selects an edit field's whole
// text; a click on a function-key box acts as its key; the wheel moves a
// list's selection. Results as dlg_key's; a click on a static text is
// DLG_UNTAKEN (its caller may act on it, see Dialog::clicked), a click on
// nothing DLG_HANDLED.
int dlg_pointer(Dialog* d, const PointerEvent& event);
// dlg_key or dlg_pointer, whichever the input is.
int dlg_input(Dialog* d, const InputEvent& input);
// The key loop to its end: reads keys and pointer events until they give a
// button, DLG_OK or DLG_CANCEL.
int dlg_run(Dialog* d);
void dlg_close(Dialog* d);

// List box operations.
void list_insert_sorted(Dialog* d, int item, const std::string& text);   // byte order
void list_append(Dialog* d, int item, const std::string& text);
void list_clear(Dialog* d, int item);
void list_select(Dialog* d, int item, int index);
std::string list_selected_text(const Dialog* d, int item);   // empty when the list is empty
