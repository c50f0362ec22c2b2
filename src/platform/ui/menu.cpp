// The menu bar and its pull-downs: a row of items at the given place, a
// framed column under a bar item, '&' hot letters, arrows and Esc; with the
// pointer, a click on a bar item opens its pull-down, a click on a row
// chooses it and a click anywhere else leaves the menu as Esc does.
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/host/keys.h"
#include "platform/host/pointer.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_draw.h"

namespace {
constexpr int BAR_HEIGHT = 15;
constexpr int ITEM_PAD = 8;   // each side of a bar item's text
constexpr int ROW_HEIGHT = 13;
constexpr int PULL_PAD = 10;

int count_of(const Menu* m) { return static_cast<int>(m->items.size()); }

int bar_item_width(const MenuItem& item) { return ui_hot_width(item.label) + 2 * ITEM_PAD; }

int bar_item_x(const Menu* bar, int x, int index)
{
    int ix = x + 2;
    for (int i = 0; i < index; ++i) ix += bar_item_width(bar->items[i]);
    return ix;
}

void draw_bar(const Menu* bar, int x, int y, int current)
{
    gfx_font(UI_FONT);
    for (int i = 0; i < count_of(bar); ++i) {
        int ix = bar_item_x(bar, x, i), iw = bar_item_width(bar->items[i]);
        bool on = i == current;
        ui_fill(ix, y + 2, ix + iw - 1, y + BAR_HEIGHT - 3, on ? COLOR_BLACK : COLOR_WHITE);
        ui_hot_text(ix + ITEM_PAD, y + 2, bar->items[i].label, on ? COLOR_WHITE : COLOR_BLACK);
    }
}

// An open pull-down: its window, the chosen row and the first row shown.
struct Pulldown {
    Menu* menu = nullptr;
    Window win;
    int x = 0, y = 0, w = 0, rows = 0;
    int selected = 0, top = 0;
};

void draw_pulldown(Pulldown* p)
{
    gfx_font(UI_FONT);
    int n = count_of(p->menu);
    for (int r = 0; r < p->rows; ++r) {
        int i = p->top + r;
        int ry = p->y + 2 + r * ROW_HEIGHT;
        bool on = i == p->selected;
        ui_fill(p->x + 2, ry, p->x + p->w - 3, ry + ROW_HEIGHT - 1, on ? COLOR_BLACK : COLOR_WHITE);
        int color = on ? COLOR_WHITE : COLOR_BLACK;
        ui_hot_text(p->x + PULL_PAD, ry + 1, p->menu->items[i].label, color);
        // Arrows at the right edge tell that rows are hidden above or below.
        if (r == 0 && p->top > 0) ui_text(p->x + p->w - 12, ry + 1, "\x18", color);
        if (r == p->rows - 1 && p->top + p->rows < n) ui_text(p->x + p->w - 12, ry + 1, "\x19", color);
    }
}

void open_pulldown(Pulldown* p, Menu* menu, int x, int y)
{
    p->menu = menu;
    p->selected = 0;
    p->top = 0;
    gfx_font(UI_FONT);
    int n = count_of(menu);
    int widest = 0;
    for (const auto& item : menu->items) widest = std::max(widest, ui_hot_width(item.label));
    p->w = widest + 2 * PULL_PAD + 12;
    p->rows = menu->visible > 0 ? std::min(menu->visible, n) : n;
    p->rows = std::max(1, std::min(p->rows, (SCREEN_HEIGHT - y - 4) / ROW_HEIGHT));
    p->x = std::min(x, SCREEN_WIDTH - p->w);
    p->y = y;
    win_open(&p->win, p->x, p->y, p->w, p->rows * ROW_HEIGHT + 4, nullptr);
    draw_pulldown(p);
}

void pulldown_move(Pulldown* p, int step)
{
    int n = count_of(p->menu);
    p->selected = (p->selected + step + n) % n;
    if (p->selected < p->top) p->top = p->selected;
    if (p->selected >= p->top + p->rows) p->top = p->selected - p->rows + 1;
    draw_pulldown(p);
}

// The bar item under a screen point, -1 when none.
int bar_item_at(const Menu* bar, int x, int y, const PointerEvent& at)
{
    if (at.y < y || at.y >= y + BAR_HEIGHT) return -1;
    for (int i = 0; i < count_of(bar); ++i) {
        int ix = bar_item_x(bar, x, i);
        if (at.x >= ix && at.x < ix + bar_item_width(bar->items[i])) return i;
    }
    return -1;
}

// The item of the open pull-down under a screen point, -1 when none.
int pulldown_item_at(const Pulldown* p, const PointerEvent& at)
{
    if (!p->menu || at.x < p->x || at.x >= p->x + p->w || at.y < p->y + 2) return -1;
    int r = (at.y - p->y - 2) / ROW_HEIGHT;
    if (r >= p->rows) return -1;
    return p->top + r;
}

int find_hot(const Menu* m, int key)
{
    int c = key_char(key);
    if (c <= ' ' || c >= 127) return -1;
    c = std::tolower(c);
    for (int i = 0; i < count_of(m); ++i)
        if (hot_letter(m->items[i].label) == c) return i;
    return -1;
}
}  // namespace

