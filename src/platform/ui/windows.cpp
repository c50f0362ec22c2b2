// Framed windows that keep what was under them, the modal message box and
// the busy box that stands while a long operation runs.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/keys.h"
#include "platform/host/pointer.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_draw.h"

namespace {
struct Rect {
    int x1, y1, x2, y2;
    bool empty() const { return x2 < x1 || y2 < y1; }
};

// The part of a window that lies on the screen: only that is kept and restored.
Rect on_screen(const Window* win)
{
    return {std::max(win->x, 0), std::max(win->y, 0), std::min(win->x + win->w - 1, SCREEN_WIDTH - 1),
            std::min(win->y + win->h - 1, SCREEN_HEIGHT - 1)};
}

constexpr int MSG_MARGIN = 16;
constexpr int MSG_LINE = 12;
constexpr int MSG_BUTTON_H = 21;
constexpr int MSG_BUTTON_GAP = 12;

int button_width(const std::string& label) { return std::max(ui_text_width(label) + 24, 60); }

// A line too wide for the box goes on over further lines, broken after a
// '/', '_', '-' or blank where it can be (a device's name is one long word)
// and anywhere where it cannot.
std::vector<std::string> wrapped(const std::string& line, int width)
{
    std::vector<std::string> out;
    std::string rest = line;
    while (ui_text_width(rest) > width) {
        size_t fits = 1;
        while (fits < rest.size() && ui_text_width(rest.substr(0, fits + 1)) <= width) ++fits;
        size_t cut = fits;
        for (size_t i = fits; i > fits / 2; --i)
            if (strchr("/_- ", rest[i - 1])) {
                cut = i;
                break;
            }
        std::string piece = rest.substr(0, cut);
        if (!piece.empty() && piece.back() == ' ') piece.pop_back();
        out.push_back(piece);
        rest = rest.substr(cut);
    }
    out.push_back(rest);
    return out;
}

// A name that needs more than three lines has its middle taken out instead:
// both ends of a path, and the reason after it, stay.
constexpr size_t MSG_LINES_PER_TEXT = 3;

std::vector<std::string> box_lines(const std::vector<std::string>& texts, int width)
{
    std::vector<std::string> lines;
    for (const std::string& text : texts) {
        std::vector<std::string> pieces = wrapped(text, width);
        for (size_t room = text.size(); pieces.size() > MSG_LINES_PER_TEXT && room > 8; --room)
            pieces = wrapped(ui_shortened_middle(text, room), width);
        lines.insert(lines.end(), pieces.begin(), pieces.end());
    }
    return lines;
}
}  // namespace

std::string ui_shortened_middle(const std::string& text, size_t room)
{
    if (text.size() <= room) return text;
    if (room <= 3) return text.substr(0, room);
    const size_t kept = room - 3, head = kept / 2;
    return text.substr(0, head) + "..." + text.substr(text.size() - (kept - head));
}

void win_open(Window* win, int x, int y, int w, int h, const char* title)
{
    if (win->open) win_close(win);
    UiDrawState saved;
    win->x = x;
    win->y = y;
    win->w = w;
    win->h = h;
    Rect r = on_screen(win);
    win->under.clear();
    if (!r.empty()) win->under = gfx_get_image(r.x1, r.y1, r.x2, r.y2);
    win->open = true;
    ui_fill(x, y, x + w - 1, y + h - 1, COLOR_WHITE);
    ui_frame(x, y, x + w - 1, y + h - 1, COLOR_BLACK);
    if (title) {
        ui_fill(x, y, x + w - 1, y + UI_TITLE_HEIGHT - 1, COLOR_BLACK);
        gfx_font(UI_FONT);
        std::string t = title;
        while (!t.empty() && ui_text_width(t) > w - 4) t.pop_back();
        ui_text(x + (w - ui_text_width(t)) / 2, y + 1, t, COLOR_WHITE);
    }
}

void win_close(Window* win)
{
    if (!win->open) return;
    Rect r = on_screen(win);
    if (!r.empty() && !win->under.empty()) {
        UiDrawState saved;
        gfx_rule_set(RULE_REPLACE);
        gfx_put_image(r.x1, r.y1, win->under.data());
    }
    win->under.clear();
    win->open = false;
}

