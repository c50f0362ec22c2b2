// The PCX map file: its header and calibration block on disk, painting a
// window from any row, and the row index with the rules that keep a stale
// or foreign index from painting wrong rows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "map/pcx_fixture.h"
#include "map/pcx_map.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "support/program_run.h"

namespace {

std::vector<uint8_t> file_bytes(const std::string& path)
{
    std::string s = read_file(path);
    return {s.begin(), s.end()};
}

// Reads a little-endian number: 82 00 00 00 is 130. The top byte is widened to unsigned before its
// shift, because from 0x80 up it would not fit a signed int. The caller must see to it that four
// bytes are left from the given place.
uint32_t u32_at(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Black everywhere, so that a paint that clears or skips a pixel shows.
void blacken_screen() { gfx_fill_rect(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, COLOR_BLACK); }

// Returns a copy, one byte for each pixel with 1 for black, so that a picture taken here outlasts
// the next paint and can be compared with it.
std::vector<uint8_t> screen()
{
    const uint8_t* fb = gfx_framebuffer();
    return {fb, fb + SCREEN_WIDTH * SCREEN_HEIGHT};
}

// What a paint must leave: the map from (x0 & ~7, y0) inside the window,
// white where the map does not reach, black (untouched) outside the window.
std::vector<uint8_t> expected_screen(const PixelPattern& pixel, int width, int height, int x0, int y0,
                                     const MapWindow& w, int invert)
{
    // Starts all black, the state that blacken_screen leaves, so that a paint that strays outside
    // the window fails the comparison.
    std::vector<uint8_t> s(SCREEN_WIDTH * SCREEN_HEIGHT, 1);
    // Painting starts on a whole byte of the row: column 13 becomes 8, and 799 becomes 792.
    x0 &= ~7;
    for (int j = 0; j < w.height; ++j)
        for (int i = 0; i < w.width; ++i) {
            int sx = w.x + i, sy = w.y + j;
            // A window may reach past the screen. Without this check a pixel beyond the right edge
            // would land at the start of the next row.
            if (sx >= SCREEN_WIDTH || sy >= SCREEN_HEIGHT) continue;
            int mx = x0 + i, my = y0 + j;
            bool onMap = mx < width && my < height;
            // Inversion applies to map pixels only; the area beyond the map is white in both
            // modes. The pattern must answer exactly 0 or 1 for the exclusive-or to give a pixel
            // value.
            s[sy * SCREEN_WIDTH + sx] = onMap ? (pixel(mx, my) ^ invert) : 0;
        }
    return s;
}

MapWindow window(int x, int y, int w, int h)
{
    MapWindow win;
    win.x = static_cast<int16_t>(x);
    win.y = static_cast<int16_t>(y);
    win.width = static_cast<int16_t>(w);
    win.height = static_cast<int16_t>(h);
    return win;
}

// Gives each test a freshly initialised screen and a temporary folder of its own, so that no map
// or index is carried from one test to the next.
class PcxMap : public ::testing::Test {
protected:
    void SetUp() override { gfx_init(0); }
    // Writes a map without a calibration and, unlike PcxWriter, without an index beside it. A test
    // that wants an index has to build it.
    std::string make_map(const std::string& name, int width, int height, const PixelPattern& p = map_pattern)
    {
        std::string path = dir.file(name);
        write_file(path, bytes_text(pcx_file(width, height, p)));
        return path;
    }
    TempDir dir;
};

TEST_F(PcxMap, ReadsTheSizeOfAnUncalibratedMapAsNotCalibrated)
{
    std::string path = make_map("area.pcx", 100, 30);
    MapInfo info;
    // The record is filled beforehand so that the fields that reading resets can be told from
    // those it leaves: scales and flags go to zero, the position stays.
    info.calibration = {2700.0f, 7300.0f, -20.0f, -30.0f, 1};
    ASSERT_EQ(map_read_info(path, &info), 1);
    EXPECT_EQ(info.width, 100);
    EXPECT_EQ(info.height, 30);
    EXPECT_EQ(info.calibration.columnsPerMinute, 0.0f);
    EXPECT_EQ(info.calibration.rowsPerMinute, 0.0f);
    EXPECT_EQ(info.calibration.flags, 0);
    // The position stays as the record held it.
    EXPECT_EQ(info.calibration.topLatitude, 2700.0f);
    EXPECT_EQ(info.calibration.leftLongitude, 7300.0f);
}

// One number that is not finite, in any of the four places, voids the whole block. The result is
// the same as for a map with no block: zero scales and flags, and the position that the caller's
// record already held.
TEST_F(PcxMap, ACalibrationBlockHoldingNoNumberReadsAsNotCalibrated)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* legend;
        MapCalibration block;
    } cases[] = {
        {"infinite columns per minute", {2700.0f, 7300.0f, -inf, -30.0f, 1}},
        {"infinite rows per minute", {2700.0f, 7300.0f, -20.0f, inf, 0}},
        {"not-a-number top latitude", {nan, 7300.0f, -20.0f, -30.0f, 0}},
        {"not-a-number left longitude", {2700.0f, nan, -20.0f, -30.0f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::string path = make_map("area.pcx", 100, 30);
        // The block is put straight into the header bytes, because map_write_calibration refuses
        // such numbers.
        write_file(path, bytes_text(pcx_file_with_block(100, 30, map_pattern, c.block)));
        MapInfo info;
        // These values differ from the ones in the block, so a position taken from the file would
        // be noticed.
        info.calibration = {2600.0f, 7200.0f, -5.0f, -5.0f, 0};
        ASSERT_EQ(map_read_info(path, &info), 1);
        EXPECT_EQ(info.width, 100);
        EXPECT_EQ(info.calibration.columnsPerMinute, 0.0f);
        EXPECT_EQ(info.calibration.rowsPerMinute, 0.0f);
        EXPECT_EQ(info.calibration.topLatitude, 2600.0f);
        EXPECT_EQ(info.calibration.leftLongitude, 7200.0f);
        EXPECT_EQ(info.calibration.flags, 0);
    }
}

// Bits and planes must both be one. The last case has one bit per pixel and is still refused for
// its four planes.
TEST_F(PcxMap, APcxOfMoreThanOneBitOrPlaneIsNotAMap)
{
    struct Case {
        const char* legend;
        uint8_t bitsPerPixel, planes;
        int read;
    } cases[] = {
        {"one bit, one plane", 1, 1, 1},
        {"24-bit colour (8 bits, 3 planes)", 8, 3, 0},
        {"256 colours (8 bits, 1 plane)", 8, 1, 0},
        {"16 colours (1 bit, 4 planes)", 1, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::vector<uint8_t> b = pcx_file(64, 10, map_pattern);
        // Byte 3 of a PCX header holds the bits per pixel and byte 65 the number of planes.
        b[3] = c.bitsPerPixel;
        b[65] = c.planes;
        write_file(dir.file("colour.pcx"), bytes_text(b));
        MapInfo info;
        std::string reason;
        EXPECT_EQ(map_read_info(dir.file("colour.pcx"), &info, &reason), c.read);
        // The reason stays empty when the map is read.
        EXPECT_EQ(reason, c.read ? "" : "not a one-bit PCX map");
    }
}

// Both sizes are above 32767 and would come out negative from a signed 16-bit field. The file is a
// header without rows, which is enough for map_read_info.
TEST_F(PcxMap, SizesAreUnsignedSixteenBit)
{
    std::vector<uint8_t> h = pcx_header(40000, 50000);
    write_file(dir.file("big.pcx"), bytes_text(h));
    MapInfo info;
    ASSERT_EQ(map_read_info(dir.file("big.pcx"), &info), 1);
    EXPECT_EQ(info.width, 40000);
    EXPECT_EQ(info.height, 50000);
}

TEST_F(PcxMap, AFileThatIsMissingOrShorterThanTheHeaderIsNotAMap)
{
    // One byte less than the 128 that a PCX header takes.
    write_file(dir.file("short.pcx"), std::string(127, '\0'));
    MapInfo info;
    EXPECT_EQ(map_read_info(dir.file("short.pcx"), &info), 0);
    EXPECT_EQ(map_read_info(dir.file("missing.pcx"), &info), 0);
    EXPECT_EQ(map_write_calibration(dir.file("short.pcx"), MapCalibration{}), 0);
    // The refused calibration must not have lengthened or changed the file.
    EXPECT_EQ(read_file(dir.file("short.pcx")), std::string(127, '\0'));
    EXPECT_EQ(map_paint(dir.file("short.pcx"), 0, 0, window(0, 0, 640, 200), 0), 0);
}

// The block takes bytes 100 to 121: five letters, four floats of four bytes and one byte of flags,
// 22 in all. A second save has to overwrite it in place, so the file keeps its size and everything
// outside that range.
TEST_F(PcxMap, WritingTheCalibrationTwiceKeepsOneBlockWithTheLatestValues)
{
    std::string path = make_map("area.pcx", 100, 30);
    std::vector<uint8_t> before = file_bytes(path);

    ASSERT_EQ(map_write_calibration(path, AREA_CALIBRATION), 1);
    ASSERT_EQ(map_write_calibration(path, {2000.5f, -1500.25f, -4.0f, -6.0f, 1}), 1);

    std::vector<uint8_t> after = file_bytes(path);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        if (i < 100 || i > 121) {
            EXPECT_EQ(after[i], before[i]) << "byte " << i;
        }
    EXPECT_EQ(std::string(after.begin() + 100, after.begin() + 105), "ROVAN");
    // Searches behind the first tag, so that a second block added anywhere later in the file would
    // be found.
    EXPECT_EQ(std::string(after.begin() + 105, after.end()).find("ROVAN"), std::string::npos);
    float top;
    uint32_t bits = u32_at(after, 105);
    // Copies the bits rather than converting the number. The values used here are exact in binary,
    // which is why they can be compared for equality.
    memcpy(&top, &bits, 4);
    EXPECT_EQ(top, 2000.5f);   // little-endian IEEE float at 105

    MapInfo info;
    ASSERT_EQ(map_read_info(path, &info), 1);
    EXPECT_EQ(info.calibration.topLatitude, 2000.5f);
    EXPECT_EQ(info.calibration.leftLongitude, -1500.25f);
    EXPECT_EQ(info.calibration.columnsPerMinute, -4.0f);
    EXPECT_EQ(info.calibration.rowsPerMinute, -6.0f);
    EXPECT_EQ(info.calibration.flags, 1);
}

TEST_F(PcxMap, ACalibrationThatCannotBeWrittenSaysWhy)
{
    // A folder with a map's name exists but cannot be written as a file. The wording of that
    // reason is left open; only its presence is asked for.
    std::filesystem::create_directory(dir.file("folder.pcx"));
    std::string why;
    EXPECT_EQ(map_write_calibration(dir.file("folder.pcx"), MapCalibration{}, &why), 0);
    EXPECT_FALSE(why.empty());
    // Emptied so that the check below cannot be met by what the first failure left.
    why.clear();
    EXPECT_EQ(map_write_calibration(dir.file("missing.pcx"), MapCalibration{}, &why), 0);
    EXPECT_NE(why.find("No such file"), std::string::npos) << why;
}

// Only dots after the last slash count, so the one in maps.v2 stays. Within the last component
// everything from the first dot goes: area.tar.pcx gives area.ind, not area.tar.ind.
TEST_F(PcxMap, IndexPathReplacesTheExtensionOfTheLastComponent)
{
    struct Case {
        const char* map;
        const char* index;
    } cases[] = {
        {"./maps/area.pcx", "./maps/area.ind"},
        {"maps.v2/area.pcx", "maps.v2/area.ind"},
        {"maps.v2/area", "maps.v2/area.ind"},
        {"/data/area.tar.pcx", "/data/area.ind"},
        {"area", "area.ind"},
    };
    for (const Case& c : cases) EXPECT_EQ(map_index_path(c.map), c.index) << c.map;
}

// The cases cross each edge of an 800 x 300 map. From column 720 only 80 columns are left and the
// other 560 of the window turn white; from row 250 there are 50 rows left and 117 to clear. The
// last case starts at column 792 of row 299 and shows just 8 pixels of map.
TEST_F(PcxMap, PaintsWindowsFromAnyRowAndClearsWhatTheMapDoesNotReach)
{
    const int W = 800, H = 300;
    std::string path = make_map("area.pcx", W, H);
    struct Case {
        const char* legend;
        int x0, y0;
        MapWindow win;
        int invert;
    } cases[] = {
        {"top-left, full screen", 0, 0, window(0, 0, 640, 200), 0},
        {"middle row", 160, 150, window(0, 11, 640, 167), 0},
        {"x0 13 paints from column 8", 13, 40, window(0, 11, 640, 167), 0},
        {"inverted", 64, 7, window(0, 11, 640, 167), 1},
        {"right edge: strip cleared", 720, 20, window(0, 11, 640, 167), 0},
        {"bottom: rows below cleared", 8, 250, window(0, 11, 640, 167), 0},
        {"window off the origin", 24, 100, window(16, 30, 300, 60), 0},
        {"last row and column", 799, 299, window(0, 11, 640, 167), 1},
    };
    for (const Case& c : cases) {
        // Blackened again for each case, or white left by the paint before could pass for an area
        // that this one cleared.
        blacken_screen();
        EXPECT_EQ(map_paint(path, c.x0, c.y0, c.win, c.invert), 1) << c.legend;
        EXPECT_TRUE(screen() == expected_screen(map_pattern, W, H, c.x0, c.y0, c.win, c.invert)) << c.legend;
    }
}

// 100 pixels end in the middle of a byte, so the clearing has to begin at column 100 itself and
// not at the next whole byte, 104.
TEST_F(PcxMap, ANarrowMapPaintsItsWidthAndClearsTheStripBesideIt)
{
    std::string path = make_map("narrow.pcx", 100, 300);
    blacken_screen();
    MapWindow win = window(0, 11, 640, 167);
    ASSERT_EQ(map_paint(path, 0, 0, win, 0), 1);
    EXPECT_TRUE(screen() == expected_screen(map_pattern, 100, 300, 0, 0, win, 0));
    // Looks at the strip directly, so that this part does not depend on expected_screen being
    // right.
    for (int y = 11; y < 178; ++y)
        for (int x = 100; x < 640; ++x) ASSERT_EQ(gfx_pixel(x, y), 0) << x << "," << y;
}

// A start outside the map is refused before anything is drawn, the clearing of the window
// included. The width of 96 is a whole 12 bytes, so column 96 is the first one beyond the map, and
// 101 rounds down to it.
TEST_F(PcxMap, AStartOffTheMapPaintsNothing)
{
    std::string path = make_map("area.pcx", 96, 300);
    struct Case {
        const char* legend;
        int x0, y0;
    } cases[] = {
        {"x0 equal to the width", 96, 0}, {"x0 past the width", 101, 0}, {"negative x0", -3, 0},
        {"negative y0", 0, -1},            {"y0 equal to the height", 0, 300},
        {"far off the map", 0x7FFFFFF0, 0x7FFFFFF0},
    };
    for (const Case& c : cases) {
        blacken_screen();
        EXPECT_EQ(map_paint(path, c.x0, c.y0, window(0, 11, 640, 167), 0), 0) << c.legend;
        EXPECT_TRUE(screen() == std::vector<uint8_t>(SCREEN_WIDTH * SCREEN_HEIGHT, 1)) << c.legend;
    }
    EXPECT_EQ(map_paint(dir.file("missing.pcx"), 0, 0, window(0, 11, 640, 167), 0), 0);
}

// A paint changes drawing state that its caller shares. The setters return the value they replace,
// which is how the test reads what the paint left behind: the cursor state and the rule as they
// were, and white as the colour.
TEST_F(PcxMap, PaintingGivesBackTheCursorStateAndTheRule)
{
    std::string path = make_map("area.pcx", 100, 30);
    gfx_cursor_service(CURSOR_INIT);
    cursor_state_set(CURSOR_SHOW);
    gfx_rule_set(RULE_XOR);
    ASSERT_EQ(map_paint(path, 0, 0, window(0, 11, 640, 167), 1), 1);
    EXPECT_EQ(cursor_state_set(CURSOR_SHOW), CURSOR_SHOW);
    // This also puts the replace rule back.
    EXPECT_EQ(gfx_rule_set(RULE_REPLACE), RULE_XOR);
    EXPECT_EQ(gfx_get_color(), COLOR_WHITE);
}

TEST_F(PcxMap, AMapThatEndsInsideTheWindowKeepsTheRowsPaintedAndFails)
{
    // 40 whole rows of 8 bytes, each a literal: cut the file after row 39.
    std::vector<uint8_t> whole = pcx_header(64, 100);
    for (int y = 0; y < 100; ++y) {
        std::vector<uint8_t> row(8);
        for (int x = 0; x < 64; ++x)
            if (map_pattern(x, y)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        pcx_encode_row(row.data(), row.size(), &whole);
        // The header promises 100 rows but only rows 0 to 39 are appended.
        if (y == 39) break;
    }
    whole.push_back(0xC5);   // a run whose value byte is missing
    write_file(dir.file("cut.pcx"), bytes_text(whole));
    blacken_screen();
    MapWindow win = window(0, 11, 640, 167);
    // From row 10 there are 30 rows to paint before the data ends; they fill screen rows 11 to 40.
    EXPECT_EQ(map_paint(dir.file("cut.pcx"), 0, 10, win, 0), 0);
    std::vector<uint8_t> s = screen();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(s[(11 + y) * SCREEN_WIDTH + x], map_pattern(x, 10 + y));
    // Neither the strip beside the map nor the rows below were cleared.
    EXPECT_EQ(gfx_pixel(100, 20), 1);
    EXPECT_EQ(gfx_pixel(10, 11 + 30), 1);
    // The rule must be the plain one after a paint that failed, too.
    EXPECT_EQ(gfx_rule_set(RULE_REPLACE), RULE_REPLACE);
}

TEST_F(PcxMap, AMapKeptOpenFromPaintToPaintIsReadAgainOnceItChanges)
{
    // The Map view keeps its map open: each paint must still show the file
    // the path names now, as a paint that opens it would.
    const int W = 800, H = 300;
    const MapWindow win = window(0, 11, 640, 167);
    // Encoded in fewer bytes than map_pattern, so that bytes after its last
    // row can bring it to the other's size.
    auto other = [](int x, int y) { return (x / 40 + y / 7) % 3 == 0; };
    const std::string path = dir.file("area.pcx");
    struct Case {
        const char* legend;
        std::function<void()> change;
        // The pattern is empty for a change that must make the paint fail; the checks at the end
        // of the loop branch on that.
        int painted;          // map_paint's answer after the change
        PixelPattern shown;   // what the window then holds, the map being this tall
        int height;
        bool rowsStay;        // failed: the rows above the damage are painted
    } cases[] = {
        {"replaced by another file of the same size and date",
         [&] {
             // Taken before anything is written, to be given to the replacement later.
             const auto date = std::filesystem::last_write_time(path);
             std::vector<uint8_t> replacement = pcx_file(W, H, other);
             // Pads with zero bytes up to the old size. This works only while the new map is the
             // shorter one; a longer one would lose its last rows here.
             replacement.resize(std::filesystem::file_size(path));
             write_file(path + ".new", bytes_text(replacement));
             std::filesystem::last_write_time(path + ".new", date);
             // Renaming puts a different file under the path, with size and date equal to the old
             // one's. A paint that compared only those two would go on showing the map it holds
             // open.
             std::filesystem::rename(path + ".new", path);
         },
         1, other, H, false},
        {"rewritten in place, taller", [&] { write_file(path, bytes_text(pcx_file(W, H + 100, other))); }, 1, other,
         H + 100, false},
        {"removed", [&] { std::filesystem::remove(path); }, 0, nullptr, 0, false},
        {"cut inside the window",
         [&] {
             std::vector<uint8_t> cut = file_bytes(path);
             // Cutting the file in half leaves some of the window's rows, 100 to 266 of 300, and
             // takes away others.
             cut.resize(cut.size() / 2);
             write_file(path, bytes_text(cut));
         },
         0, nullptr, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        write_file(path, bytes_text(pcx_file(W, H, map_pattern)));
        // A new one for each case, filled by the first paint and handed to the second, which is
        // where the change has to be noticed.
        MapFileKept opened;
        blacken_screen();
        ASSERT_EQ(map_paint(path, 8, 100, win, 0, nullptr, nullptr, &opened), 1);
        const std::vector<uint8_t> before = screen();
        // Confirms that the kept map was painted properly, since the failing cases are measured
        // against this picture.
        ASSERT_TRUE(before == expected_screen(map_pattern, W, H, 8, 100, win, 0));
        c.change();
        blacken_screen();
        EXPECT_EQ(map_paint(path, 8, 100, win, 0, nullptr, nullptr, &opened), c.painted);
        const std::vector<uint8_t> s = screen();
        if (c.shown) {
            EXPECT_TRUE(s == expected_screen(c.shown, W, c.height, 8, 100, win, 0));
            continue;
        }
        // A failed paint keeps the rows above the damage and draws nothing below.
        auto line = [](const std::vector<uint8_t>& v, int y) { return v.begin() + (11 + y) * SCREEN_WIDTH; };
        // Counts the rows from the window's top that equal the first picture. The limit is tested
        // first, so the comparison stays inside the window's 167 rows.
        int whole = 0;
        while (whole < 167 && std::equal(line(s, whole), line(s, whole + 1), line(before, whole))) ++whole;
        // The cut file must have given at least one row, the removed one none.
        EXPECT_EQ(whole > 0, c.rowsStay);
        // Below the last good row the window must still be black: neither painted nor cleared.
        for (int y = whole; y < 167; ++y)
            ASSERT_TRUE(std::all_of(line(s, y), line(s, y + 1), [](uint8_t p) { return p == 1; })) << "row " << y;
    }
}

// Works on a map of 600 rows with 80 bytes each, tall enough to start painting far down. No index
// exists until a test builds one, so the same paint can be tried both ways.
class PcxMapIndex : public PcxMap {
protected:
    static constexpr int W = 640, H = 600;
    void SetUp() override
    {
        PcxMap::SetUp();
        path = make_map("big.map.pcx", W, H);
        indexPath = dir.file("big.ind");
    }
    // Blackens, paints the full width from the given row and returns the screen. A memo passed in
    // keeps index offsets from one call to the next; without one nothing is carried over.
    std::vector<uint8_t> paint_at(int y0, MapIndexMemo* memo = nullptr)
    {
        blacken_screen();
        EXPECT_EQ(map_paint(path, 0, y0, window(0, 11, 640, 167), 0, nullptr, memo), 1);
        return screen();
    }
    std::vector<uint8_t> map_at(int y0, const PixelPattern& p = map_pattern) const
    {
        return expected_screen(p, W, H, 0, y0, window(0, 11, 640, 167), 0);
    }
    // Dates the index relative to the map, where a negative number makes it older. Files written
    // moments apart may not differ reliably in date, so tests that depend on the order set it
    // here.
    void age_index(int seconds)
    {
        auto t = std::filesystem::last_write_time(path);
        std::filesystem::last_write_time(indexPath, t + std::chrono::seconds(seconds));
    }
    std::string path, indexPath;
};

TEST_F(PcxMapIndex, HoldsTheOffsetOfEveryRow)
{
    map_index_build(path);
    std::vector<uint8_t> index = file_bytes(indexPath);
    ASSERT_EQ(index.size(), 4u * H);
    // The first row starts right behind the 128-byte header.
    EXPECT_EQ(u32_at(index, 0), 128u);
    // Every entry starts a row: decoding 80 bytes from it ends where the next begins.
    std::vector<uint8_t> map = file_bytes(path);
    // Stops one row early, because the last entry has no following entry to be compared with.
    for (int r = 0; r + 1 < H; ++r) {
        size_t at = u32_at(index, 4 * r);
        int decoded = 0;
        while (decoded < 80) {
            uint8_t c = map[at++];
            // A byte with both top bits set is a run: its low six bits are the count and the next
            // byte is the value. So C5 FF yields five bytes from two, and any other byte stands
            // for itself.
            decoded += (c & 0xC0) == 0xC0 ? (++at, c & 0x3F) : 1;
        }
        ASSERT_EQ(at, u32_at(index, 4 * (r + 1))) << "row " << r;
    }
}

// The index may change how the paint finds row 500 but not what is shown. The first paint has no
// index, the second uses the new one, and the third runs after its removal.
TEST_F(PcxMapIndex, PaintingLowOnTheMapGivesTheSamePictureWithAndWithoutIt)
{
    std::vector<uint8_t> without = paint_at(500);
    EXPECT_TRUE(without == expected_screen(map_pattern, W, H, 0, 500, window(0, 11, 640, 167), 0));
    map_index_build(path);
    EXPECT_TRUE(paint_at(500) == without);
    std::filesystem::remove(indexPath);
    EXPECT_TRUE(paint_at(500) == without);
}

TEST_F(PcxMapIndex, AStaleOrForeignIndexIsIgnored)
{
    // A well-formed index whose entry for row 500 points at row 499: when
    // it is used, row 499 shows at the window's top.
    auto forged = [&] {
        map_index_build(path);
        std::vector<uint8_t> index = file_bytes(indexPath);
        // Copies one four-byte entry over the next. Offsets that are equal do not count as going
        // backwards, so this index still passes as usable.
        for (int i = 0; i < 4; ++i) index[4 * 500 + i] = index[4 * 499 + i];
        return index;
    };
    auto put_entry = [](std::vector<uint8_t>* b, int row, uint32_t offset) {
        for (int i = 0; i < 4; ++i) (*b)[4 * row + i] = static_cast<uint8_t>(offset >> (8 * i));
    };
    // The first offset that is no longer inside the map.
    const uint32_t mapSize = static_cast<uint32_t>(file_bytes(path).size());
    std::vector<uint8_t> right = expected_screen(map_pattern, W, H, 0, 500, window(0, 11, 640, 167), 0);
    std::vector<uint8_t> index = forged();
    write_file(indexPath, bytes_text(index));
    age_index(+5);
    // The control for the cases below: if the forged index were not used even when valid, a
    // correct picture would prove nothing about why the others are refused.
    EXPECT_FALSE(paint_at(500) == right) << "the forged index should be used";

    struct Case {
        const char* legend;
        int sizeChange;
        bool firstEntryWrong;
        int age;
        int badRow;   // -1: none; else this row's entry becomes badOffset
        uint32_t badOffset;
    } cases[] = {
        {"one entry short", -4, false, +5, -1, 0},
        {"one entry too many", +4, false, +5, -1, 0},
        {"first entry not 128", 0, true, +5, -1, 0},
        {"older than the map", 0, false, -5, -1, 0},
        {"an entry past the end of the map", 0, false, +5, 550, mapSize + 10},
        {"the last entry at the end of the map", 0, false, +5, H - 1, mapSize},
        {"an entry going backwards", 0, false, +5, 300, 200},
    };
    for (const Case& c : cases) {
        // Each case starts from the forged index, so if its defect went unnoticed, row 499 would
        // show at the top.
        std::vector<uint8_t> b = forged();
        // A negative change is converted to unsigned and wraps round to the right sum, so -4
        // removes one entry.
        b.resize(b.size() + c.sizeChange);
        if (c.firstEntryWrong) b[0] = 129;
        if (c.badRow >= 0) put_entry(&b, c.badRow, c.badOffset);
        write_file(indexPath, bytes_text(b));
        age_index(c.age);
        EXPECT_TRUE(paint_at(500) == right) << c.legend;
    }
}

// A memo saves reading the index for each paint, and the size and date decide whether the kept
// offsets still hold. The steps share one memo and build on each other, so their order matters.
TEST_F(PcxMapIndex, AnIndexRewrittenBetweenPaintsIsReadAgain)
{
    map_index_build(path);
    const std::vector<uint8_t> good = file_bytes(indexPath);
    // Row 300's entry pointing at row 299: a paint at row 300 that uses it
    // shows the map from row 299.
    std::vector<uint8_t> forged = good;
    for (int i = 0; i < 4; ++i) forged[4 * 300 + i] = forged[4 * 299 + i];
    std::vector<uint8_t> unusable = good;
    // Makes the first entry 129, which marks the index as unusable as a whole.
    unusable[0] = 129;
    age_index(+5);
    MapIndexMemo memo;
    ASSERT_TRUE(paint_at(300, &memo) == map_at(300));

    struct Step {
        const char* legend;
        // Refers to the vectors above without copying them, so they have to live as long as the
        // steps.
        const std::vector<uint8_t>& index;
        int age;   // seconds after the map
        int shownFrom;
    } steps[] = {
        // Nothing tells the paint that the index changed: the offsets it kept stay in use.
        {"other offsets at the same size and date", forged, +5, 300},
        {"other offsets at the same size, written later", forged, +10, 299},
        {"made unusable", unusable, +15, 300},
        {"usable again after being refused", forged, +20, 299},
        {"the right offsets again", good, +25, 300},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.legend);
        write_file(indexPath, bytes_text(step.index));
        // Has to follow the write, which sets a date of its own.
        age_index(step.age);
        EXPECT_TRUE(paint_at(300, &memo) == map_at(step.shownFrom));
    }
    std::filesystem::remove(indexPath);
    EXPECT_TRUE(paint_at(300, &memo) == map_at(300)) << "removed";
}

TEST_F(PcxMapIndex, AMapReplacedBetweenPaintsIsNotPaintedFromTheOldOffsets)
{
    // Blank rows at the top move every row below them; bytes after the
    // last row bring the file back to the map's size. And a blank map, far
    // shorter.
    auto moved = [](int x, int y) { return y < 10 ? 0 : map_pattern(x, y); };
    // A blank row packs into a few bytes, so many of the old offsets point past the end of this
    // map.
    auto blank = [](int, int) { return 0; };
    struct Case {
        const char* legend;
        PixelPattern pattern;
        int mapAge;   // seconds after the index
    } cases[] = {
        {"the same size, newer than the index", moved, +5},
        {"shorter, older than the index", blank, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        write_file(path, bytes_text(pcx_file(W, H, map_pattern)));
        map_index_build(path);
        // Makes the index newer than the map, so that the first paint uses it and fills the memo.
        age_index(+5);
        MapIndexMemo memo;
        ASSERT_TRUE(paint_at(500, &memo) == map_at(500));
        const auto indexDate = std::filesystem::last_write_time(indexPath);
        std::vector<uint8_t> replacement = pcx_file(W, H, c.pattern);
        // Only the newer map is brought to the old size, where the date alone has to give the
        // change away. The other stays short and is older than the index, so there the date raises
        // no doubt and its size has to.
        if (c.mapAge > 0) replacement.resize(file_bytes(path).size());
        write_file(path, bytes_text(replacement));
        // Set after the write and counted from the index's date: +5 makes the index stale, -5
        // leaves it looking current.
        std::filesystem::last_write_time(path, indexDate + std::chrono::seconds(c.mapAge));
        EXPECT_TRUE(paint_at(500, &memo) == map_at(500, c.pattern));
    }
}

// Saving a calibration writes to the map file, which would make it newer than its index, although
// no row has moved. The forged entry shows whether the index is still in use afterwards.
TEST_F(PcxMapIndex, SavingTheCalibrationKeepsACurrentIndexInUse)
{
    std::vector<uint8_t> right = expected_screen(map_pattern, W, H, 0, 500, window(0, 11, 640, 167), 0);
    map_index_build(path);
    std::vector<uint8_t> index = file_bytes(indexPath);
    for (int i = 0; i < 4; ++i) index[4 * 500 + i] = index[4 * 499 + i];   // row 500 points at row 499: shows when used
    write_file(indexPath, bytes_text(index));
    // Map and index made a while ago, the index after the map.
    auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(path, past);
    // An hour back, so that a map date renewed by the save would be clearly later than the
    // index's.
    std::filesystem::last_write_time(indexPath, past + std::chrono::seconds(5));
    ASSERT_EQ(map_write_calibration(path, {2700.0f, 7300.0f, -20.0f, -30.0f, 0}), 1);
    EXPECT_FALSE(paint_at(500) == right) << "the index should still be used";

    // An index that was stale before stays stale.
    std::filesystem::last_write_time(indexPath, past - std::chrono::hours(1));
    ASSERT_EQ(map_write_calibration(path, {2700.0f, 7300.0f, -20.0f, -30.0f, 0}), 1);
    EXPECT_TRUE(paint_at(500) == right);
}

// With the last 1000 bytes gone, the build still writes entries for rows it could reach. The index
// then has fewer than 600, and its size alone keeps it from being used, as an index one entry
// short is refused.
TEST_F(PcxMapIndex, AMapThatEndsEarlyLeavesAShortIndex)
{
    std::vector<uint8_t> bytes = file_bytes(path);
    bytes.resize(bytes.size() - 1000);
    write_file(path, bytes_text(bytes));
    map_index_build(path);
    size_t entries = file_bytes(indexPath).size() / 4;
    EXPECT_GT(entries, 0u);
    EXPECT_LT(entries, static_cast<size_t>(H));
}

// What the user is told when F8 Index fails: the file and the reason.
TEST_F(PcxMapIndex, BuildingSaysWhyItFailed)
{
    std::vector<uint8_t> upside = pcx_file(64, 20, map_pattern);
    // First row 12 and last row 3 make a height of 3 - 12 + 1 = -8.
    upside[6] = 12, upside[10] = 3;
    write_file(dir.file("upside.pcx"), bytes_text(upside));
    std::vector<uint8_t> cut = pcx_file(64, 20, map_pattern);
    cut.resize(cut.size() - 20);
    write_file(dir.file("cut.pcx"), bytes_text(cut));
    write_file(dir.file("walled.pcx"), bytes_text(pcx_file(64, 20, map_pattern)));
    // A folder stands where the index file would go, so the map can be read but its index cannot
    // be written.
    std::filesystem::create_directory(dir.file("walled.ind"));
    // The message names the file that caused the failure: the map in the first three cases, the
    // index in the last.
    const struct {
        const char* map;
        std::string reason;
    } cases[] = {
        {"missing.pcx", dir.file("missing.pcx") + ": No such file or directory"},
        {"upside.pcx", dir.file("upside.pcx") + ": the map has no rows"},
        {"cut.pcx", dir.file("cut.pcx") + ": the map ends inside row 18 of 20"},
        {"walled.pcx", dir.file("walled.ind") + ": Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        std::string error;
        // The offsets are not wanted here, and a null pointer says so.
        EXPECT_EQ(map_index_build(dir.file(c.map), nullptr, &error), 0);
        EXPECT_EQ(error, c.reason);
    }
}

TEST_F(PcxMap, AHeaderWhoseFirstRowIsBelowItsLastGetsNoIndex)
{
    // YMIN 12, YMAX 3: a height below zero, which must not become a huge one.
    std::vector<uint8_t> b = pcx_file(64, 20, map_pattern);
    b[6] = 12, b[7] = 0, b[10] = 3, b[11] = 0;
    std::string path = dir.file("upside.pcx");
    write_file(path, bytes_text(b));
    // Holds a value beforehand to show that a failed build leaves the caller's offsets alone.
    MapRowOffsets rows{128};
    EXPECT_EQ(map_index_build(path, &rows), 0);
    EXPECT_EQ(rows, MapRowOffsets{128});
    // The build must fail before it creates the index file, or an empty one would be left beside
    // the map.
    EXPECT_FALSE(std::filesystem::exists(dir.file("upside.ind")));
    EXPECT_FALSE(map_index_usable(path));
}

TEST_F(PcxMap, RowsNarrowerThanTheHeaderWidthPaintWhiteBeyondTheirEnd)
{
    // 64 pixels wide with four bytes a row: each row one run of four black bytes.
    std::vector<uint8_t> b = pcx_header(64, 3);
    // Bytes 66 and 67 give the length of a row. Four bytes hold 32 pixels, half of the 64 that the
    // header claims.
    b[66] = 4, b[67] = 0;
    for (int r = 0; r < 3; ++r)
        for (uint8_t c : {0xC4, 0xFF}) b.push_back(c);
    std::string path = dir.file("narrow.pcx");
    write_file(path, bytes_text(b));
    MapWindow win = window(0, 11, 640, 167);
    blacken_screen();
    ASSERT_EQ(map_paint(path, 0, 0, win, 0), 1);
    // Columns 32 to 63 belong to the map by its width but have no data, and they must come out
    // white like the area beyond it.
    EXPECT_TRUE(screen() == expected_screen([](int x, int) { return x < 32; }, 64, 3, 0, 0, win, 0));
}

// Runs of no length (0xC0 and a byte) between the others change nothing,
// wherever they stand: before the window's first byte, inside it, at its
// edge; painted with and without the index, from a window that starts
// inside the rows.
TEST_F(PcxMap, RunsOfNoLengthPaintNothing)
{
    // 64 x 2, eight bytes a row: 0x81, a run of three 0x3C, 0xF0, a run of
    // three 0x00, each with runs of no length around them.
    std::vector<uint8_t> b = pcx_header(64, 2);
    // Each row takes 18 encoded bytes for its 8. The last run of no length comes when the row is
    // already full; counted to this row or to the next, it adds no pixel.
    for (int r = 0; r < 2; ++r)
        for (uint8_t c : {0xC0, 0xFF, 0xC1, 0x81, 0xC0, 0x55, 0xC3, 0x3C, 0xC0, 0xAA, 0xC1, 0xF0, 0xC0, 0x11, 0xC3,
                          0x00, 0xC0, 0xEE})
            b.push_back(c);
    std::string path = dir.file("empty-runs.pcx");
    write_file(path, bytes_text(b));
    // Static, so that the lambda below can read it without a capture.
    static const uint8_t row[8] = {0x81, 0x3C, 0x3C, 0x3C, 0xF0, 0x00, 0x00, 0x00};
    // Takes the leftmost pixel from the highest bit: column 0 of 0x81 is 0x81 >> 7, which is 1.
    auto shown = [](int x, int) { return (row[x / 8] >> (7 - x % 8)) & 1; };
    MapWindow win = window(0, 11, 640, 167);
    // The index is built in the second round only and stays in the folder, so the round without it
    // has to come first.
    for (bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "with the index" : "without it");
        if (indexed) {
            ASSERT_EQ(map_index_build(path), 1);
        }
        // Column 8 starts at the run of three 0x3C, 16 falls inside that run so part of it must be
        // skipped, and 32 is the single 0xF0 after it.
        for (int x0 : {0, 8, 16, 32}) {
            SCOPED_TRACE(x0);
            blacken_screen();
            ASSERT_EQ(map_paint(path, x0, 0, win, 0), 1);
            EXPECT_TRUE(screen() == expected_screen(shown, 64, 2, x0, 0, win, 0));
        }
    }
}

TEST_F(PcxMap, ARunCrossingTheRowEndEndsTheRowAlikeWithAndWithoutTheIndex)
{
    // 16 x 3, two bytes a row. Row 0 is a run of three 0xFF bytes: its
    // surplus is dropped and row 1 starts with the next encoded byte.
    std::vector<uint8_t> b = pcx_header(16, 3);
    // Row 0 is C3 FF at offset 128, row 1 the two plain bytes 0F 3C at 130, and row 2 is C4 81 at
    // 132, a run of four of which two are dropped.
    for (uint8_t c : {0xC3, 0xFF, 0x0F, 0x3C, 0xC4, 0x81}) b.push_back(c);
    std::string path = dir.file("cross.pcx");
    write_file(path, bytes_text(b));
    static const uint8_t rows[3][2] = {{0xFF, 0xFF}, {0x0F, 0x3C}, {0x81, 0x81}};
    auto shown = [](int x, int y) { return (rows[y][x / 8] >> (7 - x % 8)) & 1; };

    MapWindow win = window(0, 11, 640, 167);
    blacken_screen();
    // Starting at row 1 without an index means decoding row 0 first. If its surplus 0xFF were
    // carried over, row 1 would begin with it and everything after would shift by a byte.
    ASSERT_EQ(map_paint(path, 0, 1, win, 0), 1);
    std::vector<uint8_t> without = screen();
    EXPECT_TRUE(without == expected_screen(shown, 16, 3, 0, 1, win, 0));

    map_index_build(path);
    std::vector<uint8_t> index = file_bytes(dir.file("cross.ind"));
    ASSERT_EQ(index.size(), 12u);
    // The build has to drop the surplus in the same way as the paint, or the picture would change
    // once an index exists.
    EXPECT_EQ(u32_at(index, 4), 130u);
    EXPECT_EQ(u32_at(index, 8), 132u);
    blacken_screen();
    ASSERT_EQ(map_paint(path, 0, 1, win, 0), 1);
    EXPECT_TRUE(screen() == without);
}

}  // namespace
