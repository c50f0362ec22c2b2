// The map file without the screen: the writer's maps read back as written,
// with the index that the program would build itself, and two calibration
// points give a calibration or a reason without drawing anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "map/map_index.h"
#include "map/map_projection.h"
#include "map/pcx_file.h"
#include "map/pcx_fixture.h"
#include "platform/screen/screen.h"
#include "support/program_run.h"

namespace {

// The width of 203 is no multiple of 8, so each row ends three bits into its byte 25 and a mistake
// in the padding would show. The writer takes the rows top to bottom, and the map it leaves is
// then checked three ways: by its header, by its encoded bytes and by its index.
TEST(PcxFile, AWrittenMapReadsBackWithItsCalibrationAndTheIndexRovanBuilds)
{
    TempDir dir;
    std::string path = dir.file("made.pcx");
    const int W = 203, H = 77;
    const MapCalibration c{2731.5f, 7365.25f, -20.0f, -30.0f, MAP_FLAG_INVERT};
    PcxWriter w;
    std::string error;
    ASSERT_EQ(pcx_writer_open(&w, path, W, H, &c, &error), 1) << error;
    std::vector<uint8_t> row(pcx_row_bytes_for(W));
    for (int y = 0; y < H; ++y) {
        // One buffer serves all rows and the loop below only sets bits, so the black pixels of the
        // row before must be cleared first.
        std::fill(row.begin(), row.end(), uint8_t{0});
        for (int x = 0; x < W; ++x)
            if (map_pattern(x, y)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        // The highest bit of a byte is its leftmost pixel. Only the answer of pcx_writer_close is
        // checked for the rows handed over here.
        pcx_writer_row(&w, row.data());
    }
    ASSERT_EQ(pcx_writer_close(&w, &error), 1) << error;

    MapInfo info;
    ASSERT_EQ(map_read_info(path, &info), 1);
    EXPECT_EQ(info.width, W);
    EXPECT_EQ(info.height, H);
    EXPECT_EQ(info.calibration.topLatitude, c.topLatitude);
    EXPECT_EQ(info.calibration.leftLongitude, c.leftLongitude);
    EXPECT_EQ(info.calibration.columnsPerMinute, c.columnsPerMinute);
    EXPECT_EQ(info.calibration.rowsPerMinute, c.rowsPerMinute);
    EXPECT_EQ(info.calibration.flags, MAP_FLAG_INVERT);
    // The same bytes as the test's own map of the pattern, header aside.
    std::string written = read_file(path), fixture = bytes_text(pcx_file(W, H, map_pattern));
    // The headers differ by design: the fixture's carries marker bytes and no calibration. The
    // comparison therefore starts at the first encoded row.
    EXPECT_EQ(written.substr(PCX_HEADER_SIZE), fixture.substr(PCX_HEADER_SIZE));

    // Read before map_index_build runs, because that call writes the same path and would replace
    // the index that the writer left.
    std::string index = read_file(map_index_path(path));
    // Four bytes for each row: 77 rows make 308 bytes.
    ASSERT_EQ(index.size(), 4u * H);
    MapRowOffsets built;
    ASSERT_EQ(map_index_build(path, &built), 1);
    EXPECT_EQ(read_file(map_index_path(path)), index);
    EXPECT_TRUE(map_index_usable(path));
}

// A side is refused when the file is opened, before any row is taken. The header keeps sizes in
// 16-bit fields, so 70000 rows cannot be stored.
TEST(PcxFile, TheWriterRefusesWhatThePcxFormatCannotHoldAndNamesTheFile)
{
    TempDir dir;
    struct Case {
        const char* legend;
        std::string path;
        int width, height;
        const char* reason;
    } cases[] = {
        {"too wide", dir.file("wide.pcx"), PCX_MAX_SIDE + 1, 10, "larger than a PCX map holds"},
        {"too tall", dir.file("tall.pcx"), 10, 70000, "larger than a PCX map holds"},
        {"a folder that is not there", dir.file("none/map.pcx"), 10, 10, "none/map.pcx: No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        PcxWriter w;
        std::string error;
        // No calibration is passed: a null pointer is accepted for a map that has none. The reason
        // is searched for inside the message, since the temporary folder's path comes before it.
        EXPECT_EQ(pcx_writer_open(&w, c.path, c.width, c.height, nullptr, &error), 0);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// Closing is where the writer compares the rows it got with the height it was opened for. With one
// row of four it answers 0, and neither the map nor its index stays on disk.
TEST(PcxFile, AMapClosedBeforeItsLastRowIsNotLeftBehind)
{
    TempDir dir;
    const std::string path = dir.file("short.pcx");
    PcxWriter w;
    std::string error;
    ASSERT_EQ(pcx_writer_open(&w, path, 16, 4, nullptr, &error), 1) << error;
    const std::vector<uint8_t> row(pcx_row_bytes_for(16), 0);
    pcx_writer_row(&w, row.data());
    EXPECT_EQ(pcx_writer_close(&w, &error), 0);
    EXPECT_NE(error.find("1 of 4 rows written"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(map_index_path(path)));
}

// The good points stand among the refused ones to show that the same first point does give a
// calibration: 400 columns over -20 minutes of longitude and 300 rows over -10 minutes of
// latitude.
TEST(PcxFile, PointsThatGiveNoCalibrationGiveAReasonAndDrawNothing)
{
    const CalibrationPoint p1{2730.0f, 7360.0f, 100, 50, 1};
    struct Case {
        const char* legend;
        CalibrationPoint second;
        PointsRefusal refusal;
    } cases[] = {
        {"good points", {2720.0f, 7340.0f, 500, 350, 1}, PointsRefusal::None},
        {"same column", {2720.0f, 7340.0f, 100, 350, 1}, PointsRefusal::SameRowOrColumn},
        {"same latitude", {2730.0f, 7340.0f, 500, 350, 1}, PointsRefusal::SameLatitudeOrLongitude},
        {"an infinite latitude", {std::numeric_limits<float>::infinity(), 7340.0f, 500, 350, 1}, PointsRefusal::ScaleOutOfRange},
    };
    gfx_init(0);
    // Cleared before it is enabled, so that the log can hold only what the cases below draw.
    gfx_log_clear();
    gfx_log_enable(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // Starting values that no case should compute: -3 still standing in columnsPerMinute
        // afterwards means that the output was left alone.
        MapCalibration out{1.0f, 2.0f, -3.0f, -4.0f, 0};
        EXPECT_EQ(calibration_from_points({}, p1, c.second, &out), c.refusal);
        // Holds both ways: a refusal must leave the output as it was, and accepted points must
        // replace it.
        EXPECT_EQ(out.columnsPerMinute == -3.0f, c.refusal != PointsRefusal::None);
    }
    EXPECT_TRUE(gfx_log().empty());
    gfx_log_enable(false);
}


// Each case spoils one header field of a good 40 x 20 map. With the first column at 3, a last
// column of 0 gives a width of 0 - 3 + 1 = -2. One byte a row holds 8 pixels where the header asks
// for 37.
TEST(PcxFile, AHeaderWithNoRowsOrColumnsOrShortRowsIsNoMap)
{
    struct Case {
        const char* legend;
        size_t at;   // a little-endian 16-bit header field
        uint16_t value;
    } cases[] = {
        {"last column before the first", 8, 0},
        {"last row before the first", 10, 0},
        {"rows shorter than the width", 66, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        TempDir dir;
        std::vector<uint8_t> bytes = pcx_file(40, 20, map_pattern);
        bytes[4] = 3;   // the first column and row are 3
        bytes[6] = 3;
        // The low byte goes first, as PCX stores its 16-bit fields.
        bytes[c.at] = static_cast<uint8_t>(c.value & 0xFF);
        bytes[c.at + 1] = static_cast<uint8_t>(c.value >> 8);
        const std::string path = dir.file("bad.pcx");
        write_file(path, bytes_text(bytes));
        MapInfo info;
        std::string error;
        EXPECT_EQ(map_read_info(path, &info, &error), 0);
        EXPECT_EQ(error, "the map's header gives it no rows or columns");
    }
}

// A calibration that holds a number that is not finite would read back as
// no calibration: it is refused with a reason and the map keeps its bytes.
TEST(PcxFile, ACalibrationThatIsNotFiniteIsNotWritten)
{
    TempDir dir;
    const std::string path = dir.file("area.pcx");
    const MapCalibration known{2731.5f, 7365.25f, -20.0f, -30.0f, 0};
    ASSERT_EQ(map_write_calibration(path + ".missing", known), 0);
    write_file(path, bytes_text(pcx_file(64, 10, map_pattern)));
    // A good calibration goes in first, so that a refused write has something to damage.
    ASSERT_EQ(map_write_calibration(path, known), 1);
    const std::string before = read_file(path);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Four fields by three bad values make twelve writes, each with a single bad number in an
    // otherwise good calibration.
    for (float MapCalibration::*field : {&MapCalibration::topLatitude, &MapCalibration::leftLongitude,
                                         &MapCalibration::columnsPerMinute, &MapCalibration::rowsPerMinute}) {
        for (float bad : {nan, inf, -inf}) {
            MapCalibration c = known;
            c.*field = bad;
            std::string reason;
            EXPECT_EQ(map_write_calibration(path, c, &reason), 0);
            EXPECT_EQ(reason, "not a finite calibration");
            // Compared after each attempt, so that a write that began before the check would show
            // at once.
            EXPECT_EQ(read_file(path), before);
        }
    }
    MapInfo info;
    ASSERT_EQ(map_read_info(path, &info), 1);
    EXPECT_EQ(info.calibration.columnsPerMinute, known.columnsPerMinute);
}

}  // namespace
