// Dialogs and the pointer: which item lies under a click and what the click
// does to it, as the keys would do it.
#include "platform/host/keys.h"
#include "platform/host/pointer.h"
#include "platform/ui/dialog_parts.h"
#include "platform/ui/ui.h"

namespace {
bool inside(const ItemBox& b, const PointerEvent& at) { return at.x >= b.x1 && at.x <= b.x2 && at.y >= b.y1 && at.y <= b.y2; }

// The item that takes the focus under the point, -1 when none.
int item_at(const Dialog* d, const PointerEvent& at)
{
    for (int i = 0; i < static_cast<int>(d->items.size()); ++i)
        if (item_takes_focus(d->items[i]) && inside(item_box(d, i), at)) return i;
    return -1;
}

int wheel(Dialog* d, const PointerEvent& at)
{
    int index = item_at(d, at);
    if (index < 0) index = d->focus;
    if (!dlg_item_valid(d, index) || d->items[index].layout.kind != ItemKind::ListBox) return DLG_HANDLED;
    list_key(&d->items[index], at.kind == PointerKind::WheelUp ? KEY_UP : KEY_DOWN);
    item_redraw(d, index);
    return DLG_HANDLED;
}

int click(Dialog* d, int index, const PointerEvent& at)
{
    DialogItem& it = d->items[index];
    const bool wasFocused = d->focus == index;
    if (!wasFocused) dlg_move_focus(d, index);
    switch (it.layout.kind) {
    case ItemKind::Edit:
        // The click falls on what the field showed without the focus.
        if (!wasFocused) it.scroll = it.cursor = edit_idle_first(it);
        edit_place_cursor(d, &it, at.x);
        item_redraw(d, index);
        return DLG_HANDLED;
    case ItemKind::ListBox:
        if (int entry = list_entry_at(d, it, at.y); entry >= 0) list_select(d, index, entry);
        return DLG_HANDLED;
    default: {
        const int result = dlg_press(d, index);
        return result == DLG_UNTAKEN ? DLG_HANDLED : result;
    }
    }
}

// The second press of a double click: its first press already did what a click does.
int double_click(Dialog* d, int index, const PointerEvent& at)
{
    DialogItem& it = d->items[index];
    if (it.layout.kind == ItemKind::ListBox && list_entry_at(d, it, at.y) >= 0) return DLG_OK;
    if (it.layout.kind == ItemKind::Edit) {
        edit_gain_focus(&it);   // the whole text, as when the field is reached by Tab
        item_redraw(d, index);
    }
    return DLG_HANDLED;
}
}  // namespace

int dlg_pointer(Dialog* d, const PointerEvent& at)
{
    if (at.kind == PointerKind::WheelUp || at.kind == PointerKind::WheelDown) return wheel(d, at);
    if (int key = fkey_key_at(at.x, at.y)) return at.kind == PointerKind::Click ? dlg_key(d, key) : DLG_HANDLED;
    const int index = item_at(d, at);
    d->clicked = index;
    if (index < 0) {
        for (int i = 0; i < static_cast<int>(d->items.size()); ++i)
            if (d->items[i].layout.kind == ItemKind::Static && inside(item_box(d, i), at)) d->clicked = i;
        return d->clicked >= 0 && at.kind == PointerKind::Click ? DLG_UNTAKEN : DLG_HANDLED;
    }
    return at.kind == PointerKind::Click ? click(d, index, at) : double_click(d, index, at);
}
