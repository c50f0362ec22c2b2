// Opening a map file that is not a one-bit PCX in the real binary: the
// Map view says so and gives way, as for a missing map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map/pcx_fixture.h"
#include "map/pcx_map.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"
#include "support/program_run.h"
#include "support/scripted_run.h"

namespace {

TEST(MapOpenE2E, AColourPcxIsRefusedAndTheViewBeforeStays)
{
    TempDir dir;
    std::vector<uint8_t> colour = pcx_file(640, 400, map_pattern);
    colour[3] = 8;   // ImageMagick's default: 8 bits in each of 3 planes
    colour[65] = 3;
    std::string map = dir.file("photo.pcx");
    write_file(map, bytes_text(colour));
    ASSERT_EQ(map_write_calibration(map, AREA_CALIBRATION), 1);
    std::string shot = dir.file("after.png");
    // F3 asks for the Map view; Enter takes the error box.
    ProgramResult result =
        run_scripted(dir, "[files]\nMap=" + map + "\n", "F3\nEnter\nscreenshot:" + shot + "\nAlt+F10\nq\n");
    ASSERT_EQ(result.status, 0) << result.err;

    // The Location view's key bar, not the Map view's calibration keys.
    Picture picture = read_png(shot);
    ASSERT_EQ(picture.width, SCREEN_WIDTH);
    const char* location[] = {"Locate", "Nav", "Map", "Sat", "Monitor", "", "", "SaveWay", "Start", ""};
    gfx_init(1);
    fkey_bar_draw(location);
    int wrong = 0;
    for (int y = 190; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) wrong += picture.at(x, y) != gfx_pixel(x, y);
    EXPECT_EQ(wrong, 0);
    // No map stripes behind it either: the map window's rows are the view's, mostly white.
    int black = 0;
    for (int y = 11; y < 178; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) black += picture.at(x, y);
    EXPECT_LT(black, SCREEN_WIDTH * 167 / 4);
}

}  // namespace
