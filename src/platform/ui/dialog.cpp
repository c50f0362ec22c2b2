// Dialogs: a framed window of items built from a table, the focus that the
// keys move among them, and the key loop that ends on a button, F10, F9 or Esc.
#include <string>

#include "platform/host/keys.h"
#include "platform/ui/dialog_parts.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_draw.h"

namespace {
int item_count(const Dialog* d) { return static_cast<int>(d->items.size()); }

// The next item that takes the focus, stepping forward or back and wrapping; -1 when none does.
int next_focus(const Dialog* d, int from, int step)
{
    // With no items the loop never runs, so the remainder by n is never taken with n at 0.
    int n = item_count(d);
    for (int k = 1; k <= n; ++k) {
        // C++ keeps the sign of a negative remainder, hence the second + n and % n: with n = 3,
        // from = 0 and step = -1, the first try is -1 + 3 = 2. At k = n the search is back at
        // `from`, so a sole focusable item finds itself.
        int i = ((from + step * k) % n + n) % n;
        if (item_takes_focus(d->items[i])) return i;
    }
    return -1;
}

}  // namespace

// `to` must be a valid index, since it is used unchecked. The old edit field is left before the
// new one is entered, and both items are redrawn only once d->focus holds its new value.
void dlg_move_focus(Dialog* d, int to)
{
    int from = d->focus;
    if (dlg_item_valid(d, from) && d->items[from].layout.kind == ItemKind::Edit) edit_lose_focus(&d->items[from]);
    d->focus = to;
    if (d->items[to].layout.kind == ItemKind::Edit) edit_gain_focus(&d->items[to]);
    if (from != to) item_redraw(d, from);
    item_redraw(d, to);
}

namespace {
void move_focus(Dialog* d, int to) { dlg_move_focus(d, to); }

int step_focus(Dialog* d, int step)
{
    int to = next_focus(d, d->focus, step);
    if (to < 0) return DLG_UNTAKEN;
    move_focus(d, to);
    return DLG_HANDLED;
}

}  // namespace

// Group members are matched by group number across the whole table, so they need not be adjacent.
// `index` must name a radio button; for another kind, each radio button in that group would go
// off. Buttons whose state stays the same are not redrawn.
void dlg_radio_on(Dialog* d, int index)
{
    int group = d->items[index].layout.group;
    for (int i = 0; i < item_count(d); ++i) {
        DialogItem& it = d->items[i];
        if (it.layout.kind != ItemKind::Radio || it.layout.group != group) continue;
        bool on = i == index;
        if (it.on == on) continue;
        it.on = on;
        item_redraw(d, i);
    }
}

namespace {
void radio_switch_on(Dialog* d, int index) { dlg_radio_on(d, index); }
}  // namespace

bool dlg_has_button(const Dialog* d)
{
    for (const DialogItem& it : d->items)
        if (it.layout.kind == ItemKind::Button) return true;
    return false;
}

// A button's result is its own index, 0 or more, which dlg_run takes as the end of the dialog.
// DLG_HANDLED and DLG_UNTAKEN must therefore be negative.
int dlg_press(Dialog* d, int index)
{
    DialogItem& it = d->items[index];
    switch (it.layout.kind) {
    case ItemKind::Button: return index;
    case ItemKind::CheckBox:
        it.on = !it.on;
        item_redraw(d, index);
        return DLG_HANDLED;
    case ItemKind::Radio: radio_switch_on(d, index); return DLG_HANDLED;
    default: return DLG_UNTAKEN;
    }
}

namespace {
int press_space(Dialog* d, int index) { return dlg_press(d, index); }
}  // namespace

void dlg_init(Dialog* d, int width, int height, const DialogItemSpec* items, int count, int firstFocus)
{
    if (d->open) dlg_close(d);
    d->w = width;
    d->h = height;
    d->items.clear();
    for (int i = 0; i < count; ++i) {
        DialogItem it;
        it.layout = items[i];
        it.label = items[i].label ? items[i].label : "";
        if (it.layout.kind == ItemKind::Static) it.text = it.label;
        d->items.push_back(it);
    }
    d->focus = 0;
    if (count == 0) return;
    // An unsuitable firstFocus starts a search just after it: with 4 items and a static item at 2,
    // the order is 3, 0, 1, 2. An invalid index searches from -1, so item 0 is tried first.
    int first = dlg_item_valid(d, firstFocus) && item_takes_focus(d->items[firstFocus])
                    ? firstFocus
                    : next_focus(d, dlg_item_valid(d, firstFocus) ? firstFocus : -1, 1);
    if (first < 0) return;
    d->focus = first;
    if (d->items[first].layout.kind == ItemKind::Edit) edit_gain_focus(&d->items[first]);
}

