// The position marker: the shape of the Cursor icon file or the built-in
// target, and the cell that stops at the window's edges with the shape
// sliding inside it so the hot spot stays on the position.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

#include "platform/screen/screen.h"
#include "shell/record/app_context.h"
#include "support/program_run.h"
#include "views/position_cursor.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// On a white screen the marker's black pixels are its cursor-mask bits.
PixelSet shown_black()
{
    PixelSet out;
    std::vector<uint8_t> shown = gfx_composited();
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (shown[y * SCREEN_WIDTH + x]) out.insert({x, y});
    return out;
}

// The shape's black pixels with its hot spot on (sx, sy), cut to the cell.
PixelSet expected_black(const CursorShape& shape, int sx, int sy, int cellX, int cellY)
{
    PixelSet out;
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col) {
            if (!(shape.cursorMask[row] & (0x8000 >> col))) continue;
            int x = sx - 7 + col, y = sy - 7 + row;
            if (x >= cellX && x < cellX + 16 && y >= cellY && y < cellY + 16) out.insert({x, y});
        }
    return out;
}

// A 44 x 32 icon whose cursor mask is a diagonal, unlike the built-in target.
std::string icon_file(int width, int height, size_t rows = 32)
{
    std::string b;
    auto word = [&b](int v) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>(v >> 8);
    };
    word(1), word(1), word(width), word(height);
    for (size_t row = 0; row < rows; ++row) {
        uint16_t bits = row < 16 ? 0xFFFF : static_cast<uint16_t>(0x8000 >> (row - 16));
        b += static_cast<char>(bits >> 8);
        b += static_cast<char>(bits & 0xFF);
        b += std::string(4, '\x55');   // pixels beyond the 16 the shape takes
    }
    return b;
}

class PositionCursor : public ::testing::Test {
protected:
    void SetUp() override { gfx_init(0); }
    void place_at(int sx, int sy)
    {
        MapPlacement p;
        p.x = sx - window.x;
        p.y = sy - window.y;
        cursor_place(p, window);
    }
    std::unique_ptr<AppContext> ctx = std::make_unique<AppContext>();
    MapWindow window{0, 11, 640, 167};
    TempDir dir;
};

TEST_F(PositionCursor, BuiltInTargetHasATransparentCentreAndABlackRim)
{
    cursor_setup(ctx.get());
    EXPECT_TRUE(gfx_cursor_visible());
    place_at(320, 94);
    PixelSet black = shown_black();
    EXPECT_EQ(black, expected_black(cursor_builtin_shape(), 320, 94, 313, 87));
    EXPECT_FALSE(black.count({320, 94}));   // the position's own pixel shows through
    EXPECT_TRUE(black.count({313, 94}));    // left rim
    EXPECT_TRUE(black.count({320, 87}));    // top rim
}

TEST_F(PositionCursor, CellStopsAtTheWindowEdgeAndTheShapeSlides)
{
    struct Case {
        const char* legend;
        int sx, sy, cellX, cellY;
    } cases[] = {
        {"middle", 320, 94, 313, 87},
        {"3 pixels from the left edge (dx -4)", 3, 94, 0, 87},
        {"last column (dx 8)", 639, 94, 624, 87},
        {"first row of the window (dy -7)", 320, 11, 313, 11},
        {"last row of the window (dy 8)", 320, 177, 313, 162},
        {"bottom-right corner", 639, 177, 624, 162},
    };
    cursor_setup(ctx.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        place_at(c.sx, c.sy);
        EXPECT_EQ(shown_black(), expected_black(cursor_builtin_shape(), c.sx, c.sy, c.cellX, c.cellY));
    }
    // Away from the edge again: the plain shape is back.
    place_at(300, 100);
    EXPECT_EQ(shown_black(), expected_black(cursor_builtin_shape(), 300, 100, 293, 93));
}

TEST_F(PositionCursor, ShiftedCopyFillsVacatedPixelsTransparent)
{
    CursorShape s = cursor_shifted_shape(cursor_builtin_shape(), 8, -7);
    for (int row = 8; row < 16; ++row) EXPECT_EQ(s.screenMask[row], 0xFFFF) << row;
    EXPECT_EQ(s.screenMask[0], 0xFF01);   // row 7 (0x0101) moved right by 8 with ones shifted in
    EXPECT_EQ(s.cursorMask[0], 0x00FE);
    CursorShape gone = cursor_shifted_shape(cursor_builtin_shape(), 16, 0);
    for (int row = 0; row < 16; ++row) EXPECT_EQ(gone.cursorMask[row], 0) << row;
}

TEST_F(PositionCursor, IconFileIsUsedOnlyWhenItIs44By32)
{
    struct Case {
        const char* legend;
        std::string content;   // empty: the setting names a missing file
        bool used;
    } cases[] = {
        {"44 x 32 icon", icon_file(44, 32), true},
        {"32 x 32 icon", icon_file(32, 32), false},
        {"44 x 32 header with too few rows", icon_file(44, 32, 20), false},
        {"missing file", "", false},
    };
    CursorShape diagonal{};
    for (int row = 0; row < 16; ++row) {
        diagonal.screenMask[row] = 0xFFFF;
        diagonal.cursorMask[row] = static_cast<uint16_t>(0x8000 >> row);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ctx->settings.cursorFile = dir.file("marker.icn");
        remove(ctx->settings.cursorFile.c_str());
        if (!c.content.empty()) write_file(ctx->settings.cursorFile, c.content);
        cursor_setup(ctx.get());
        place_at(320, 94);
        const CursorShape& expected = c.used ? diagonal : cursor_builtin_shape();
        EXPECT_EQ(shown_black(), expected_black(expected, 320, 94, 313, 87));
    }
    ctx->settings.cursorFile.clear();
    cursor_setup(ctx.get());
    place_at(320, 94);
    EXPECT_EQ(shown_black(), expected_black(cursor_builtin_shape(), 320, 94, 313, 87));
}

}  // namespace
