// Calibration and projection: two reference points give the four numbers,
// pixels and positions convert both ways, positions far off the map stay
// off it, and the point dialog driven by keys.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include "map/pcx_fixture.h"
#include "map/pcx_map.h"
#include "platform/host/keys.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "shell/record/app_context.h"
#include "support/program_run.h"
#include "views/map_calibration.h"

namespace {

// N 45 30, W 122 40 at (100, 50) and N 45 20, W 122 20 at (500, 350).
const CalibrationPoint P1{2730.0f, 7360.0f, 100, 50, 1};
// From P1 to P2 the map runs 400 columns over 20 minutes of longitude and 300 rows over 10 minutes
// of latitude, which is 20 columns and 30 rows a minute. Columns grow eastwards and rows
// southwards while both minutes fall, so both scales come out negative.
const CalibrationPoint P2{2720.0f, 7340.0f, 500, 350, 1};

// Takes the calibration from the cursor's placement and returns a copy; the live placement is
// there because the call fills both. The numbers are those checked in
// TwoKnownPointsGiveTheFourNumbers, so a failure there explains failures in the tests that build
// on this.
MapCalibration known_calibration()
{
    MapPlacement cursor, live;
    calibrate_from_points(&cursor, &live, P1, P2);
    return cursor.info.calibration;
}

// The keys go into the queue before the call that reads them, so a list meant for a dialog has to
// end with the key that closes it.
void keys(std::initializer_list<int> codes)
{
    for (int k : codes) key_queue_push(k);
}
void type(const std::string& text)
{
    for (char c : text) key_queue_push(key_code_for_char(c));
}

// Searches the drawing log and not the pixels, so a text drawn and later painted over still
// counts. A test that asks the same question twice has to clear the log in between, and a text is
// found only if it lies within one log entry.
bool screen_shows(const std::string& text)
{
    for (const std::string& line : gfx_log())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// Screen, drawing log and key queue are shared by the whole process, so each test starts with them
// reset and logging on.
class MapCalibrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx_init(0);
        key_queue_clear();
        gfx_log_clear();
        gfx_log_enable(true);
    }
    // Keys that a failed test left unread would otherwise be taken by the next test's dialog.
    void TearDown() override
    {
        gfx_log_enable(false);
        key_queue_clear();
    }
};

TEST_F(MapCalibrationTest, TwoKnownPointsGiveTheFourNumbers)
{
    MapPlacement cursor, live;
    // Size and flag are set on the cursor's placement alone, so the live one can only have them
    // from the call. The flag is set before calibrating to show that new scales leave it as it
    // was.
    cursor.info.width = 640;
    cursor.info.height = 400;
    cursor.info.calibration.flags = MAP_FLAG_INVERT;
    live.x = 7;
    ASSERT_EQ(calibrate_from_points(&cursor, &live, P1, P2), 1);
    const MapCalibration& c = cursor.info.calibration;
    // P1 lies 100 columns from the left edge at 20 columns a minute, so the edge is 5 minutes
    // further west: 7360 + 5. In the same way 50 rows at 30 a minute put the top at 2730 + 1.6667.
    EXPECT_FLOAT_EQ(c.leftLongitude, 7365.0f);
    EXPECT_NEAR(c.topLatitude, 2731.6667f, 1e-3);
    EXPECT_FLOAT_EQ(c.columnsPerMinute, -20.0f);
    EXPECT_NEAR(c.rowsPerMinute, -30.0f, 1e-5);
    EXPECT_EQ(c.flags, MAP_FLAG_INVERT);
    // The live placement takes size and calibration, and keeps its point.
    EXPECT_EQ(live.info.width, 640);
    EXPECT_EQ(live.info.height, 400);
    EXPECT_EQ(live.info.calibration.columnsPerMinute, c.columnsPerMinute);
    EXPECT_EQ(live.info.calibration.topLatitude, c.topLatitude);
    EXPECT_EQ(live.info.calibration.flags, MAP_FLAG_INVERT);
    EXPECT_EQ(live.x, 7);

    // Each point maps back to its own pixel, within truncation.
    for (const CalibrationPoint& p : {P1, P2}) {
        MapPixel px = map_to_pixel(c, p.latitude, p.longitude);
        EXPECT_LE(std::abs(px.x - p.x), 1) << p.x;
        EXPECT_LE(std::abs(px.y - p.y), 1) << p.y;
        MapPosition back = pixel_to_map(c, p.x, p.y);
        EXPECT_NEAR(back.latitude, p.latitude, 1e-3);
        EXPECT_NEAR(back.longitude, p.longitude, 1e-3);
    }
}

