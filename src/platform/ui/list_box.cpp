// List boxes: a framed column of entries with its label above it, a
// selection moved by the arrow and page keys, and the rows scrolled so that
// the selection stays in view.
#include <algorithm>
#include <string>

#include "platform/host/keys.h"
#include "platform/screen/screen.h"
#include "platform/ui/dialog_parts.h"
#include "platform/ui/ui_draw.h"

namespace {
constexpr int ROW_HEIGHT = 10;
constexpr int INSET = 2;
constexpr int BAR_WIDTH = 6;   // scroll bar at the right when not all rows fit

int entry_count(const DialogItem& item) { return static_cast<int>(item.entries.size()); }

// Only whole rows count: a height of 64 gives (64 - 4) / 10 = 6. The minimum of 1 keeps paging and
// scrolling working in a box too low for a row.
int visible_rows(const DialogItem& item) { return std::max(1, (item.layout.h - 2 * INSET) / ROW_HEIGHT); }

// Runs after each change of the entries or the selection, so callers may leave `selected` out of
// range. The selection is clamped first, because `top` then moves just far enough to show it; an
// empty list ends with both at 0.
void keep_selection_shown(DialogItem* item)
{
    int n = entry_count(*item), rows = visible_rows(*item);
    item->selected = n == 0 ? 0 : std::clamp(item->selected, 0, n - 1);
    if (item->selected < item->top) item->top = item->selected;
    if (item->selected >= item->top + rows) item->top = item->selected - rows + 1;
    // Keeps the last page full: 12 entries in 6 rows let `top` reach 6 at most.
    item->top = std::clamp(item->top, 0, std::max(0, n - rows));
}

DialogItem* list_item(Dialog* d, int item)
{
    if (!dlg_item_valid(d, item) || d->items[item].layout.kind != ItemKind::ListBox) return nullptr;
    return &d->items[item];
}
}  // namespace

// Changes the item without drawing it, so the caller redraws. Steps past either end stop there, as
// the clamp follows the move.
int list_key(DialogItem* item, int key)
{
    int page = visible_rows(*item);
    switch (key) {
    case KEY_UP: item->selected -= 1; break;
    case KEY_DOWN: item->selected += 1; break;
    case KEY_PGUP: item->selected -= page; break;
    case KEY_PGDN: item->selected += page; break;
    case KEY_HOME: item->selected = 0; break;
    case KEY_END: item->selected = entry_count(*item) - 1; break;
    default: return DLG_UNTAKEN;
    }
    keep_selection_shown(item);
    return DLG_HANDLED;
}

int list_entry_at(const Dialog* d, const DialogItem& item, int y)
{
    int top = dlg_origin_y(d) + item.layout.y + INSET;
    // Tested before the division, which rounds towards zero and would turn a point just above the
    // first row into row 0.
    if (y < top) return -1;
    int row = (y - top) / ROW_HEIGHT;
    if (row >= visible_rows(item) || item.top + row >= entry_count(item)) return -1;
    return item.top + row;
}

void list_draw(const Dialog* d, const DialogItem& item, bool focused)
{
    int x = dlg_origin_x(d) + item.layout.x, y = dlg_origin_y(d) + item.layout.y;
    int right = x + item.layout.w - 1, bottom = y + item.layout.h - 1;
    gfx_font(UI_SMALL_FONT);
    ui_hot_text(x, y - LIST_LABEL_HEIGHT + 1, item.label.c_str(), COLOR_BLACK);
    ui_frame(x, y, right, bottom, COLOR_BLACK);

    int n = entry_count(item), rows = visible_rows(item);
    bool scrolled = n > rows;
    int rowRight = scrolled ? right - BAR_WIDTH - 1 : right - 1;
    if (scrolled) {
        ui_fill(rowRight + 1, y + 1, rowRight + 1, bottom - 1, COLOR_BLACK);
        // The thumb's track leaves one row free inside the frame at each end. With a height of 64,
        // 12 entries and 6 rows, the track is 60 and the thumb 30; at `top` 6 it starts at y + 32
        // and ends at y + 61, which is bottom - 2.
        int track = bottom - y - 1 - 2;
        int thumb = std::max(4, track * rows / n);
        int at = y + 2 + (track - thumb) * item.top / std::max(1, n - rows);
        ui_fill(rowRight + 3, at, right - 2, at + thumb - 1, COLOR_BLACK);
    }
    for (int r = 0; r < rows && item.top + r < n; ++r) {
        int i = item.top + r;
        int ry = y + INSET + r * ROW_HEIGHT;
        bool chosen = i == item.selected;
        // The focused list shows its selection inverted, another list a dotted frame.
        if (chosen && focused) ui_fill(x + 1, ry, rowRight, ry + ROW_HEIGHT - 1, COLOR_BLACK);
        ui_text_clipped(x + INSET + 1, ry + 1, item.entries[i], rowRight - x - 2 * INSET,
                        chosen && focused ? COLOR_WHITE : COLOR_BLACK);
        if (chosen && !focused) ui_dotted_frame(x + 1, ry, rowRight, ry + ROW_HEIGHT - 1, COLOR_BLACK);
    }
    // With no entry to invert, the frame on the first row shows where the focus is.
    if (n == 0 && focused) ui_dotted_frame(x + 1, y + INSET, rowRight, y + INSET + ROW_HEIGHT - 1, COLOR_BLACK);
}

// The entries must already be in sorted order for the binary search; list_append does not keep
// that order. A duplicate goes after its equals.
void list_insert_sorted(Dialog* d, int item, const std::string& text)
{
    DialogItem* it = list_item(d, item);
    if (!it) return;
    // std::string compares as unsigned bytes, which is the order wanted.
    auto at = std::upper_bound(it->entries.begin(), it->entries.end(), text);
    // Taken before the insertion, which invalidates `at`.
    int index = static_cast<int>(at - it->entries.begin());
    it->entries.insert(at, text);
    // With A and C and C chosen (1), B goes in at 1 and the selection moves to 2, still C. The
    // first entry of an empty list shifts nothing.
    if (index <= it->selected && entry_count(*it) > 1) it->selected += 1;   // keep the same entry chosen
    keep_selection_shown(it);
    item_redraw(d, item);
}

void list_append(Dialog* d, int item, const std::string& text)
{
    DialogItem* it = list_item(d, item);
    if (!it) return;
    it->entries.push_back(text);
    keep_selection_shown(it);
    item_redraw(d, item);
}

void list_clear(Dialog* d, int item)
{
    DialogItem* it = list_item(d, item);
    if (!it) return;
    it->entries.clear();
    it->selected = 0;
    it->top = 0;
    item_redraw(d, item);
}

// An index out of range picks the nearest end: -1 the first entry, one too large the last.
void list_select(Dialog* d, int item, int index)
{
    DialogItem* it = list_item(d, item);
    if (!it) return;
    it->selected = index;
    keep_selection_shown(it);
    item_redraw(d, item);
}

std::string list_selected_text(const Dialog* d, int item)
{
    if (!dlg_item_valid(d, item)) return {};
    const DialogItem& it = d->items[item];
    if (it.entries.empty()) return {};
    // Clamped here too, since the item is const and a stored selection out of range can't be
    // corrected.
    return it.entries[std::clamp(it.selected, 0, entry_count(it) - 1)];
}
