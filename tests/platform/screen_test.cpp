// The screen primitives: write rules, clipping, line style, images, region
// scroll, font cells and the drawing log.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "platform/screen/screen.h"

namespace {
// The drawing state and the log are global, so each test starts by resetting them here. Pixels
// read as 1 for black and 0 for white, which lets the helpers count black by adding.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx_init(0);
        gfx_log_enable(false);
        gfx_log_clear();
    }
    // A test that stops at a failed ASSERT may leave the log on; this turns it off for the tests
    // that follow.
    void TearDown() override { gfx_log_enable(false); }

    // The fill leaves colour 1 and the replace rule behind, so a test must set its own colour and
    // rule after painting, not before.
    static void paint(int x1, int y1, int x2, int y2, int color) { gfx_fill_rect(x1, y1, x2, y2, color); }
    // Both corners are included, so 10,10 to 10,10 is one pixel. Corners in reverse order count
    // nothing.
    static int black_in(int x1, int y1, int x2, int y2)
    {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += gfx_pixel(x, y);
        return n;
    }
    static int black_on_screen() { return black_in(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1); }
    // A copy, with one byte for each pixel, so it keeps the old picture while the test goes on
    // drawing.
    static std::vector<uint8_t> screen()
    {
        const uint8_t* fb = gfx_framebuffer();
        // Pointers do not convert to bytes, so the braces pick the vector's range constructor and
        // copy the whole buffer.
        return {fb, fb + SCREEN_WIDTH * SCREEN_HEIGHT};
    }
    // A pattern with no symmetry, so a moved or mirrored copy shows.
    static void scribble(int x1, int y1, int x2, int y2)
    {
        // Sets its own colour and rule and leaves them set, so a test that needs another rule sets
        // it after scribbling. Only black points are added; what was there before is not cleared.
        gfx_color(COLOR_BLACK);
        gfx_rule_set(RULE_REPLACE);
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if ((x * 7 + y * 3) % 5 == 0 || x == y) gfx_point(x, y);
    }
};

// A bare one-bit image in the platform's format, every pixel black.
std::vector<uint8_t> black_image(int width, int height)
{
    // The fill covers the padding bits too, so a draw that used them would show extra black. The
    // eight header bytes are then overwritten.
    std::vector<uint8_t> image(gfx_image_size(width, height), 0xFF);
    image[0] = 1, image[1] = 0, image[2] = 1, image[3] = 0;
    // Sizes are 16-bit with the low byte first: a width of 640 is stored as 0x80, 0x02.
    image[4] = static_cast<uint8_t>(width), image[5] = static_cast<uint8_t>(width >> 8);
    image[6] = static_cast<uint8_t>(height), image[7] = static_cast<uint8_t>(height >> 8);
    return image;
}
}  // namespace