// Each pair would lead to a division by zero or to a scale that is no use. An infinite latitude
// spreads 300 rows over an infinite distance, which gives 0 rows a minute; 1e9 pixels over 1e-30
// minutes give 1e39, beyond the largest float of about 3.4e38.
TEST_F(MapCalibrationTest, PointsThatGiveNoScaleAreRefusedAndTheCalibrationStays)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* legend;
        CalibrationPoint first, second;
        const char* message;
    } cases[] = {
        {"same column", P1, {2720.0f, 7340.0f, 100, 350, 1}, "share a row or a column"},
        {"same row", P1, {2720.0f, 7340.0f, 500, 50, 1}, "share a row or a column"},
        {"same pixel", P1, {2720.0f, 7340.0f, 100, 50, 1}, "share a row or a column"},
        {"same position typed twice", P1, {2730.0f, 7360.0f, 500, 350, 1}, "share a latitude or a longitude"},
        {"same latitude", P1, {2730.0f, 7340.0f, 500, 350, 1}, "share a latitude or a longitude"},
        {"same longitude", P1, {2720.0f, 7360.0f, 500, 350, 1}, "share a latitude or a longitude"},
        {"texts that did not parse, both read as 0", {0.0f, 0.0f, 100, 50, 1}, {0.0f, 0.0f, 500, 350, 1},
         "share a latitude or a longitude"},
        {"an infinite latitude typed", P1, {inf, 7340.0f, 500, 350, 1}, "give a scale out of range"},
        // A step so small that a minute holds more pixels than a float can count.
        {"positions a hair apart", {0.0f, 0.0f, 0, 0, 1}, {1e-30f, 1e-30f, 1000000000, 1000000000, 1},
         "give a scale out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        MapPlacement cursor, live;
        // The two placements start with different numbers, so a refusal that copied one over the
        // other would show as well as one that stored the new scale.
        cursor.info.calibration = {2000.0f, 3000.0f, -4.0f, -6.0f, 0};
        live.info.calibration = {1000.0f, 1500.0f, -2.0f, -3.0f, 0};
        // Cleared for each case, or the message of the case before would satisfy the search.
        gfx_log_clear();
        // Closes the error box that the refusal puts up.
        keys({KEY_ENTER});
        EXPECT_EQ(calibrate_from_points(&cursor, &live, c.first, c.second), 0);
        EXPECT_TRUE(screen_shows(c.message));
        EXPECT_TRUE(screen_shows("The calibration is unchanged"));
        EXPECT_EQ(cursor.info.calibration.topLatitude, 2000.0f);
        EXPECT_EQ(cursor.info.calibration.columnsPerMinute, -4.0f);
        EXPECT_EQ(live.info.calibration.leftLongitude, 1500.0f);
        EXPECT_EQ(live.info.calibration.rowsPerMinute, -3.0f);
    }
}

// Expected pixels are the distance from the corner times the scale: longitude 7350 is 15 minutes
// east of 7365, so column 300. One pixel of slack allows for float rounding before truncation, as
// with 199 for a row that works out at 200.
TEST_F(MapCalibrationTest, PositionsBecomePixelsWithoutWrapping)
{
    MapCalibration c = known_calibration();
    const float top = c.topLatitude, left = c.leftLongitude;
    struct Case {
        const char* legend;
        float latitude, longitude;
        // Signed and 32 bits wide, since pixels off the map are kept as they are: 65546 cut to 16
        // bits would be column 10, well inside the map. Beyond MAP_PIXEL_LIMIT the value stops at
        // the limit, and NaN goes to the negative limit, which is also off the map.
        int32_t x, y;
    } cases[] = {
        {"top-left corner", top, left, 0, 0},
        {"west and north of the map", top + 1.0f, left + 1.0f, -20, -29},
        {"less than a pixel outside", top + 0.01f, left + 0.01f, 0, 0},
        {"inside", 2725.0f, 7350.0f, 300, 199},
        // 16 bits would wrap this onto the map.
        {"65546 columns east", top, left - 3277.3f, 65545, 0},
        {"far west and north", top + 10000.0f, left + 10000.0f, -200000, -299999},
        {"beyond the pixel range, north and east", 1e30f, -1e30f, MAP_PIXEL_LIMIT, -MAP_PIXEL_LIMIT},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
         -MAP_PIXEL_LIMIT, -MAP_PIXEL_LIMIT},
    };
    for (const Case& k : cases) {
        MapPixel p = map_to_pixel(c, k.latitude, k.longitude);
        EXPECT_NEAR(p.x, k.x, 1) << k.legend;
        EXPECT_NEAR(p.y, k.y, 1) << k.legend;
    }
}

