// How the dialog items look: push buttons, group boxes, radio buttons,
// check boxes and static texts (edit fields and list boxes have files of
// their own), and where each lies inside its dialog.
#include <algorithm>
#include <string>

#include "platform/screen/screen.h"
#include "platform/ui/dialog_parts.h"
#include "platform/ui/ui_draw.h"

namespace {
constexpr int BUTTON_HEIGHT = 25;
constexpr int CHECK_SIZE = 15;
constexpr int RADIO_SIZE = 9;       // rows; wider than tall, as the screen's pixels are tall
constexpr int RADIO_LABEL_X = 16;   // from the radio's left edge to its label
// Radios stand 20 rows apart with the last one 9 rows above its group's
// frame: the circle and the capitals sit one row above the item's y.
constexpr int RADIO_DY = -1;
constexpr int TEXT_HEIGHT = 11;     // rows of the large font
constexpr int GROUP_TITLE_X = 8;

// Radio circle and the dot that marks the one that is on, row by row.
constexpr const char* RADIO_RING[RADIO_SIZE] = {
    "...XXXXX...", ".XX.....XX.", "X.........X", "X.........X", "X.........X",
    "X.........X", "X.........X", ".XX.....XX.", "...XXXXX...",
};
constexpr const char* RADIO_DOT[5] = {".XXXXX.", "XXXXXXX", "XXXXXXX", "XXXXXXX", ".XXXXX."};

void plot_pattern(int x, int y, const char* const* rows, int count)
{
    gfx_rule_set(RULE_REPLACE);
    gfx_color(COLOR_BLACK);
    for (int r = 0; r < count; ++r)
        for (int c = 0; rows[r][c]; ++c)
            if (rows[r][c] == 'X') gfx_point(x + c, y + r);
}

int label_width(const DialogItem& item)
{
    gfx_font(UI_FONT);
    return ui_hot_width(item.label.c_str());
}

int screen_x(const Dialog* d, const DialogItem& item) { return dlg_origin_x(d) + item.layout.x; }
int screen_y(const Dialog* d, const DialogItem& item) { return dlg_origin_y(d) + item.layout.y; }

int button_w(const DialogItem& item) { return item.layout.w > 0 ? item.layout.w : label_width(item) + 24; }
int button_h(const DialogItem& item) { return item.layout.h > 0 ? item.layout.h : BUTTON_HEIGHT; }
int check_w(const DialogItem& item) { return item.layout.w > 0 ? item.layout.w : CHECK_SIZE; }
int check_h(const DialogItem& item) { return item.layout.h > 0 ? item.layout.h : CHECK_SIZE; }

// The static text as it fits its width: the large font, else the small one,
// else the end of the text (a long directory keeps its last part in view).
struct StaticFit {
    int font;
    std::string text;
};
StaticFit static_fit(const DialogItem& item)
{
    gfx_font(UI_FONT);
    if (item.layout.w <= 0 || ui_text_width(item.text) <= item.layout.w) return {UI_FONT, item.text};
    gfx_font(UI_SMALL_FONT);
    if (ui_text_width(item.text) <= item.layout.w) return {UI_SMALL_FONT, item.text};
    std::string tail = item.text;
    while (tail.size() > 1 && ui_text_width("..." + tail) > item.layout.w) tail.erase(0, 1);
    return {UI_SMALL_FONT, "..." + tail};
}

ItemBox raw_box(const Dialog* d, int index)
{
    const DialogItem& item = d->items[index];
    int x = screen_x(d, item), y = screen_y(d, item);
    switch (item.layout.kind) {
    case ItemKind::Button: return {x, y, x + button_w(item) - 1, y + button_h(item) - 1};
    case ItemKind::CheckBox: {
        int lx = x + check_w(item) + 1;
        return {x, y, lx + label_width(item) + 1, y + std::max(check_h(item), TEXT_HEIGHT + 3) - 1};
    }
    case ItemKind::Radio:
        return {x, y + RADIO_DY - 1, x + RADIO_LABEL_X + label_width(item) + 1, y + RADIO_DY + TEXT_HEIGHT - 1};
    case ItemKind::GroupBox: return {x, y, x + item.layout.w - 1, y + item.layout.h - 1};
    case ItemKind::Static: {
        // Without a width the text may have been longer before: clear to the dialog's edge.
        int right = item.layout.w > 0 ? x + item.layout.w - 1 : d->x + d->w - 2;
        return {x, y, right, y + std::max(item.layout.h, TEXT_HEIGHT) - 1};
    }
    case ItemKind::Edit: return {x, y, x + item.layout.w - 1, y + (item.layout.h > 0 ? item.layout.h : 14) - 1};
    case ItemKind::ListBox: return {x, y - LIST_LABEL_HEIGHT, x + item.layout.w - 1, y + item.layout.h - 1};
    }
    return {x, y, x, y};
}

bool overlaps(const ItemBox& a, const ItemBox& b)
{
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

void draw_group(const Dialog* d, const DialogItem& item)
{
    int x = screen_x(d, item), y = screen_y(d, item);
    int mid = y + TEXT_HEIGHT / 2;
    ui_frame(x, mid, x + item.layout.w - 1, y + item.layout.h - 1, COLOR_BLACK);
    if (item.label.empty()) return;
    gfx_font(UI_FONT);
    int tw = std::min(ui_hot_width(item.label.c_str()), item.layout.w - 2 * GROUP_TITLE_X);
    ui_fill(x + GROUP_TITLE_X - 2, y, x + GROUP_TITLE_X + tw + 1, y + TEXT_HEIGHT - 1, COLOR_WHITE);
    ui_hot_text(x + GROUP_TITLE_X, y, item.label.c_str(), COLOR_BLACK);
}

void draw_check(const Dialog* d, const DialogItem& item, bool focused)
{
    int x = screen_x(d, item), y = screen_y(d, item);
    int w = check_w(item), h = check_h(item);
    ui_frame(x, y, x + w - 1, y + h - 1, COLOR_BLACK);
    if (item.on) {
        gfx_rule_set(RULE_REPLACE);
        gfx_color(COLOR_BLACK);
        for (int i = 3; i <= w - 4; ++i) {
            int j = i * (h - 1) / (w - 1);
            gfx_point(x + i, y + j);
            gfx_point(x + i, y + h - 1 - j);
        }
    }
    gfx_font(UI_FONT);
    int lx = x + w + 1, ly = y + (h - TEXT_HEIGHT) / 2;
    int lw = ui_hot_text(lx, ly, item.label.c_str(), COLOR_BLACK);
    if (focused) ui_dotted_frame(lx - 1, ly - 1, lx + lw + 1, ly + TEXT_HEIGHT, COLOR_BLACK);
}

void draw_radio(const Dialog* d, const DialogItem& item, bool focused)
{
    int x = screen_x(d, item), y = screen_y(d, item) + RADIO_DY;
    plot_pattern(x, y, RADIO_RING, RADIO_SIZE);
    if (item.on) plot_pattern(x + 2, y + 2, RADIO_DOT, 5);
    gfx_font(UI_FONT);
    int lx = x + RADIO_LABEL_X;
    int lw = ui_hot_text(lx, y, item.label.c_str(), COLOR_BLACK);
    if (focused) ui_dotted_frame(lx - 2, y - 1, lx + lw + 1, y + TEXT_HEIGHT - 2, COLOR_BLACK);
}

void draw_static(const Dialog* d, const DialogItem& item)
{
    StaticFit fit = static_fit(item);
    gfx_font(fit.font);
    ui_text(screen_x(d, item), screen_y(d, item), fit.text, COLOR_BLACK);
}

void draw_item(Dialog* d, int index)
{
    const DialogItem& item = d->items[index];
    bool focused = index == d->focus;
    switch (item.layout.kind) {
    case ItemKind::Button:
        ui_button(screen_x(d, item), screen_y(d, item), button_w(item), button_h(item), item.label.c_str(),
                  focused);
        break;
    case ItemKind::GroupBox: draw_group(d, item); break;
    case ItemKind::Radio: draw_radio(d, item, focused); break;
    case ItemKind::CheckBox: draw_check(d, item, focused); break;
    case ItemKind::Edit: edit_draw(d, item, focused); break;
    case ItemKind::Static: draw_static(d, item); break;
    case ItemKind::ListBox: list_draw(d, item, focused); break;
    }
}

void clear_box(const ItemBox& b) { ui_fill(b.x1, b.y1, b.x2, b.y2, COLOR_WHITE); }
}  // namespace

int dlg_origin_x(const Dialog* d) { return d->x; }
int dlg_origin_y(const Dialog* d) { return d->y + UI_TITLE_HEIGHT; }

bool dlg_item_valid(const Dialog* d, int item) { return item >= 0 && item < static_cast<int>(d->items.size()); }

bool item_takes_focus(const DialogItem& item)
{
    return item.layout.kind != ItemKind::GroupBox && item.layout.kind != ItemKind::Static;
}

ItemBox item_box(const Dialog* d, int item)
{
    UiDrawState saved;
    ItemBox b = raw_box(d, item);
    // Never past the dialog's frame and title bar.
    b.x1 = std::max(b.x1, d->x + 1);
    b.y1 = std::max(b.y1, d->y + UI_TITLE_HEIGHT);
    b.x2 = std::min(b.x2, d->x + d->w - 2);
    b.y2 = std::min(b.y2, d->y + d->h - 2);
    return b;
}

void item_redraw_over(Dialog* d, int item, const ItemBox& old)
{
    if (!d->open || !dlg_item_valid(d, item)) return;
    UiDrawState saved;
    ItemBox now = item_box(d, item);
    if (d->items[item].layout.kind != ItemKind::GroupBox) {
        clear_box(old);
        clear_box(now);
    } else {
        // Only the title strip: the items inside the frame stay as they are.
        clear_box({now.x1, now.y1, now.x2, now.y1 + TEXT_HEIGHT - 1});
    }
    draw_item(d, item);
    // An item that reaches onto a group box's frame would leave a gap in it.
    for (int g = 0; g < static_cast<int>(d->items.size()); ++g) {
        if (g == item || d->items[g].layout.kind != ItemKind::GroupBox) continue;
        ItemBox gb = item_box(d, g);
        if (overlaps(gb, old) || overlaps(gb, now)) draw_group(d, d->items[g]);
    }
}

void item_redraw(Dialog* d, int item)
{
    if (!d->open || !dlg_item_valid(d, item)) return;
    item_redraw_over(d, item, item_box(d, item));
}

void items_draw_all(Dialog* d)
{
    if (!d->open) return;
    UiDrawState saved;
    ui_fill(d->x + 1, d->y + UI_TITLE_HEIGHT, d->x + d->w - 2, d->y + d->h - 2, COLOR_WHITE);
    int n = static_cast<int>(d->items.size());
    for (int i = 0; i < n; ++i)
        if (d->items[i].layout.kind != ItemKind::GroupBox) draw_item(d, i);
    // Frames last, so that a label reaching onto one leaves it whole.
    for (int i = 0; i < n; ++i)
        if (d->items[i].layout.kind == ItemKind::GroupBox) draw_item(d, i);
}