int msg_box(const char* title, const char* text, const char* buttons)
{
    UiDrawState saved;
    gfx_font(UI_FONT);
    std::vector<std::string> lines = box_lines(ui_split(text, '|'), SCREEN_WIDTH - 2 * MSG_MARGIN);
    std::vector<std::string> labels = ui_split(buttons && *buttons ? buttons : "Ok", '|');
    int buttonsWidth = -MSG_BUTTON_GAP;
    for (const auto& b : labels) buttonsWidth += button_width(b) + MSG_BUTTON_GAP;
    int content = std::max(buttonsWidth, title ? ui_text_width(title) : 0);
    for (const auto& l : lines) content = std::max(content, ui_text_width(l));
    int w = std::min(content + 2 * MSG_MARGIN, SCREEN_WIDTH);
    int fixed = UI_TITLE_HEIGHT + 10 + 8 + MSG_BUTTON_H + 8;
    int maxLines = (SCREEN_HEIGHT - fixed) / MSG_LINE;
    if (static_cast<int>(lines.size()) > maxLines) lines.resize(maxLines);
    int h = fixed + static_cast<int>(lines.size()) * MSG_LINE;
    int x = (SCREEN_WIDTH - w) / 2, y = (SCREEN_HEIGHT - h) / 2;

    // The graphics cursor (the Map view's position marker) would stand over
    // the box; it is hidden while the box stands, as for a dialog.
    bool cursorShown = gfx_cursor_visible();
    gfx_cursor_service(CURSOR_HIDE);
    Window win;
    win_open(&win, x, y, w, h, title ? title : "");
    gfx_font(UI_FONT);
    // The lines share one left edge (callers pad them with blanks to centre
    // them among themselves) and the block stands in the middle of the box.
    int widest = 0;
    for (const auto& l : lines) widest = std::max(widest, ui_text_width(l));
    int left = x + std::max(MSG_MARGIN, (w - widest) / 2);
    for (size_t i = 0; i < lines.size(); ++i)
        ui_text_clipped(left, y + UI_TITLE_HEIGHT + 10 + static_cast<int>(i) * MSG_LINE, lines[i],
                        x + w - MSG_MARGIN - left, COLOR_BLACK);

    int count = static_cast<int>(labels.size());
    int by = y + h - 8 - MSG_BUTTON_H;
    auto draw_buttons = [&](int focus) {
        int bx = x + (w - buttonsWidth) / 2;
        for (int i = 0; i < count; ++i) {
            int bw = button_width(labels[i]);
            ui_button(bx, by, bw, MSG_BUTTON_H, labels[i].c_str(), i == focus);
            bx += bw + MSG_BUTTON_GAP;
        }
    };
    // The button under a click, -1 when none.
    auto button_at = [&](const PointerEvent& at) {
        int bx = x + (w - buttonsWidth) / 2;
        for (int i = 0; i < count; ++i) {
            int bw = button_width(labels[i]);
            if (at.x >= bx && at.x < bx + bw && at.y >= by && at.y < by + MSG_BUTTON_H) return i;
            bx += bw + MSG_BUTTON_GAP;
        }
        return -1;
    };
    int focus = 0, result = -2;
    for (;;) {
        draw_buttons(focus);
        const InputEvent input = input_read();
        if (input.isPointer) {
            int hit = input.pointer.kind == PointerKind::Click ? button_at(input.pointer) : -1;
            if (hit < 0) continue;
            result = hit;
            break;
        }
        int key = input.key;
        if (key == KEY_ESC) break;
        if (ui_is_enter(key) || key == KEY_SPACE) {
            result = focus;
            break;
        }
        if (key == KEY_RIGHT || key == KEY_TAB) focus = (focus + 1) % count;
        if (key == KEY_LEFT || key == KEY_SHIFT_TAB) focus = (focus + count - 1) % count;
    }
    win_close(&win);
    if (cursorShown) gfx_cursor_service(CURSOR_SHOW);
    return result;
}

void busy_box(Window* win, const char* text)
{
    UiDrawState saved;
    gfx_font(UI_FONT);
    const char* title = "Please wait...";
    std::string line = text ? text : "";
    int content = std::max({ui_text_width(line), ui_text_width(title), 200});
    int w = std::min(content + 2 * MSG_MARGIN, SCREEN_WIDTH);
    int h = UI_TITLE_HEIGHT + 30;
    int x = (SCREEN_WIDTH - w) / 2, y = (SCREEN_HEIGHT - h) / 2;
    win_open(win, x, y, w, h, title);
    gfx_font(UI_FONT);
    int tw = std::min(ui_text_width(line), w - 2 * MSG_MARGIN);
    ui_text_clipped(x + (w - tw) / 2, y + UI_TITLE_HEIGHT + 9, line, w - 2 * MSG_MARGIN, COLOR_BLACK);
    // Nothing waits for a key while the box stands, so show it now.
    host_present();
}

void busy_box_close(Window* win) { win_close(win); }
