// Edit fields: one line of text after a label, scrolled sideways when the
// text is wider than the box. A field that gets the focus has its whole text
// selected, so that typing replaces it. Without the focus a long text shows
// its start, or, in a field laid out so, its end after "..." marking the cut.
#include <algorithm>
#include <string>

#include "platform/host/keys.h"
#include "platform/screen/screen.h"
#include "platform/ui/dialog_parts.h"
#include "platform/ui/ui_draw.h"

namespace {
constexpr int EDIT_HEIGHT = 14;
constexpr int TEXT_HEIGHT = 11;
constexpr int INSET = 3;   // from the box's edge to its text

struct EditGeometry {
    int labelX, boxX, boxRight, top, bottom, textX, textY, cell, visible;
};

EditGeometry geometry(const Dialog* d, const DialogItem& item)
{
    UiDrawState saved;
    gfx_font(UI_FONT);
    EditGeometry g{};
    g.labelX = (d ? dlg_origin_x(d) : 0) + item.layout.x;
    g.top = (d ? dlg_origin_y(d) : 0) + item.layout.y;
    g.bottom = g.top + (item.layout.h > 0 ? item.layout.h : EDIT_HEIGHT) - 1;
    g.boxX = g.labelX + ui_hot_width(item.label.c_str());
    g.boxRight = std::max(g.labelX + item.layout.w - 1, g.boxX + 2 * INSET + 8);
    g.textX = g.boxX + INSET;
    g.textY = g.top + (g.bottom - g.top + 1 - TEXT_HEIGHT + 1) / 2;
    g.cell = std::max(1, gfx_font_cell_width(UI_FONT));
    g.visible = std::max(1, (g.boxRight - g.boxX + 1 - 2 * INSET) / g.cell);
    return g;
}

// Printable ASCII, or a character of code page 437 above 0x7F typed without
// a key of its own (scan code 0).
bool printable(int key)
{
    int c = key_char(key);
    return (c >= ' ' && c < 127) || (c >= 0x80 && key_scan(key) == 0);
}

int text_length(const DialogItem& item) { return static_cast<int>(item.text.size()); }

// The first character to show: the cursor stays inside the box, and the box
// is never left partly empty while text before it is hidden, so a text that
// fits is shown from its start.
int first_shown(const DialogItem& item, int visible)
{
    int length = text_length(item);
    int cursor = std::clamp(item.cursor, 0, length);
    int scroll = std::clamp(item.scroll, cursor - visible, cursor);
    return std::clamp(scroll, 0, std::max(0, length - visible));
}

int idle_first(const DialogItem& item, int visible)
{
    return item.layout.idleShowsEnd ? std::max(0, text_length(item) - visible) : 0;
}

// What a field without the focus shows from `first` on: a cut start is
// marked, where the box holds more than the mark.
std::string idle_shown(const DialogItem& item, int first, int visible)
{
    std::string shown = item.text.substr(static_cast<size_t>(first), static_cast<size_t>(visible));
    if (first > 0 && visible > 6) shown.replace(0, 3, "...");
    return shown;
}
}  // namespace

int edit_idle_first(const DialogItem& item) { return idle_first(item, geometry(nullptr, item).visible); }

void edit_keep_cursor_shown(DialogItem* item)
{
    item->cursor = std::clamp(item->cursor, 0, text_length(*item));
    item->scroll = first_shown(*item, geometry(nullptr, *item).visible);
}

void edit_gain_focus(DialogItem* item)
{
    item->allSelected = true;
    item->cursor = text_length(*item);
    edit_keep_cursor_shown(item);
}

void edit_lose_focus(DialogItem* item)
{
    item->allSelected = false;
    item->scroll = edit_idle_first(*item);
}

int edit_key(DialogItem* item, int key)
{
    std::string& text = item->text;
    int& cursor = item->cursor;
    cursor = std::clamp(cursor, 0, text_length(*item));
    bool selected = item->allSelected;
    switch (key) {
    case KEY_LEFT: cursor = std::max(0, cursor - 1); break;
    case KEY_RIGHT: cursor = std::min(text_length(*item), cursor + 1); break;
    case KEY_HOME: cursor = 0; break;
    case KEY_END: cursor = text_length(*item); break;
    case KEY_BACKSPACE:
        if (selected) {
            text.clear();
            cursor = 0;
        } else if (cursor > 0) {
            text.erase(--cursor, 1);
        }
        break;
    case KEY_DELETE:
        if (selected) {
            text.clear();
            cursor = 0;
        } else if (cursor < text_length(*item)) {
            text.erase(cursor, 1);
        }
        break;
    default:
        if (!printable(key)) return DLG_UNTAKEN;
        if (selected) {
            text.clear();
            cursor = 0;
        }
        if (text_length(*item) < DLG_EDIT_MAX) text.insert(text.begin() + cursor++, static_cast<char>(key_char(key)));
        break;
    }
    item->allSelected = false;
    edit_keep_cursor_shown(item);
    return DLG_HANDLED;
}

void edit_place_cursor(const Dialog* d, DialogItem* item, int x)
{
    EditGeometry g = geometry(d, *item);
    // The characters shown are those of the focused field's scroll.
    int scroll = first_shown(*item, g.visible);
    int column = (x - g.textX + g.cell / 2) / g.cell;
    item->cursor = std::clamp(scroll + std::max(0, column), 0, text_length(*item));
    item->allSelected = false;
    edit_keep_cursor_shown(item);
}

void edit_draw(const Dialog* d, const DialogItem& item, bool focused)
{
    EditGeometry g = geometry(d, item);
    gfx_font(UI_FONT);
    ui_hot_text(g.labelX, g.textY, item.label.c_str(), COLOR_BLACK);
    ui_frame(g.boxX, g.top, g.boxRight, g.bottom, COLOR_BLACK);
    // Only the focused field has a cursor to follow.
    if (!focused) {
        ui_text(g.textX, g.textY, idle_shown(item, idle_first(item, g.visible), g.visible), COLOR_BLACK);
        return;
    }
    int scroll = first_shown(item, g.visible);
    std::string shown = item.text.substr(scroll, g.visible);
    if (item.allSelected && !shown.empty()) {
        ui_fill(g.textX - 1, g.top + 1, g.textX + ui_text_width(shown), g.bottom - 1, COLOR_BLACK);
        ui_text(g.textX, g.textY, shown, COLOR_WHITE);
        return;
    }
    ui_text(g.textX, g.textY, shown, COLOR_BLACK);
    int cx = g.textX + (std::clamp(item.cursor, scroll, scroll + g.visible) - scroll) * g.cell - 1;
    ui_fill(cx, g.top + 2, cx, g.bottom - 2, COLOR_BLACK);
}
