// The graphics cursor composited over the screen, and screenshots of the
// screen as shown.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/screen/screen.h"

namespace {
// A screen mask bit of 1 keeps the pixel and a cursor mask bit of 0 doesn't flip it, so the whole
// cell lets the screen through. This relies on a new CursorShape having a zero cursor mask.
CursorShape transparent_shape()
{
    CursorShape s;
    for (uint16_t& row : s.screenMask) row = 0xFFFF;
    return s;
}

// One pixel of a shape: screen mask bit, cursor mask bit.
void set_cell(CursorShape* s, int x, int y, int screenBit, int cursorBit)
{
    // The leftmost column is the highest bit: x = 0 gives 0x8000 and x = 2 gives 0x2000. Both x
    // and y must lie within 0 to 15.
    uint16_t bit = static_cast<uint16_t>(0x8000 >> x);
    s->screenMask[y] = static_cast<uint16_t>(screenBit ? s->screenMask[y] | bit : s->screenMask[y] & ~bit);
    s->cursorMask[y] = static_cast<uint16_t>(cursorBit ? s->cursorMask[y] | bit : s->cursorMask[y] & ~bit);
}

// The screen is stored row by row with one byte per pixel, 1 for black and 0 for white.
int shown(const std::vector<uint8_t>& screen, int x, int y) { return screen[y * SCREEN_WIDTH + x]; }

// The sum is the count because a pixel is either 0 or 1.
int black_count(const std::vector<uint8_t>& screen)
{
    int n = 0;
    for (uint8_t p : screen) n += p;
    return n;
}

// Returns a copy, so that a test can compare the state before with the state after.
std::vector<uint8_t> framebuffer()
{
    const uint8_t* fb = gfx_framebuffer();
    return {fb, fb + SCREEN_WIDTH * SCREEN_HEIGHT};
}

class CursorSpriteTest : public ::testing::Test {
protected:
    // The framebuffer and the cursor belong to the screen module and outlive a test, so the
    // session is started afresh before and after.
    void SetUp() override { gfx_init(0); }
    void TearDown() override { gfx_init(0); }
};

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx_init(0);
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        dir = std::filesystem::temp_directory_path() /
              ("rovan-shot-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        // Something on the screen, and the cursor over part of it.
        gfx_fill_rect(0, 0, 639, 9, COLOR_BLACK);
        gfx_color(COLOR_WHITE);
        gfx_rule_set(RULE_TEXT);
        gfx_text(0, 1, "ROVAN 1.7 - Location  Sats: 0");
        gfx_color(COLOR_BLACK);
        gfx_line(0, 199, 639, 100);
        gfx_cursor_service(CURSOR_INIT);
        // The cell is 16 pixels wide, so at x = 630 only its first 10 columns are on the screen.
        // It starts at row 2, over the black bar of rows 0 to 9, and reaches down into the white
        // below.
        gfx_cursor_service(CURSOR_MOVE, nullptr, 630, 2);
        gfx_cursor_service(CURSOR_SHOW);
    }
    void TearDown() override
    {
        gfx_init(0);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};
}  // namespace

