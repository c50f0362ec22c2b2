/*
 * Draws the expected picture into the platform layer's own framebuffer and compares it with a
 * screenshot pixel by pixel. The three checks share that framebuffer, so each begins with gfx_init
 * and wipes what was there. For a message box the pixels are copied through the quit hook while
 * msg_box is still waiting; the title is copied after drawing, and a single text is read straight
 * from the framebuffer.
 */
#include "support/screen_check.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/host/host.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"

namespace {
// The screen while the box waits for its key: the platform asks the quit
// hook for one when no key source is left.
std::vector<uint8_t> boxScreen;
void capture_box() { boxScreen.assign(gfx_framebuffer(), gfx_framebuffer() + SCREEN_WIDTH * SCREEN_HEIGHT); }

::testing::AssertionResult compare(const Picture& shot, const std::vector<uint8_t>& expected, int x1, int y1, int x2,
                                   int y2, const std::string& what)
{
    // Picture::at does no bounds check of its own, so the size is settled before any pixel is
    // read; an unreadable screenshot arrives here as 0x0.
    if (shot.width != SCREEN_WIDTH || shot.height != SCREEN_HEIGHT)
        return ::testing::AssertionFailure() << "screenshot is " << shot.width << "x" << shot.height;
    // Both ends of the rectangle are inclusive, and the first difference in reading order is kept
    // for the failure message.
    int differ = 0, firstX = -1, firstY = -1;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (shot.at(x, y) != expected[static_cast<size_t>(y) * SCREEN_WIDTH + x] && differ++ == 0)
                firstX = x, firstY = y;
    if (differ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": " << differ << " pixels differ, the first at " << firstX << ","
                                         << firstY;
}
}  // namespace

::testing::AssertionResult shows_message_box(const Picture& shot, const std::string& title, const std::string& text)
{
    gfx_init(0);
    // Emptied first, so a box captured by an earlier call cannot pass for this one when the hook
    // is not called.
    boxScreen.clear();
    host_set_quit_hook(capture_box);
    msg_box(title.c_str(), text.c_str(), "Ok");
    host_set_quit_hook(nullptr);
    if (boxScreen.size() != static_cast<size_t>(SCREEN_WIDTH * SCREEN_HEIGHT))
        return ::testing::AssertionFailure() << "the box asked for no key";
    // The box is what it drew over the blank screen.
    int x1 = SCREEN_WIDTH, y1 = SCREEN_HEIGHT, x2 = -1, y2 = -1;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (boxScreen[static_cast<size_t>(y) * SCREEN_WIDTH + x]) {
                x1 = std::min(x1, x), y1 = std::min(y1, y);
                x2 = std::max(x2, x), y2 = std::max(y2, y);
            }
    return compare(shot, boxScreen, x1, y1, x2, y2, "box \"" + title + "\" / \"" + text + "\"");
}

::testing::AssertionResult title_begins_with(const Picture& shot, const std::string& left)
{
    gfx_init(0);
    gfx_fill_rect(0, 0, SCREEN_WIDTH - 1, 9, COLOR_BLACK);
    gfx_color(COLOR_WHITE);
    gfx_rule_set(RULE_TEXT);
    gfx_font(FONT_SMALL);
    gfx_text(0, 1, left.c_str());
    gfx_color(COLOR_BLACK);
    const std::vector<uint8_t> expected(gfx_framebuffer(), gfx_framebuffer() + SCREEN_WIDTH * SCREEN_HEIGHT);
    // Only the columns the text covers are compared: a text 40 pixels wide checks columns 0 to 39.
    return compare(shot, expected, 0, 0, gfx_text_width(left.c_str()) - 1, 9, "title \"" + left + "\"");
}

int text_difference(const Picture& shot, int x, int y, int font, int color, const std::string& text)
{
    gfx_init(1);
    gfx_font(font);
    gfx_color(color);
    gfx_rule_set(RULE_TEXT);
    gfx_text(x, y, text.c_str());
    const int width = gfx_text_width(text.c_str()), height = gfx_font_height();
    int differ = 0;
    // The picture must have the screen's size and x and y must not be negative, because only the
    // right and bottom edges are tested here.
    for (int dy = 0; dy < height; ++dy)
        for (int dx = 0; dx < width; ++dx)
            if (x + dx < SCREEN_WIDTH && y + dy < SCREEN_HEIGHT)
                differ += shot.at(x + dx, y + dy) != gfx_pixel(x + dx, y + dy);
    return differ;
}