// Each case starts from one known pixel. Colour 1 is black, and the inverted rule writes the
// opposite of the colour, whatever was there.
TEST_F(ScreenTest, PointWriteRules)
{
    struct Case {
        const char* legend;
        int rule, color, before, after;
    };
    const Case cases[] = {
        {"replace black on white", RULE_REPLACE, 1, 0, 1},
        {"replace white on black", RULE_REPLACE, 0, 1, 0},
        {"xor 1 on white", RULE_XOR, 1, 0, 1},
        {"xor 1 on black", RULE_XOR, 1, 1, 0},
        {"xor 0 on black leaves it", RULE_XOR, 0, 1, 1},
        {"xor 0 on white leaves it", RULE_XOR, 0, 0, 0},
        {"replace inverted, colour 1", RULE_INVERT, 1, 1, 0},
        {"replace inverted, colour 0", RULE_INVERT, 0, 0, 1},
        {"text rule on a point replaces", RULE_TEXT, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // Painting comes before the colour and rule because it changes both.
        paint(10, 10, 10, 10, c.before);
        gfx_color(c.color);
        gfx_rule_set(c.rule);
        gfx_point(10, 10);
        EXPECT_EQ(gfx_pixel(10, 10), c.after);
    }
}

TEST_F(ScreenTest, TextCellsUnderEachRule)
{
    // A blank glyph (space) and a full one (block, 0xDB) on white and on
    // black show what each rule does with the glyph's ink and its background.
    struct Case {
        const char* legend;
        int rule, color, background;
        // Given for one pixel, 0 or 1; multiplied by the cell's area below, so 1 means the whole
        // cell is black.
        int spaceCell, blockCell;   // every pixel of the cell afterwards
    };
    const Case cases[] = {
        {"text, colour 1 on black: opaque white cell", RULE_TEXT, 1, 1, 0, 1},
        {"text, colour 0 on white: opaque black cell", RULE_TEXT, 0, 0, 1, 0},
        {"replace, colour 1 on black", RULE_REPLACE, 1, 1, 0, 1},
        {"replace inverted, colour 1 on white", RULE_INVERT, 1, 0, 1, 0},
        {"replace inverted, colour 0 on black", RULE_INVERT, 0, 1, 0, 1},
        {"xor colour 1 flips the ink only", RULE_XOR, 1, 1, 1, 0},
        {"xor colour 0 draws nothing", RULE_XOR, 0, 1, 1, 1},
    };
    for (int font : {FONT_SMALL, FONT_LARGE, FONT_NUMBERS}) {
        gfx_font(font);
        const int w = gfx_font_cell_width(font), h = gfx_font_cell_height(font);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.legend) + ", font " + std::to_string(w) + "x" + std::to_string(h));
            // The area holds both cells of the widest font, 2 x 16 pixels from x 20, with a border
            // left around them to show any spill.
            paint(0, 0, 99, 39, c.background);
            gfx_color(c.color);
            gfx_rule_set(c.rule);
            gfx_text(20, 10, " \xDB");
            // For the 8 x 8 font this is 0 or 64: a space still paints its background under the
            // opaque rules, while xor leaves it alone.
            EXPECT_EQ(black_in(20, 10, 20 + w - 1, 10 + h - 1), c.spaceCell * w * h);
            EXPECT_EQ(black_in(20 + w, 10, 20 + 2 * w - 1, 10 + h - 1), c.blockCell * w * h);
            // Nothing outside the two cells changes.
            int frame = 100 * 40 - 2 * w * h;
            // Black outside the cells must be just the painted border: with 8 x 8 cells that is
            // 4000 - 128 = 3872 on black, and 0 on white. Counting the whole screen also catches
            // ink far from the text.
            EXPECT_EQ(black_on_screen() - black_in(20, 10, 20 + 2 * w - 1, 10 + h - 1), c.background * frame);
        }
    }
}