void dlg_item_send(Dialog* d, int item, const std::string& text)
{
    if (!dlg_item_valid(d, item)) return;
    DialogItem& it = d->items[item];
    // The box is taken before the text changes, so that item_redraw_over still gets the area of
    // the old content.
    ItemBox old = item_box(d, item);
    it.text = text;
    if (it.layout.kind == ItemKind::Edit) {
        if (item == d->focus) {
            edit_gain_focus(&it);
        } else {
            // An unfocused field gets its cursor after the last byte of the new text, before
            // edit_lose_focus runs.
            it.cursor = static_cast<int>(text.size());
            edit_lose_focus(&it);
        }
    }
    item_redraw_over(d, item, old);
}

void dlg_item_send_state(Dialog* d, int item, bool on)
{
    if (!dlg_item_valid(d, item)) return;
    DialogItem& it = d->items[item];
    // Switching a radio button on goes through its group, which clears the others. Switching one
    // off changes that item alone and can leave the group with none on.
    if (it.layout.kind == ItemKind::Radio && on) {
        radio_switch_on(d, item);
        return;
    }
    it.on = on;
    item_redraw(d, item);
}

void dlg_item_set_label(Dialog* d, int item, const std::string& label)
{
    if (!dlg_item_valid(d, item)) return;
    DialogItem& it = d->items[item];
    ItemBox old = item_box(d, item);
    it.label = label;
    // A static item is queried through its text, so label and text must change together.
    if (it.layout.kind == ItemKind::Static) it.text = label;
    // A new label moves an edit field's box: keep its cursor in view.
    if (it.layout.kind == ItemKind::Edit) edit_keep_cursor_shown(&it);
    item_redraw_over(d, item, old);
}

std::string dlg_item_query(const Dialog* d, int item)
{
    if (!dlg_item_valid(d, item)) return {};
    const DialogItem& it = d->items[item];
    switch (it.layout.kind) {
    case ItemKind::Edit:
    case ItemKind::Static: return it.text;
    case ItemKind::ListBox: return list_selected_text(d, item);
    default: return it.label;
    }
}

bool dlg_item_query_state(const Dialog* d, int item) { return dlg_item_valid(d, item) && d->items[item].on; }

void dlg_focus_item(Dialog* d, int item)
{
    // This check guards dlg_move_focus, which does not test its index.
    if (!dlg_item_valid(d, item) || !item_takes_focus(d->items[item])) return;
    move_focus(d, item);
}

int dlg_focused(const Dialog* d) { return d->focus; }

void dlg_open(Dialog* d, int x, int y, const char* title)
{
    if (d->open) dlg_close(d);
    d->x = x;
    d->y = y;
    d->title = title ? title : "";
    // The title passed on is the dialog's own copy, so it does not depend on how long the caller's
    // string lives.
    win_open(&d->win, x, y, d->w, d->h, d->title.c_str());
    d->open = true;
    items_draw_all(d);
}

void dlg_redraw(Dialog* d) { items_draw_all(d); }

int dlg_key(Dialog* d, int key)
{
    // The ending keys come before the focus check, so a dialog without a valid focus can still be
    // left.
    if (key == KEY_F10) return DLG_OK;
    if (key == KEY_F9 || key == KEY_ESC) return DLG_CANCEL;
    if (!dlg_item_valid(d, d->focus)) return DLG_UNTAKEN;
    if (key == KEY_TAB) return step_focus(d, 1);
    if (key == KEY_SHIFT_TAB) return step_focus(d, -1);

    int index = d->focus;
    DialogItem& it = d->items[index];
    ItemKind kind = it.layout.kind;
    if (ui_is_enter(key)) {
        if (kind == ItemKind::Button) return index;
        // With no push button to move on to, Enter on a list takes its entry, as F10 does.
        if (kind == ItemKind::ListBox && !dlg_has_button(d)) return DLG_OK;
        return step_focus(d, 1);
    }

    // An edit field gets its keys before the tests below, so Left, Right and Space reach edit_key.
    // On a list box those three never reach list_key: the arrows move the focus and Space comes
    // back as DLG_UNTAKEN.
    if (kind == ItemKind::Edit) {
        int result = edit_key(&it, key);
        if (result == DLG_HANDLED) item_redraw(d, index);
        return result;
    }
    if (key == KEY_RIGHT) return step_focus(d, 1);
    if (key == KEY_LEFT) return step_focus(d, -1);
    if (key == KEY_SPACE) return press_space(d, index);
    if (kind == ItemKind::ListBox) {
        int result = list_key(&it, key);
        if (result == DLG_HANDLED) item_redraw(d, index);
        return result;
    }
    return DLG_UNTAKEN;
}

int dlg_input(Dialog* d, const InputEvent& input)
{
    return input.isPointer ? dlg_pointer(d, input.pointer) : dlg_key(d, input.key);
}

// Runs on a dialog already opened and leaves it open on return. Input that is merely handled, or
// not taken, keeps the loop going.
int dlg_run(Dialog* d)
{
    for (;;) {
        int result = dlg_input(d, input_read());
        if (result >= 0 || result == DLG_OK || result == DLG_CANCEL) return result;
    }
}

// Only the window goes: items, texts and states stay, so they can still be queried or shown again
// with dlg_open.
void dlg_close(Dialog* d)
{
    win_close(&d->win);
    d->open = false;
}
