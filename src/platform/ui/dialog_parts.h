// What the dialog files share: where items lie on the screen, drawing one
// item, and the key handling of edit fields and list boxes.
#pragma once

#include "platform/ui/ui.h"

struct ItemBox {
    int x1, y1, x2, y2;
};

// The screen point of the dialog's item origin: items are placed below the title bar.
int dlg_origin_x(const Dialog* d);
int dlg_origin_y(const Dialog* d);
bool dlg_item_valid(const Dialog* d, int item);
bool item_takes_focus(const DialogItem& item);

// The screen area an item covers, its label included, cut to the dialog's inside.
ItemBox item_box(const Dialog* d, int item);
// Clears the item's area and draws it again; nothing when the dialog is closed.
void item_redraw(Dialog* d, int item);
// Clears `old` (an area the item covered before a change) and redraws the item.
void item_redraw_over(Dialog* d, int item, const ItemBox& old);
// Draws every item on the cleared inside of an open dialog.
void items_draw_all(Dialog* d);

// What keys and clicks both do: the focus moved to an item, a radio
// switched on (the others of its group off), and an item pressed as Space
// presses it (a button's index, DLG_HANDLED or DLG_UNTAKEN).
void dlg_move_focus(Dialog* d, int to);
void dlg_radio_on(Dialog* d, int index);
int dlg_press(Dialog* d, int index);
bool dlg_has_button(const Dialog* d);

// Edit fields.
void edit_draw(const Dialog* d, const DialogItem& item, bool focused);
void edit_gain_focus(DialogItem* item);
void edit_lose_focus(DialogItem* item);
void edit_keep_cursor_shown(DialogItem* item);
// The first character a field without the focus shows.
int edit_idle_first(const DialogItem& item);
int edit_key(DialogItem* item, int key);   // DLG_HANDLED or DLG_UNTAKEN
// Puts the text cursor at the character boundary nearest to screen column x
// and deselects the text.
void edit_place_cursor(const Dialog* d, DialogItem* item, int x);

// List boxes.
constexpr int LIST_LABEL_HEIGHT = 10;
void list_draw(const Dialog* d, const DialogItem& item, bool focused);
int list_key(DialogItem* item, int key);   // DLG_HANDLED or DLG_UNTAKEN
// The entry shown at screen row y, -1 when no entry is there.
int list_entry_at(const Dialog* d, const DialogItem& item, int y);
