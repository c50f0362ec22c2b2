// The function-key bar: ten black boxes along the bottom rows, one per key
// F1 to F10, grouped four, four and two like the keys themselves.
#include <string>

#include "platform/screen/screen.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_draw.h"

namespace {
constexpr int BAR_TOP = 190;
constexpr int BAR_BOTTOM = 199;
constexpr int FIRST_X = 31;
constexpr int BOX_WIDTH = 57;
constexpr int GAP = 3;
constexpr int GROUP_GAP = 7;   // after the fourth and the eighth box
}  // namespace

int fkey_box_x(int slot)
{
    int x = FIRST_X + slot * (BOX_WIDTH + GAP);
    if (slot >= 4) x += GROUP_GAP - GAP;
    if (slot >= 8) x += GROUP_GAP - GAP;
    return x;
}

int fkey_key_at(int x, int y)
{
    if (y < BAR_TOP || y > BAR_BOTTOM) return 0;
    for (int slot = 0; slot < 10; ++slot)
        if (x >= fkey_box_x(slot) && x < fkey_box_x(slot) + BOX_WIDTH) return (0x3B + slot) << 8;
    return 0;
}

void fkey_bar_draw(const char* const labels[10])
{
    UiDrawState saved;
    ui_fill(0, BAR_TOP, SCREEN_WIDTH - 1, BAR_BOTTOM, COLOR_WHITE);
    gfx_font(UI_SMALL_FONT);
    int ty = BAR_TOP + (BAR_BOTTOM - BAR_TOP + 1 - gfx_font_height()) / 2;
    for (int slot = 0; slot < 10; ++slot) {
        int x = fkey_box_x(slot);
        ui_fill(x, BAR_TOP, x + BOX_WIDTH - 1, BAR_BOTTOM, COLOR_BLACK);
        if (!labels || !labels[slot] || !labels[slot][0]) continue;
        std::string label = labels[slot];
        while (!label.empty() && ui_text_width(label) > BOX_WIDTH) label.pop_back();
        int tx = x + (BOX_WIDTH - ui_text_width(label)) / 2;
        ui_text(tx, ty, label, COLOR_WHITE);
    }
}