TEST_F(CursorSpriteTest, MaskRulesOverBlackAndWhite)
{
    // result = (screen AND screen mask) XOR cursor mask, for each pair of
    // bits over a white and a black pixel.
    struct Case {
        const char* legend;
        int screenBit, cursorBit;
        int overWhite, overBlack;
    };
    // With a screen bit of 0 the pixel is cleared first and the cursor bit alone decides. With 1
    // the pixel survives and the cursor bit flips it: over black, (1 AND 1) XOR 1 gives 0.
    const Case cases[] = {
        {"transparent", 1, 0, 0, 1},
        {"inverting", 1, 1, 1, 0},
        {"white", 0, 0, 0, 0},
        {"black", 0, 1, 1, 1},
    };
    CursorShape shape = transparent_shape();
    // Case i takes columns 2i and 2i + 1 of the top row, so the four cases fill x = 100 to 107 at
    // y = 50. Only the odd columns get a black point beneath them.
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        set_cell(&shape, 2 * i, 0, cases[i].screenBit, cases[i].cursorBit);       // over white
        set_cell(&shape, 2 * i + 1, 0, cases[i].screenBit, cases[i].cursorBit);   // over black
        gfx_point(100 + 2 * i + 1, 50);
    }
    gfx_cursor_service(CURSOR_DEFINE, &shape);
    gfx_cursor_service(CURSOR_MOVE, nullptr, 100, 50);
    gfx_cursor_service(CURSOR_SHOW);
    // Taken after the points are drawn and before compositing, so it serves as the reference for
    // both checks at the end.
    std::vector<uint8_t> before = framebuffer();
    std::vector<uint8_t> screen = gfx_composited();
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].legend);
        EXPECT_EQ(shown(screen, 100 + 2 * i, 50), cases[i].overWhite);
        EXPECT_EQ(shown(screen, 100 + 2 * i + 1, 50), cases[i].overBlack);
    }
    // Compositing never draws into the framebuffer itself.
    EXPECT_EQ(framebuffer(), before);
    // Hidden, the screen is shown as drawn.
    gfx_cursor_service(CURSOR_HIDE);
    EXPECT_FALSE(gfx_cursor_visible());
    EXPECT_EQ(gfx_composited(), before);
}