TEST_F(ScreenTest, ClippingAtEveryEdge)
{
    // Whatever lies outside the screen is dropped, and nothing wraps onto
    // the next or previous row: the visible black pixels are exactly these.
    std::vector<uint8_t> block16 = black_image(16, 16);
    // The case holds a drawing call and how many black pixels may result on an otherwise white
    // screen.
    struct Case {
        const char* legend;
        std::function<void()> draw;
        int black;
    };
    // The counts follow from what stays visible. The rectangle to 10,10 shows a right and a bottom
    // side of 11 pixels sharing a corner, so 21; the one from 630,190 shows two sides of 10, so
    // 19. Text at -4,-3 loses 4 of its 16 columns and 3 of its 8 rows, leaving 12 x 5. The images
    // keep an 8 x 8 corner.
    const Case cases[] = {
        {"points just outside each edge",
         [] {
             // One step past each edge, where a missing bounds check would land in a neighbouring
             // row or outside the buffer.
             gfx_point(-1, 0), gfx_point(640, 0), gfx_point(0, -1), gfx_point(0, 200);
             gfx_point(-100000, 5), gfx_point(5, 100000);
         },
         0},
        {"horizontal line across the whole width", [] { gfx_line(-10, 5, 700, 5); }, 640},
        {"vertical line across the whole height", [] { gfx_line(5, -10, 5, 300); }, 200},
        {"diagonal from off the top-left corner", [] { gfx_line(-10, -10, 10, 10); }, 11},
        {"rectangle around the whole screen", [] { gfx_rect(-5, -5, 644, 204); }, 0},
        {"rectangle over the top-left corner", [] { gfx_rect(-5, -5, 10, 10); }, 21},
        {"rectangle over the bottom-right corner", [] { gfx_rect(630, 190, 700, 300); }, 19},
        {"fill far beyond every edge", [] { gfx_fill_rect(-100, -100, 1000, 1000, 1); }, 128000},
        {"fill over the bottom-right corner", [] { gfx_fill_rect(630, 190, 700, 300, 1); }, 100},
        {"text over the top-left corner", [] { gfx_text(-4, -3, "\xDB\xDB"); }, 12 * 5},
        {"text over the bottom-right corner", [] { gfx_text(636, 196, "\xDB\xDB"); }, 4 * 4},
        {"text starting far left", [] { gfx_text(-1000, 0, "\xDB\xDB"); }, 0},
        {"image over the bottom-left corner", [&] { gfx_put_image(-8, 192, block16.data()); }, 64},
        {"image over the top-right corner", [&] { gfx_put_image(632, -8, block16.data()); }, 64},
        {"image entirely off the screen", [&] { gfx_put_image(-16, -16, block16.data()); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // A fresh white screen for each case, so the count belongs to that call alone. The draws
        // set no colour and rely on black being in effect.
        gfx_init(0);
        gfx_rule_set(RULE_TEXT);
        c.draw();
        EXPECT_EQ(black_on_screen(), c.black);
    }
}

TEST_F(ScreenTest, ScrollAndCaptureClipToTheScreen)
{
    scribble(600, 180, 639, 199);
    std::vector<uint8_t> before = screen();
    // Clipped to the screen the region is 620 to 639 by 190 to 199. Moving it left by 4 frees
    // columns 636 to 639, which is 4 x 10 = 40 black pixels.
    gfx_scroll_region(SCROLL_LEFT, 4, 1, 620, 190, 700, 300);
    // Only the part on the screen moves; the strip freed at the screen's
    // right edge is filled.
    EXPECT_EQ(black_in(636, 190, 639, 199), 40);
    // Each remaining column shows the one 4 to its right, up to 635 showing the old 639.
    for (int y = 190; y < 200; ++y)
        for (int x = 620; x < 636; ++x) ASSERT_EQ(gfx_pixel(x, y), before[y * SCREEN_WIDTH + x + 4]) << x << "," << y;
    // Captured pixels beyond the screen are white.
    std::vector<uint8_t> image = gfx_get_image(636, 196, 643, 203);
    EXPECT_EQ(image[8], 0xF0);
    EXPECT_EQ(image[8 + 4], 0x00);
}

// The pattern is 16 pixels long and its highest bit belongs to the line's first pixel.
TEST_F(ScreenTest, LineStyle)
{
    struct Case {
        uint16_t pattern;
        // Two repeats of the pattern, which shows that it starts over after 16 pixels.
        const char* pixels;   // the first 32 pixels of a line from x = 0
    };
    const Case cases[] = {
        {0xFFFF, "11111111111111111111111111111111"},
        {0xF0F0, "11110000111100001111000011110000"},
        {0x8000, "10000000000000001000000000000000"},
        {0xAAAA, "10101010101010101010101010101010"},
        {0x00FF, "00000000111111110000000011111111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        gfx_init(0);
        gfx_line_style(c.pattern);
        gfx_line(0, 0, 39, 0);
        std::string got;
        for (int x = 0; x < 32; ++x) got += static_cast<char>('0' + gfx_pixel(x, 0));
        EXPECT_EQ(got, c.pixels);
        // Each line starts the pattern afresh, whichever way it runs.
        gfx_line(31, 1, 0, 1);
        std::string back;
        for (int x = 31; x >= 0; --x) back += static_cast<char>('0' + gfx_pixel(x, 1));
        EXPECT_EQ(back, c.pixels);
    }
}

TEST_F(ScreenTest, FillLeavesColourOneAndReplaceRule)
{
    for (int fill : {COLOR_WHITE, COLOR_BLACK}) {
        SCOPED_TRACE(fill);
        // The opposite colour everywhere, so the filled part stands out for a white fill as much
        // as for a black one.
        paint(0, 0, 639, 199, !fill);
        gfx_color(COLOR_WHITE);
        // White with xor would change nothing at all, so the fill shows only if it uses its own
        // colour and replaces.
        gfx_rule_set(RULE_XOR);
        gfx_fill_rect(30, 20, 10, 5, fill);   // corners in either order
        // 10 to 30 is 21 columns and 5 to 20 is 16 rows, 336 pixels with both corners included.
        EXPECT_EQ(black_in(10, 5, 30, 20), fill * 21 * 16);
        EXPECT_EQ(black_on_screen(), (fill ? 21 * 16 : 128000 - 21 * 16));
        // The colour left is 1 even after a white fill. Callers that draw next in another colour
        // or rule must set it again.
        EXPECT_EQ(gfx_get_color(), COLOR_BLACK);
        EXPECT_EQ(gfx_get_rule(), RULE_REPLACE);
    }
}

TEST_F(ScreenTest, ImageRoundTripWithEachRule)
{
    // 13 pixels wide so the last byte of each row is partly padding.
    scribble(0, 0, 12, 8);
    // The corners are given backwards; the header and the pixels must come out as for 0,0 to 12,8.
    std::vector<uint8_t> image = gfx_get_image(12, 8, 0, 0);
    ASSERT_EQ(image.size(), gfx_image_size(13, 9));
    // Four 16-bit values with the low byte first: 1, 1, width 13, height 9.
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 8), (std::vector<uint8_t>{1, 0, 1, 0, 13, 0, 9, 0}));
    // The source pixels are read from the screen before any image is drawn, so the checks do not
    // depend on how the image packs its bits.
    std::vector<uint8_t> original(9 * 13);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) original[y * 13 + x] = static_cast<uint8_t>(gfx_pixel(x, y));

    struct Case {
        const char* legend;
        int rule, background;
        // Gives the pixel wanted from the image's pixel and the one below it; the opaque rules
        // ignore the second.
        std::function<int(int source, int background)> expect;
    };
    const Case cases[] = {
        {"replace on black is opaque", RULE_REPLACE, 1, [](int s, int) { return s; }},
        {"replace inverted on white", RULE_INVERT, 0, [](int s, int) { return !s; }},
        {"xor on black", RULE_XOR, 1, [](int s, int b) { return s ^ b; }},
        {"xor on white", RULE_XOR, 0, [](int s, int b) { return s ^ b; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        paint(100, 50, 140, 80, c.background);
        // Set after painting, which would otherwise put the replace rule back.
        gfx_rule_set(c.rule);
        gfx_put_image(110, 60, image.data());
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(gfx_pixel(110 + x, 60 + y), c.expect(original[y * 13 + x], c.background)) << x << "," << y;
        // The padding bits of the rows draw nothing beside the image.
        EXPECT_EQ(black_in(123, 60, 130, 68), c.background * 8 * 9);
    }
    // Xor twice gives back the screen.
    gfx_init(0);
    scribble(100, 50, 140, 80);
    std::vector<uint8_t> before = screen();
    gfx_rule_set(RULE_XOR);
    gfx_put_image(105, 55, image.data());
    // s ^ b ^ s is b again, so the second drawing removes the first.
    gfx_put_image(105, 55, image.data());
    EXPECT_EQ(screen(), before);
}

TEST_F(ScreenTest, RegionScrollInEachDirection)
{
    struct Case {
        const char* legend;
        // How far the contents move, signed: left by 3 is dx -3.
        int direction, dx, dy;
    };
    const Case cases[] = {
        {"left", SCROLL_LEFT, -3, 0},
        {"right", SCROLL_RIGHT, 3, 0},
        {"up", SCROLL_UP, 0, -3},
        {"down", SCROLL_DOWN, 0, 3},
    };
    const int x1 = 200, y1 = 50, x2 = 239, y2 = 79;
    for (const Case& c : cases) {
        for (int fill : {COLOR_WHITE, COLOR_BLACK}) {
            SCOPED_TRACE(std::string(c.legend) + (fill ? ", black fill" : ", white fill"));
            gfx_init(0);
            // The pattern reaches 10 pixels past the region on each side, so a scroll that pulls
            // in or overwrites its surroundings shows.
            scribble(x1 - 10, y1 - 10, x2 + 10, y2 + 10);
            std::vector<uint8_t> before = screen();
            gfx_scroll_region(c.direction, 3, fill, x1, y1, x2, y2);
            for (int y = y1 - 10; y <= y2 + 10; ++y)
                for (int x = x1 - 10; x <= x2 + 10; ++x) {
                    bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
                    // Looks backwards from a pixel to where its contents came from. Scrolling
                    // left, x 200 shows the old 203, while x 237 would come from 240, outside the
                    // region, and so gets the fill colour.
                    int sx = x - c.dx, sy = y - c.dy;
                    bool fromInside = sx >= x1 && sx <= x2 && sy >= y1 && sy <= y2;
                    int expected = !inside ? before[y * SCREEN_WIDTH + x]
                                   : fromInside ? before[sy * SCREEN_WIDTH + sx]
                                                : fill;
                    ASSERT_EQ(gfx_pixel(x, y), expected) << x << "," << y;
                }
        }
    }
    // A distance beyond the region leaves it all fill colour.
    gfx_init(0);
    scribble(x1, y1, x2, y2);
    // 500 is more than the region's 30 rows, so nothing survives and all 40 x 30 pixels are
    // filled.
    gfx_scroll_region(SCROLL_UP, 500, 1, x1, y1, x2, y2);
    EXPECT_EQ(black_in(x1, y1, x2, y2), 40 * 30);
}

TEST_F(ScreenTest, FontCells)
{
    struct Case {
        int font, width, height;
    };
    const Case cases[] = {
        {FONT_SMALL, 8, 8},
        {FONT_LARGE, 10, 11},
        {FONT_NUMBERS, 16, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        gfx_font(c.font);
        EXPECT_EQ(gfx_get_font(), c.font);
        EXPECT_EQ(gfx_text_width(" "), c.width);
        // Five characters, the degree sign's single byte among them, each as wide as a cell: 50
        // pixels in the large font.
        EXPECT_EQ(gfx_text_width("N 33\xF8"), 5 * c.width);
        EXPECT_EQ(gfx_font_height(), c.height);
        EXPECT_EQ(gfx_font_cell_width(c.font), c.width);
        EXPECT_EQ(gfx_font_cell_height(c.font), c.height);

        // The degree sign has ink, within its own cell, and it is not
        // the glyph of a letter.
        gfx_init(0);
        gfx_font(c.font);
        gfx_text(100, 100, "\xF8");
        int ink = black_in(100, 100, 100 + c.width - 1, 100 + c.height - 1);
        EXPECT_GT(ink, 2);
        // The count on the whole screen equals the count in the cell, so no ink falls outside it.
        EXPECT_EQ(black_on_screen(), ink);
        // The rows below the middle must be empty: for height 8 these are rows 5 to 7. A letter
        // put in its place would have ink there.
        EXPECT_EQ(black_in(100, 100 + c.height / 2 + 1, 100 + c.width - 1, 100 + c.height - 1), 0)
            << "the degree sign sits high in the cell";
    }
    // An unknown font number selects the small font instead of keeping the last one.
    gfx_font(0x1234);
    EXPECT_EQ(gfx_get_font(), FONT_SMALL);
}

TEST_F(ScreenTest, PrintableGlyphsKeepTheirInk)
{
    // Cropping a console font to its cell must keep the capitals' tops and
    // the descenders' tails: E's top row is its whole bar, and g reaches
    // below E's foot.
    for (int font : {FONT_SMALL, FONT_LARGE, FONT_NUMBERS}) {
        SCOPED_TRACE(font);
        gfx_init(0);
        gfx_font(font);
        const int w = gfx_font_cell_width(font), h = gfx_font_cell_height(font);
        gfx_text(0, 0, "Eg");
        // Collects the inked rows of one cell from the top down, so front is the highest and back
        // the lowest. The bounds are the cell's own, which keeps the two letters apart.
        auto rows_with_ink = [&](int x1) {
            std::vector<int> rows;
            for (int y = 0; y < h; ++y)
                if (black_in(x1, y, x1 + w - 1, y) > 0) rows.push_back(y);
            return rows;
        };
        std::vector<int> e = rows_with_ink(0), g = rows_with_ink(w);
        // front and back are undefined on an empty list, so the test must stop here if a glyph has
        // no ink.
        ASSERT_FALSE(e.empty());
        ASSERT_FALSE(g.empty());
        // At least half the cell's width, 4 pixels of 8 in the small font; a cropped E would begin
        // with its narrow stem.
        EXPECT_GE(black_in(0, e.front(), w - 1, e.front()), w / 2);
        EXPECT_GT(g.back(), e.back());
    }
}

TEST_F(ScreenTest, DrawingLog)
{
    std::vector<uint8_t> image = black_image(3, 2);
    // Entries start here. Setting colour, rule or font adds no line of its own; their values
    // appear in the drawing entries that use them.
    gfx_log_enable(true);
    gfx_color(COLOR_WHITE);
    gfx_rule_set(RULE_TEXT);
    gfx_text(0, 1, "ROVAN 1.7");
    gfx_font(FONT_NUMBERS);
    gfx_text(48, 24, "N 33");
    gfx_fill_rect(0, 0, 639, 9, 1);
    // Logged with c1 r0 although white and the text rule were set above, because the fill before
    // it changed both.
    gfx_point(3, 4);
    gfx_rule_set(RULE_XOR);
    gfx_line(1, 2, 3, 4);
    gfx_rect(5, 6, 7, 8);
    gfx_put_image(9, 10, image.data());
    gfx_scroll_region(SCROLL_DOWN, 8, 0, 0, 10, 639, 189);
    // Turning the log off stops new entries but keeps the old ones, so the point after it is
    // missing from the list and the rest can still be read.
    gfx_log_enable(false);
    gfx_point(0, 0);
    const std::vector<std::string> expected = {
        "text 0 1 8x8 c0 r8 ROVAN 1.7",
        "text 48 24 16x12 c0 r8 N 33",
        "fill 0 0 639 9 c1",
        "point 3 4 c1 r0",
        "line 1 2 3 4 c1 r3",
        "rect 5 6 7 8 c1 r3",
        "image 9 10 3 2 r3",
        "scroll 3 8 0 0 10 639 189",
    };
    EXPECT_EQ(gfx_log(), expected);
    gfx_log_clear();
    EXPECT_TRUE(gfx_log().empty());
}

TEST(ScreenFarCoordinates, LinesAndOutlinesFarOffTheScreenStayCheap)
{
    gfx_init(1);
    gfx_color(COLOR_BLACK);
    gfx_rule_set(RULE_REPLACE);
    gfx_line(-2000000000, 5, 100, 5);            // a course line to a point far off the map
    // The distance between the ends does not fit an int, and walking it pixel by pixel would take
    // about four billion steps, so the line must be cut to the screen in wider arithmetic.
    gfx_line(INT_MIN, 0, INT_MAX, 0);
    // The left and right sides are far away; only the two long sides at rows 20 and 30 cross the
    // screen.
    gfx_rect(-1000000000, 20, 1000000000, 30);
    // A huge distance must act like one beyond the region's height, without overflowing when it is
    // added to a row.
    gfx_scroll_region(SCROLL_UP, INT_MAX, COLOR_WHITE, 0, 40, 10, 50);
    EXPECT_EQ(gfx_pixel(0, 5), 1);
    EXPECT_EQ(gfx_pixel(100, 5), 1);
    // The line includes its end at 100 and stops there, so cutting it at the left must not move
    // the other end.
    EXPECT_EQ(gfx_pixel(101, 5), 0);
    EXPECT_EQ(gfx_pixel(639, 0), 1);
    EXPECT_EQ(gfx_pixel(320, 20), 1);
    EXPECT_EQ(gfx_pixel(320, 30), 1);
    EXPECT_EQ(gfx_pixel(320, 25), 0);
}

namespace {
TEST_F(ScreenTest, WideImagesClippedAtEitherSideKeepEveryPixelUnderEachRule)
{
    // A screen-wide row of a pattern with no period of 8, so each source
    // byte and bit shows where it lands; placed over each side's edge.
    constexpr int W = SCREEN_WIDTH, H = 3;
    std::vector<uint8_t> image(gfx_image_size(W, H), 0);
    // The remaining header bytes stay 0 from the constructor. 640 is 0x280, so its bytes are 0x80
    // and 2.
    image[0] = 1, image[2] = 1, image[4] = W & 0xFF, image[5] = W >> 8, image[6] = H;
    // Adding i / 7 shifts the sequence as it goes, so the bytes do not simply repeat from row to
    // row.
    for (size_t i = 8; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 37 + i / 7);
    // Reads one source pixel: 80 bytes a row, highest bit first. Column 13 is byte 1, bit 2.
    auto source = [&](int c, int r) { return (image[8 + r * (W / 8) + c / 8] >> (7 - c % 8)) & 1; };
    // -13 and 3 put source bits out of step with the screen's groups of eight, 0 fits exactly, and
    // 600 leaves 40 columns visible.
    for (int rule : {RULE_REPLACE, RULE_INVERT, RULE_XOR})
        for (int x : {-13, 0, 3, 600}) {
            SCOPED_TRACE("rule " + std::to_string(rule) + " at x " + std::to_string(x));
            gfx_init(0);
            scribble(0, 0, SCREEN_WIDTH - 1, 9);
            std::vector<uint8_t> before = screen();
            gfx_rule_set(rule);
            gfx_put_image(x, 4, image.data());
            for (int y = 0; y < 10; ++y)
                for (int sx = 0; sx < SCREEN_WIDTH; ++sx) {
                    // Screen position turned into image position: with the image at -13, screen
                    // column 0 shows image column 13. Outside the image the old pixel must remain.
                    int was = before[y * SCREEN_WIDTH + sx], c = sx - x, r = y - 4;
                    int want = was;
                    if (c >= 0 && c < W && r >= 0 && r < H)
                        want = rule == RULE_XOR ? was ^ source(c, r) : rule == RULE_INVERT ? !source(c, r) : source(c, r);
                    ASSERT_EQ(gfx_pixel(sx, y), want) << sx << "," << y;
                }
        }
}
}  // namespace

// A text drawn again where it stands is skipped; whatever drew over it since
// (every primitive, another text, an exclusive-or text, a new screen) must
// make it drawn again, in every rule, so the screen equals one where the
// text was simply drawn last.
TEST_F(ScreenTest, TextDrawnAgainAfterAnythingCoveredItShowsWhole)
{
    const std::vector<uint8_t> image = [] {
        std::vector<uint8_t> i(gfx_image_size(16, 4), 0xFF);
        i[0] = 1, i[2] = 1, i[4] = 16, i[5] = 0, i[6] = 4, i[7] = 0;
        return i;
    }();
    // Each cover touches the cells of the text, which begin at 40,40 and run to 71,47 in the small
    // font. Several also change the colour or rule, which is why draw sets all of its state again.
    const std::vector<std::pair<const char*, std::function<void()>>> covers = {
        {"fill", [] { gfx_fill_rect(40, 40, 45, 45, COLOR_BLACK); }},
        {"point", [] { gfx_color(COLOR_WHITE), gfx_point(50, 44), gfx_color(COLOR_BLACK); }},
        {"line", [] { gfx_line(30, 50, 60, 38); }},
        {"rect", [] { gfx_rect(35, 41, 70, 43); }},
        {"image", [&] { gfx_put_image(44, 42, image.data()); }},
        {"scroll", [] { gfx_scroll_region(SCROLL_LEFT, 3, COLOR_WHITE, 0, 30, 200, 60); }},
        {"other text", [] { gfx_text(56, 44, "W"); }},
        {"xor text", [] { gfx_rule_set(RULE_XOR), gfx_text(40, 40, "88"), gfx_rule_set(RULE_REPLACE); }},
        {"new screen", [] { gfx_init(1); }},
    };
    // These three rules write the whole cell, so the final picture does not depend on what lay
    // below. Xor is left out because it does depend on it, and a second drawing would erase the
    // first.
    for (int rule : {RULE_REPLACE, RULE_TEXT, RULE_INVERT}) {
        for (int font : {FONT_SMALL, FONT_NUMBERS}) {
            for (const auto& [name, cover] : covers) {
                SCOPED_TRACE(std::string(name) + " rule " + std::to_string(rule) + " font " + std::to_string(font));
                auto draw = [&] {
                    gfx_font(font);
                    gfx_color(COLOR_BLACK);
                    gfx_rule_set(rule);
                    gfx_text(40, 40, "N 48");
                };
                gfx_init(1);
                draw();
                draw();   // skipped: nothing changed
                cover();
                draw();
                // Copied now, since the same global screen is cleared for the comparison.
                const std::vector<uint8_t> drawn(gfx_framebuffer(), gfx_framebuffer() + SCREEN_WIDTH * SCREEN_HEIGHT);
                // The same screen with the text's pixels made anew.
                gfx_init(1);
                draw();
                cover();
                // Whites out exactly the four cells, which leaves the cover's marks beside them
                // and forces the next draw to paint each pixel. For the small font this is 40 to
                // 71 by 40 to 47.
                gfx_fill_rect(40, 40, 40 + 4 * gfx_font_cell_width(font) - 1, 40 + gfx_font_cell_height(font) - 1, COLOR_WHITE);
                draw();
                const std::vector<uint8_t> fresh(gfx_framebuffer(), gfx_framebuffer() + SCREEN_WIDTH * SCREEN_HEIGHT);
                EXPECT_TRUE(drawn == fresh);
            }
        }
    }
}
