/*
 * Everything here ends in a few gfx calls: frames and buttons are built from filled rectangles,
 * and a label is first parsed into plain text plus a hot index, then measured or drawn. The text
 * and dotted-frame functions change the current rule and colour and leave them changed, so a
 * caller that must keep its own holds a UiDrawState around them. Widths depend on the font in
 * force, so the font has to be set before anything is measured.
 */
#include "platform/ui/ui_draw.h"

#include <cctype>

#include "platform/screen/screen.h"

UiDrawState::UiDrawState() : color(gfx_get_color()), rule(gfx_get_rule()), font(gfx_get_font()) {}

UiDrawState::~UiDrawState()
{
    gfx_font(font);
    gfx_rule_set(rule);
    gfx_color(color);
}

HotLabel hot_label(const char* label)
{
    HotLabel out;
    if (!label) return out;
    for (const char* p = label; *p; ++p) {
        // "&Save && E&xit" becomes "Save & Exit" with hot 0: a later single '&' is dropped but
        // does not move the index. An '&' at the very end has no letter to mark and stays as text.
        if (*p == '&' && p[1] == '&') {
            out.text += '&';
            ++p;
        } else if (*p == '&' && p[1]) {
            if (out.hot < 0) out.hot = static_cast<int>(out.text.size());
        } else {
            out.text += *p;
        }
    }
    return out;
}

int hot_letter(const char* label)
{
    HotLabel h = hot_label(label);
    if (h.hot < 0) return 0;
    // The cast matters: tolower does not accept the negative values a plain char can hold.
    return std::tolower(static_cast<unsigned char>(h.text[h.hot]));
}

void ui_fill(int x1, int y1, int x2, int y2, int color)
{
    if (x2 < x1 || y2 < y1) return;
    gfx_fill_rect(x1, y1, x2, y2, color);
}

void ui_frame(int x1, int y1, int x2, int y2, int color)
{
    ui_fill(x1, y1, x2, y1, color);
    ui_fill(x1, y2, x2, y2, color);
    ui_fill(x1, y1, x1, y2, color);
    ui_fill(x2, y1, x2, y2, color);
}

void ui_dotted_frame(int x1, int y1, int x2, int y2, int color)
{
    gfx_rule_set(RULE_REPLACE);
    gfx_color(color);
    for (int x = x1; x <= x2; x += 2) {
        gfx_point(x, y1);
        gfx_point(x, y2);
    }
    for (int y = y1; y <= y2; y += 2) {
        gfx_point(x1, y);
        gfx_point(x2, y);
    }
}

void ui_text(int x, int y, const std::string& text, int color)
{
    if (text.empty()) return;
    gfx_rule_set(RULE_TEXT);
    gfx_color(color);
    gfx_text(x, y, text.c_str());
}

int ui_text_width(const std::string& text) { return text.empty() ? 0 : gfx_text_width(text.c_str()); }

void ui_text_clipped(int x, int y, const std::string& text, int maxWidth, int color)
{
    std::string shown = text;
    while (!shown.empty() && ui_text_width(shown) > maxWidth) shown.pop_back();
    ui_text(x, y, shown, color);
}

int ui_hot_width(const char* label) { return ui_text_width(hot_label(label).text); }

int ui_hot_text(int x, int y, const char* label, int color)
{
    HotLabel h = hot_label(label);
    ui_text(x, y, h.text, color);
    if (h.hot >= 0) {
        int ux = x + ui_text_width(h.text.substr(0, h.hot));
        int uw = ui_text_width(h.text.substr(h.hot, 1));
        int uy = y + gfx_font_height() - 1;
        // The underline takes the last row of the text's own height and exactly the hot letter's
        // width.
        ui_fill(ux, uy, ux + uw - 1, uy, color);
    }
    return ui_text_width(h.text);
}

std::vector<std::string> ui_split(const char* text, char sep)
{
    // Starting with one piece keeps a trailing separator's empty piece: "a|" gives "a" and "".
    std::vector<std::string> pieces(1);
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == sep) pieces.emplace_back();
        else pieces.back() += *p;
    }
    return pieces;
}

void ui_button(int x, int y, int w, int h, const char* label, bool focused)
{
    ui_fill(x, y, x + w - 1, y + h - 1, COLOR_WHITE);
    // Rounded corners: the frame stops one pixel short of each corner.
    ui_fill(x + 1, y, x + w - 2, y, COLOR_BLACK);
    ui_fill(x + 1, y + h - 1, x + w - 2, y + h - 1, COLOR_BLACK);
    ui_fill(x, y + 1, x, y + h - 2, COLOR_BLACK);
    ui_fill(x + w - 1, y + 1, x + w - 1, y + h - 2, COLOR_BLACK);
    // A second line right and below gives the button its raised look.
    ui_fill(x + 2, y + h - 2, x + w - 2, y + h - 2, COLOR_BLACK);
    ui_fill(x + w - 2, y + 2, x + w - 2, y + h - 2, COLOR_BLACK);
    // The label is centred by its measured size, so the font comes first.
    gfx_font(UI_FONT);
    int tw = ui_hot_width(label);
    int tx = x + (w - tw) / 2;
    int ty = y + (h - gfx_font_height()) / 2;
    ui_hot_text(tx, ty, label, COLOR_BLACK);
    // The right and bottom insets are larger because those sides have two lines; two white pixels
    // remain on every side.
    if (focused) ui_dotted_frame(x + 3, y + 3, x + w - 5, y + h - 5, COLOR_BLACK);
}