TEST_F(CursorSpriteTest, ClippedAtEveryEdge)
{
    // A solid black cell: the part on the screen shows, nothing wraps.
    CursorShape solid;
    // A cursor mask of ones over a screen mask of zeros is black on any background, so the number
    // of black pixels equals the visible area of the cell.
    for (int row = 0; row < 16; ++row) solid.cursorMask[row] = 0xFFFF;
    gfx_cursor_service(CURSOR_DEFINE, &solid);
    gfx_cursor_service(CURSOR_SHOW);
    struct Case {
        const char* legend;
        int x, y, black;
    };
    // The expected counts are visible columns times visible rows. At (-8, -4) that is 16 - 8 = 8
    // by 16 - 4 = 12, and at (630, 195) it is 640 - 630 = 10 by 200 - 195 = 5. At x = -15 or 639
    // one column of 16 rows is left. The last case needs clipping that doesn't overflow, since
    // 2147483647 plus the cell width doesn't fit in an int.
    const Case cases[] = {
        {"inside", 300, 100, 256},
        {"over the top-left corner", -8, -4, 8 * 12},
        {"over the bottom-right corner", 630, 195, 10 * 5},
        {"over the left edge", -15, 50, 16},
        {"over the right edge", 639, 50, 16},
        {"off the top", 10, -16, 0},
        {"off the bottom", 10, 200, 0},
        {"far away", -100000, 100000, 0},
        {"at the ends of the int range", 2147483647, -2147483647 - 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        gfx_cursor_service(CURSOR_MOVE, nullptr, c.x, c.y);
        EXPECT_EQ(black_count(gfx_composited()), c.black);
    }
}

TEST_F(CursorSpriteTest, ServiceCodes)
{
    // Before any shape is defined, showing installs the default cross-hair.
    EXPECT_FALSE(gfx_cursor_visible());
    // A hidden cursor can be moved too, and it appears at that position once shown.
    gfx_cursor_service(CURSOR_MOVE, nullptr, 200, 100);
    gfx_cursor_service(CURSOR_SETUP);
    EXPECT_FALSE(gfx_cursor_visible());
    gfx_cursor_service(CURSOR_SHOW);
    EXPECT_TRUE(gfx_cursor_visible());
    // Kept as the picture of the default shape at (200, 100), against which the later steps are
    // compared.
    std::vector<uint8_t> crosshair = gfx_composited();
    EXPECT_GT(black_count(crosshair), 10);

    // A definition without a shape, as the shell's state setter passes it,
    // keeps the shape in force; so does giving back the state 0.
    CursorShape dot = transparent_shape();
    // One black pixel in the top-left cell. It shows up at exactly (200, 100), so the position
    // given to CURSOR_MOVE is the corner of the cell and not the hot spot.
    set_cell(&dot, 0, 0, 0, 1);
    gfx_cursor_service(CURSOR_DEFINE, &dot);
    gfx_cursor_service(CURSOR_DEFINE);
    gfx_cursor_service(0);
    std::vector<uint8_t> screen = gfx_composited();
    EXPECT_EQ(black_count(screen), 1);
    EXPECT_EQ(shown(screen, 200, 100), 1);
    EXPECT_TRUE(gfx_cursor_visible());

    // Init puts the default shape back; moving carries the whole cell.
    gfx_cursor_service(CURSOR_INIT);
    // The pictures match without another move or show, so CURSOR_INIT changes the shape but keeps
    // the position and the visibility.
    EXPECT_EQ(gfx_composited(), crosshair);
    gfx_cursor_service(CURSOR_MOVE, nullptr, 210, 90);
    screen = gfx_composited();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(shown(screen, 210 + x, 90 + y), shown(crosshair, 200 + x, 100 + y));

    // A new graphics session starts with the cursor hidden.
    gfx_init(0);
    EXPECT_FALSE(gfx_cursor_visible());
    EXPECT_EQ(black_count(gfx_composited()), 0);
}

TEST_F(CursorSpriteTest, DefaultCrossHairReadsOnWhiteAndBlack)
{
    gfx_cursor_service(CURSOR_INIT);
    gfx_cursor_service(CURSOR_MOVE, nullptr, 100, 50);
    gfx_cursor_service(CURSOR_SHOW);
    // Over white: black arms around the hot spot (7, 7), which stays white.
    std::vector<uint8_t> screen = gfx_composited();
    // The cell starts at (100, 50), which puts the hot spot at (107, 57). The next two points lie
    // on the upper and the left arm, and the last is the transparent corner of the cell.
    EXPECT_EQ(shown(screen, 107, 57), 0);
    EXPECT_EQ(shown(screen, 107, 52), 1);
    EXPECT_EQ(shown(screen, 102, 57), 1);
    EXPECT_EQ(shown(screen, 100, 50), 0);
    // Over black: the white halo beside the arms shows them, and the hot
    // spot lets the black pixel under it through.
    gfx_fill_rect(0, 0, 639, 199, COLOR_BLACK);
    // The cursor isn't touched after the fill: compositing again is enough to pick up the new
    // background.
    screen = gfx_composited();
    EXPECT_EQ(shown(screen, 107, 57), 1);
    EXPECT_EQ(shown(screen, 106, 52), 0);
    EXPECT_EQ(shown(screen, 108, 52), 0);
    EXPECT_EQ(shown(screen, 107, 52), 1);
    EXPECT_EQ(shown(screen, 100, 50), 1);
}

TEST_F(ScreenshotTest, PngRoundTrip)
{
    std::string path = (dir / "screen.png").string();
    std::string error;
    ASSERT_TRUE(gfx_write_png(path, &error)) << error;

    png_image image;
    // The simplified libpng interface wants the structure zeroed and its version set before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    EXPECT_EQ(image.width, static_cast<png_uint_32>(SCREEN_WIDTH));
    EXPECT_EQ(image.height, static_cast<png_uint_32>(SCREEN_HEIGHT));
    // The format is chosen after the header has been read and before the size is computed, because
    // PNG_IMAGE_SIZE depends on it. In grey a pixel takes one byte, so the buffer has 640 * 200 =
    // 128000 bytes.
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for rows without padding, which lets the loop below use the same
    // index for both pictures.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) << image.message;

    std::vector<uint8_t> expected = gfx_composited();
    // If the cursor made no difference here, the comparison that follows could not tell whether
    // the file includes it.
    ASSERT_NE(expected, framebuffer()) << "the cursor is part of the screenshot";
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(grey[i], expected[i] ? 0 : 255) << "pixel " << i % SCREEN_WIDTH << "," << i / SCREEN_WIDTH;
}

TEST_F(ScreenshotTest, PbmRoundTrip)
{
    std::string path = (dir / "screen.pbm").string();
    std::string error;
    ASSERT_TRUE(gfx_write_pbm(path, &error)) << error;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header is 3 + 8 = 11 bytes. A row packs 640 pixels into 80 bytes, so the whole file has
    // 11 + 80 * 200 = 16011 bytes.
    ASSERT_EQ(bytes.substr(0, 11), "P4\n640 200\n");
    EXPECT_EQ(bytes.size(), 11u + 80u * 200u);

    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    // The reader unpacks the bits to one byte per pixel, the same form gfx_composited gives. The
    // header and size checks above don't depend on the reader.
    ASSERT_TRUE(gfx_read_pbm(path, &width, &height, &pixels, &error)) << error;
    EXPECT_EQ(width, SCREEN_WIDTH);
    EXPECT_EQ(height, SCREEN_HEIGHT);
    EXPECT_EQ(pixels, gfx_composited());
}

TEST_F(ScreenshotTest, ReadsTextBitmapsAndRefusesBadOnes)
{
    struct Case {
        const char* legend;
        const char* content;
        bool ok;
        int width, height;
        std::vector<uint8_t> pixels;
    };
    // In binary data a row is padded to whole bytes: C0 40 is 11000000 01000000, of which the
    // first 10 bits are pixels. The short binary case needs 2 rows of 2 bytes and has 3 bytes; the
    // short text case has 4 of its 6 digits. The contents are C strings, so a sample can't include
    // a zero byte.
    const Case cases[] = {
        {"plain text bitmap with comments", "P1\n# golden\n3 2\n1 0 1\n# row two\n0 1 1\n", true, 3, 2, {1, 0, 1, 0, 1, 1}},
        {"digits run together", "P1 3 2 101011", true, 3, 2, {1, 0, 1, 0, 1, 1}},
        {"binary, width not a multiple of 8", "P4\n10 1\n\xC0\x40", true, 10, 1, {1, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"greymap", "P2\n1 1\n255\n0\n", false, 0, 0, {}},
        {"data ends early", "P1\n3 2\n1 0 1\n0\n", false, 0, 0, {}},
        {"binary data ends early", "P4\n16 2\n\xFF\xFF\xFF", false, 0, 0, {}},
        {"not a digit", "P1\n2 1\n1 x\n", false, 0, 0, {}},
        {"zero width", "P1\n0 1\n", false, 0, 0, {}},
        {"empty file", "", false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::string path = (dir / "golden.pbm").string();
        // The temporary stream is closed at the end of the statement, so the data is on file
        // before the reader opens it.
        std::ofstream(path, std::ios::binary) << c.content;
        int width = 0, height = 0;
        std::vector<uint8_t> pixels;
        std::string error;
        // A refusal must come with a message. The size and the pixels are only compared after a
        // success.
        EXPECT_EQ(gfx_read_pbm(path, &width, &height, &pixels, &error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(height, c.height);
            EXPECT_EQ(pixels, c.pixels);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST_F(ScreenshotTest, WriteFailuresGiveTheReason)
{
    struct Case {
        const char* legend;
        std::string path;
        std::string reason;
    };
    // The reason has to be the system's own text for the error. /dev/full can be opened but
    // refuses the data, so this failure appears only when bytes are written out. It is also a
    // device, which tidying up after a failed write must not remove.
    const Case cases[] = {
        {"missing folder", (dir / "no-such-folder" / "shot").string(), std::strerror(ENOENT)},
        {"a folder in the way", dir.string(), std::strerror(EISDIR)},
        {"full disk", "/dev/full", std::strerror(ENOSPC)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::string error;
        EXPECT_FALSE(gfx_write_png(c.path, &error));
        EXPECT_EQ(error, c.reason);
        // Cleared between the two writers, so the second can't pass on the text left by the first.
        error.clear();
        EXPECT_FALSE(gfx_write_pbm(c.path, &error));
        EXPECT_EQ(error, c.reason);
    }
    // The device is still there for the next writer.
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
    // No reason asked for: still a plain failure.
    EXPECT_FALSE(gfx_write_png((dir / "no-such-folder" / "shot").string()));
}
