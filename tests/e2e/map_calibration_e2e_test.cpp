// Calibrating a map in the real binary, and maps whose calibration block
// holds no usable numbers: no scale that is zero or infinite ever reaches
// the projection (the sanitizer build stops the program if one does).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "map/map_index.h"
#include "map/pcx_fixture.h"
#include "map/pcx_map.h"
#include "support/program_run.h"
#include "support/screen_check.h"
#include "support/scripted_run.h"

namespace {

// A goto waypoint far from the maps, so every repaint projects it.
std::string settings_for(const std::string& map)
{
    return "[main]\nWayLoc=4000.0000 10000.0000 0\nWayName=Far\n[files]\nMap=" + map + "\n";
}

TEST(MapCalibrationE2E, TwoPointsAtTheSamePositionAreRefused)
{
    TempDir dir;
    std::string map = dir.file("plain.pcx");
    write_file(map, bytes_text(pcx_file(640, 400, map_pattern)));
    // The uncalibrated map opens calibrating, the cursor on its top-left
    // pixel: point 1 there, point 2 twenty pixels right and down, both
    // typed as N 45 30, W 122 40. The refusal's box takes the Enter; Save
    // writes what the cursor holds; Esc leaves cursor mode and repaints.
    const std::string point = "text:N 45 30\nTab\ntext:W 122 40\nF10\n";
    ProgramResult result = run_scripted(dir, settings_for(map),
                                        "F3\nF1\n" + point + "Right\nRight\nDown\nDown\nF2\n" + point +
                                            "Enter\nF9\nEsc\nAlt+F10\nq\n");
    ASSERT_EQ(result.status, 0) << result.err;
    MapInfo info;
    ASSERT_EQ(map_read_info(map, &info), 1);
    EXPECT_EQ(info.calibration.columnsPerMinute, 0.0f);
    EXPECT_EQ(info.calibration.rowsPerMinute, 0.0f);
}

TEST(MapCalibrationE2E, AMapWhoseBlockHoldsAnInfiniteScaleOpensAsNotCalibrated)
{
    TempDir dir;
    std::string map = dir.file("bad.pcx");
    const float inf = std::numeric_limits<float>::infinity();
    write_file(map, bytes_text(pcx_file_with_block(640, 400, map_pattern, MapCalibration{2730.0f, 7360.0f, -inf, -inf, 0})));
    // Not calibrated, the map opens calibrating: F9 is Save there, and it
    // writes the cursor's (empty) calibration over the bad one.
    ProgramResult result = run_scripted(dir, settings_for(map), "F3\nF9\nEsc\nAlt+F10\nq\n");
    ASSERT_EQ(result.status, 0) << result.err;
    MapInfo info;
    ASSERT_EQ(map_read_info(map, &info), 1);
    EXPECT_EQ(info.calibration.columnsPerMinute, 0.0f);
}

// F8 Index in a folder that takes no index file (here a folder stands in
// the file's place): the user is told, and the map still paints.
TEST(MapCalibrationE2E, AnIndexThatCannotBeWrittenIsReported)
{
    TempDir dir;
    std::string map = dir.file("plain.pcx");
    write_file(map, bytes_text(pcx_file(640, 400, map_pattern)));
    std::filesystem::create_directory(map_index_path(map));
    ProgramResult result = run_scripted(dir, settings_for(map),
                                        "F3\nF8\nscreenshot:" + dir.file("box.png") + "\nEnter\nEsc\nAlt+F10\nq\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(shows_message_box(read_png(dir.file("box.png")), "Error",
                                  "Can't index map|" + map_index_path(map) + ": Is a directory"));
}

}  // namespace