int menu_run(Menu* bar, int x, int y)
{
    UiDrawState saved;
    int n = count_of(bar);
    if (n == 0) return -1;
    gfx_font(UI_FONT);
    Window barWin;
    win_open(&barWin, x, y, bar_item_x(bar, x, n) - x + 2, BAR_HEIGHT, nullptr);

    int current = 0;
    bool dropped = false;   // pull-down mode: moving along the bar opens each pull-down
    Pulldown pull;
    auto show = [&]() {
        win_close(&pull.win);
        pull.menu = nullptr;
        draw_bar(bar, x, y, current);
        Menu* sub = bar->items[current].pulldown;
        if (dropped && sub && !sub->items.empty())
            open_pulldown(&pull, sub, bar_item_x(bar, x, current), y + BAR_HEIGHT - 1);
    };
    show();

    int result = -1;
    // A bar item chosen by a click or its letter: its command, or its
    // pull-down opened. True when the menu is done.
    auto choose_bar_item = [&](int hit) {
        current = hit;
        if (!bar->items[hit].pulldown) {
            result = bar->items[hit].command;
            return true;
        }
        dropped = true;
        show();
        return false;
    };
    for (;;) {
        const InputEvent input = input_read();
        int key = input.key;
        if (input.isPointer) {
            const PointerEvent& at = input.pointer;
            if (at.kind == PointerKind::WheelUp || at.kind == PointerKind::WheelDown) {
                if (pull.menu) pulldown_move(&pull, at.kind == PointerKind::WheelDown ? 1 : -1);
                continue;
            }
            // The second press of a double click: the first has done what a click does.
            if (at.kind != PointerKind::Click) continue;
            int row = pulldown_item_at(&pull, at);
            if (row >= 0) {
                result = pull.menu->items[row].command;
                break;
            }
            int hit = bar_item_at(bar, x, y, at);
            if (hit < 0) break;   // outside the menu: left as with Esc
            if (choose_bar_item(hit)) break;
            continue;
        }
        if (key == KEY_ESC) {
            if (!dropped) break;
            dropped = false;
            show();
        } else if (key == KEY_LEFT || key == KEY_RIGHT) {
            current = (current + (key == KEY_RIGHT ? 1 : n - 1)) % n;
            show();
        } else if (pull.menu && (key == KEY_UP || key == KEY_DOWN)) {
            pulldown_move(&pull, key == KEY_DOWN ? 1 : -1);
        } else if (ui_is_enter(key) || (!dropped && key == KEY_DOWN)) {
            if (pull.menu) {
                result = pull.menu->items[pull.selected].command;
                break;
            }
            if (!bar->items[current].pulldown) {
                if (key == KEY_DOWN) continue;
                result = bar->items[current].command;
                break;
            }
            dropped = true;
            show();
        } else if (pull.menu) {
            int hit = find_hot(pull.menu, key);
            if (hit >= 0) {
                result = pull.menu->items[hit].command;
                break;
            }
        } else {
            int hit = find_hot(bar, key);
            if (hit >= 0 && choose_bar_item(hit)) break;
        }
    }
    win_close(&pull.win);
    win_close(&barWin);
    return result;
}
