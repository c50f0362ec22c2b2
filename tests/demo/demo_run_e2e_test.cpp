// The demo run from end to end as `make demo` runs it where the window
// cannot open: the program says so and the demo runs headless instead, the
// simulator's voyage tracked live, a screenshot of every view, and on the
// map's the chart, the position cursor and the trail behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "demo/demo_support.h"
#include "support/tool_run.h"

namespace {

// The map window: below the title line, above the status line and the keys.
constexpr int MAP_TOP = 11, MAP_BOTTOM = 177;

// Where the chart stands under the map window: the map pixel at the
// window's top-left corner (a multiple of 8 across, as the program paints),
// found where the ink of the window below the info line and the chart's
// agree. false when no place fits.
bool find_chart_origin(const Picture& shot, const MapPixels& map, int* ox, int* oy)
{
    const int top = MAP_TOP + 12;
    // The sea is white: the screen's black pixels tell places apart, and a
    // place where few of them are black on the chart is turned away at once.
    struct Spot {
        int x, y, black;
    };
    std::vector<Spot> inked, all;
    for (int y = top; y < MAP_BOTTOM; y += 3)
        for (int x = 0; x < shot.width; x += 5) {
            all.push_back({x, y - MAP_TOP, shot.at(x, y)});
            if (shot.at(x, y)) inked.push_back(all.back());
        }
    if (inked.size() < 40) return false;
    const size_t firstLook = 40;
    for (int oyc = 0; oyc < map.height; ++oyc)
        for (int oxc = 0; oxc < map.width; oxc += 8) {
            size_t wrong = 0;
            for (size_t i = 0; i < firstLook && wrong <= firstLook / 2; ++i)
                wrong += !map.at(oxc + inked[i * inked.size() / firstLook].x, oyc + inked[i * inked.size() / firstLook].y);
            if (wrong > firstLook / 2) continue;
            // The chart's ink is on the screen (the marks drawn over it
            // change little of it), and most of the screen's ink is the
            // chart's (the rest is the marks, labels and lines).
            long chartInk = 0, both = 0;
            for (const Spot& spot : all) {
                const int onChart = map.at(oxc + spot.x, oyc + spot.y);
                chartInk += onChart;
                both += onChart && spot.black;
            }
            if (chartInk > 0 && both * 10 >= chartInk * 9 && both * 10 >= static_cast<long>(inked.size()) * 6) {
                *ox = oxc;
                *oy = oyc;
                return true;
            }
        }
    return false;
}

// The screen's pixels that are not the chart's, up and left of the cursor
// (the voyage runs south-east): the trail that led there.
int marks_behind(const Picture& shot, const MapPixels& map, int ox, int oy, int cx, int cy)
{
    int marks = 0;
    for (int y = std::max(MAP_TOP + 12, cy - 60); y < cy - 8; ++y)
        for (int x = std::max(0, cx - 60); x < cx - 8; ++x) marks += shot.at(x, y) != map.at(ox + x, oy + y - MAP_TOP);
    return marks;
}

}  // namespace

TEST(DemoRunE2E, HeadlessTourShowsTheVoyageOnTheCharts)
{
    TempDir dir;
    const std::string script = std::string(ROVAN_SOURCE_DIR) + "/tools/demo/run_demo.sh";
    // A display that names no server.
    ProgramResult run = run_program({script, ROVAN_BUILD_DIR, dir.path}, {"DISPLAY=:4711", "WAYLAND_DISPLAY="});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("Fatal error: Can't open a window on display :4711"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("No window: ROVAN toured the views headless."), std::string::npos) << run.out;

    const char* views[] = {"map-detail", "map-overview", "satellites", "monitor",
                           "time",       "location",     "navigate",   "map-voyage"};
    const MapPixels detail = decode_pcx(demo_maps_dir() + "/detail.pcx");
    const MapPixels overview = decode_pcx(demo_maps_dir() + "/overview.pcx");
    for (const char* view : views) {
        SCOPED_TRACE(view);
        const std::string shot = dir.file(std::string(view) + ".png");
        EXPECT_NE(run.out.find(shot + "\n"), std::string::npos) << run.out;
        const Picture picture = read_png(shot);
        ASSERT_EQ(picture.width, 640);
        ASSERT_EQ(picture.height, 200);
        if (std::string(view).rfind("map-", 0) != 0) continue;

        int cx = 0, cy = 0;
        ASSERT_TRUE(find_position_cursor(picture, &cx, &cy));
        EXPECT_GE(cy, MAP_TOP);
        EXPECT_LT(cy, MAP_BOTTOM);
        const MapPixels& chart = std::string(view) == "map-detail" ? detail : overview;
        int ox = 0, oy = 0;
        ASSERT_TRUE(find_chart_origin(picture, chart, &ox, &oy));
        EXPECT_GE(marks_behind(picture, chart, ox, oy, cx, cy), 30);
    }
    // The route was followed: the goto waypoint moved on from Zadar.
    const std::string settings = read_file(dir.file("rovan.cfg"));
    EXPECT_EQ(settings.find("WayName=Zadar\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("WayName="), std::string::npos) << settings;
    // Away from the detailed chart, the map changed to the overview by itself.
    EXPECT_NE(settings.find("/overview.pcx\n"), std::string::npos) << settings;
}