// The far edges belong to the last pixel, not to the one after it: 639 columns at 20 a minute are
// 31.95 minutes, so right is 7333.05, and 399 rows at 30 a minute are 13.3 minutes. Longitude 7333
// would be column 640 and is therefore outside.
TEST_F(MapCalibrationTest, TheExtentOfAMapSpansItsFirstAndLastPixels)
{
    MapInfo info;
    info.width = 640;
    info.height = 400;
    info.calibration = known_calibration();
    MapExtent e = map_extent(info);
    EXPECT_NEAR(e.top, 2731.6667f, 1e-3);
    EXPECT_NEAR(e.bottom, 2718.3667f, 1e-3);
    EXPECT_FLOAT_EQ(e.left, 7365.0f);
    EXPECT_NEAR(e.right, 7333.05f, 1e-3);
    EXPECT_TRUE(map_extent_contains(e, e.top, e.left));
    EXPECT_TRUE(map_extent_contains(e, e.bottom, e.right));
    EXPECT_TRUE(map_extent_contains(e, 2725.0f, 7350.0f));
    EXPECT_FALSE(map_extent_contains(e, 2732.0f, 7350.0f));
    EXPECT_FALSE(map_extent_contains(e, 2725.0f, 7333.0f));

    // A map without scales covers no more than its corner.
    info.calibration = {2700.0f, 7300.0f, 0.0f, 0.0f, 0};
    e = map_extent(info);
    EXPECT_FALSE(map_extent_contains(e, 2600.0f, 7200.0f));
    // With zero scales there is nothing to divide by, so pixel (50, 50) gives the corner itself
    // instead of an infinite position.
    MapPosition at = pixel_to_map(info.calibration, 50, 50);
    EXPECT_EQ(at.latitude, 2700.0f);
    EXPECT_EQ(at.longitude, 7300.0f);
}

// Positions are held in minutes, north and west positive: N 45 30 is 45 * 60 + 30 = 2730, and E
// 151 12 is -(151 * 60 + 12) = -9072. Text that does not parse is still accepted with Ok and
// stored as 0.
TEST_F(MapCalibrationTest, ThePointDialogStoresTheTypedPositionAndTheCursorPixel)
{
    MapPlacement cursor;
    cursor.x = 321;
    cursor.y = 123;
    struct Case {
        const char* legend;
        // A function and not a list of keys, so that each case queues its keys only when its turn
        // comes. In the Ok button case the first two Enters leave the two fields and the third
        // presses the button.
        void (*keys)();
        int result;
        float latitude, longitude;
    } cases[] = {
        {"F10", [] { type("N 45 30.0"); keys({KEY_TAB}); type("W 122 40.5"); keys({KEY_F10}); }, 1, 2730.0f,
         7360.5f},
        {"Ok button", [] { type("S 33 52.0"); keys({KEY_ENTER}); type("E 151 12.0"); keys({KEY_ENTER, KEY_ENTER}); },
         1, -2032.0f, -9072.0f},
        {"text that does not parse", [] { type("north"); keys({KEY_F10}); }, 1, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        CalibrationPoint point;
        c.keys();
        EXPECT_EQ(edit_calibration_point("Point 1", &point, cursor), c.result) << c.legend;
        EXPECT_FLOAT_EQ(point.latitude, c.latitude) << c.legend;
        EXPECT_FLOAT_EQ(point.longitude, c.longitude) << c.legend;
        // The pixel comes from the cursor's placement, not from anything typed.
        EXPECT_EQ(point.x, 321) << c.legend;
        EXPECT_EQ(point.y, 123) << c.legend;
        EXPECT_EQ(point.set, 1) << c.legend;
    }
}

TEST_F(MapCalibrationTest, ThePointDialogLeftWithoutOkChangesNothing)
{
    MapPlacement cursor;
    cursor.x = 321;
    // Three Tabs go from the latitude over the longitude and Ok to Cancel, which Enter presses.
    // The case table copies these codes up to cancelButton + 4, so that number has to follow the
    // length of this array.
    const int cancelButton[] = {KEY_TAB, KEY_TAB, KEY_TAB, KEY_ENTER};
    struct Case {
        const char* legend;
        std::vector<int> keys;
    } cases[] = {
        {"Cancel button", {cancelButton, cancelButton + 4}},
        {"F9", {KEY_F9}},
        {"Esc", {KEY_ESC}},
    };
    for (const Case& c : cases) {
        // The point starts out set and a different latitude is typed, so there is something to
        // lose: a dialog that stored before it was confirmed would leave 600 in place of 2730.
        CalibrationPoint point{2730.0f, 7360.0f, 100, 50, 1};
        type("N 10 0.0");
        for (int k : c.keys) key_queue_push(k);
        EXPECT_EQ(edit_calibration_point("Point 2", &point, cursor), 0) << c.legend;
        EXPECT_EQ(point.latitude, 2730.0f) << c.legend;
        EXPECT_EQ(point.x, 100) << c.legend;
        EXPECT_EQ(point.set, 1) << c.legend;
    }
}

// A value of 0 stands for not set and leaves its field empty. The zero is looked for with both
// letters, since it could be written as west or as east.
TEST_F(MapCalibrationTest, ThePointDialogShowsOnlyValuesThatAreSet)
{
    MapPlacement cursor;
    CalibrationPoint point{2730.0f, 0.0f, 100, 50, 1};
    keys({KEY_F10});
    ASSERT_EQ(edit_calibration_point("Point 1", &point, cursor), 1);
    EXPECT_TRUE(screen_shows("Point 1"));
    EXPECT_TRUE(screen_shows("N 45 30.0000"));
    EXPECT_FALSE(screen_shows("W 0 0.0000"));
    EXPECT_FALSE(screen_shows("E 0 0.0000"));
    EXPECT_EQ(point.latitude, 2730.0f);   // kept by the preset
    EXPECT_EQ(point.longitude, 0.0f);
}

TEST_F(MapCalibrationTest, SavingWritesTheMapOrNamesItInAnErrorBox)
{
    TempDir dir;
    std::string path = dir.file("area.pcx");
    write_file(path, bytes_text(pcx_file(64, 10, map_pattern)));
    MapCalibration c = known_calibration();
    // No key is queued here because a save that succeeds puts up no box to close.
    EXPECT_EQ(calibration_save(path, c), 1);
    EXPECT_TRUE(screen_shows("Saving calibration info"));
    EXPECT_FALSE(screen_shows("Error"));
    MapInfo info;
    ASSERT_EQ(map_read_info(path, &info), 1);
    // Compared exactly: the float has to come back from the file unchanged.
    EXPECT_EQ(info.calibration.columnsPerMinute, c.columnsPerMinute);

    gfx_log_clear();
    keys({KEY_ENTER});
    EXPECT_EQ(calibration_save(dir.file("gone.pcx"), c), 0);
    EXPECT_TRUE(screen_shows("Error"));
    EXPECT_TRUE(screen_shows(dir.file("gone.pcx")));

    // A calibration the map could not read back is not saved over the old one.
    gfx_log_clear();
    keys({KEY_ENTER});
    MapCalibration broken = c;
    broken.rowsPerMinute = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(calibration_save(path, broken), 0);
    EXPECT_TRUE(screen_shows("Can't save calibration info"));
    EXPECT_TRUE(screen_shows("area.pcx: not a finite calibration"));
    // Read again from the disk, which shows that the refused save left the earlier scale in the
    // file.
    ASSERT_EQ(map_read_info(path, &info), 1);
    EXPECT_EQ(info.calibration.rowsPerMinute, c.rowsPerMinute);
}

// The cursor stands on P1's pixel, so the readout is P1's position worked back through the
// calibration. The second argument chooses between the two leading words.
TEST_F(MapCalibrationTest, TheCursorReadoutShowsThePositionOrThatTheMapIsNotCalibrated)
{
    MapPlacement cursor;
    EXPECT_EQ(cursor_readout_text(cursor, 1), "Map not calibrated");
    cursor.info.calibration = known_calibration();
    cursor.x = 100;
    cursor.y = 50;
    EXPECT_EQ(cursor_readout_text(cursor, 1), "Calibrating... N 45 30.0000  W 122 40.0000");
    EXPECT_EQ(cursor_readout_text(cursor, 0), "Moving... N 45 30.0000  W 122 40.0000");
}

}  // namespace
