// Whole screens compared with golden bitmaps in tests/golden. After a
// deliberate change of the drawing, run the test once with
// ROVAN_UPDATE_GOLDEN=1 to write the new bitmaps, and look at them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/memory.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "shell/readouts.h"
#include "shell/record/app_context.h"
#include "shell/title_bar.h"
#include "shell/views.h"

namespace {
time_t fixed_clock() { return 1766307930; }   // a fixed local time for the title clock

std::string golden_path(const std::string& name) { return std::string(ROVAN_SOURCE_DIR) + "/tests/golden/" + name + ".pbm"; }

::testing::AssertionResult matches_golden(const std::string& name)
{
    std::string path = golden_path(name);
    // The variable only has to exist; its value is not looked at. In this mode nothing is
    // compared, so the test passes with whatever was drawn, as long as the file could be written.
    if (getenv("ROVAN_UPDATE_GOLDEN")) {
        std::string error;
        if (!gfx_write_pbm(path, &error)) return ::testing::AssertionFailure() << error;
        return ::testing::AssertionSuccess();
    }
    int w = 0, h = 0;
    std::vector<uint8_t> golden;
    std::string error;
    if (!gfx_read_pbm(path, &w, &h, &golden, &error)) return ::testing::AssertionFailure() << path << ": " << error;
    std::vector<uint8_t> shown = gfx_composited();
    // Both the dimensions and the number of bytes must agree before the loop, which uses one index
    // for the two buffers.
    if (w != SCREEN_WIDTH || h != SCREEN_HEIGHT || golden.size() != shown.size())
        return ::testing::AssertionFailure() << path << " is " << w << "x" << h;
    // Stops at the first difference, row by row from the top. The index is turned back into a
    // column and a row: index SCREEN_WIDTH + 3 is reported as pixel 3,1.
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i] != golden[i]) {
            std::string actual = "/tmp/" + name + ".actual.pbm";
            gfx_write_pbm(actual);
            return ::testing::AssertionFailure() << "pixel " << i % SCREEN_WIDTH << "," << i / SCREEN_WIDTH
                                                 << " differs from " << path << "; the screen is in " << actual;
        }
    return ::testing::AssertionSuccess();
}

struct GoldenScreens : ::testing::Test {
    void SetUp() override
    {
        gfx_init(1);
        // The title bar shows the time, so with the real clock the pixels would differ from one
        // run to the next.
        host_clock_inject(fixed_clock, nullptr);
        ctx = new AppContext();
        // As start-up sets them from the fonts.
        ctx->lineHeight = 8;
        ctx->charWidth = 8;
        ctx->largeColumns = 64;
        ctx->fixSummaryOn = 1;
        register_all_views(ctx);
    }
    void TearDown() override
    {
        host_clock_inject(nullptr, nullptr);
        fkey_labels_set(FkeyLabels{});
        // The next pointer is read before the view that holds it is freed, and the private data
        // goes before its view. The context is deleted last because the list starts in it.
        for (View* v = ctx->views; v;) {
            View* next = v->next;
            mem_free(v->privateData);   // the Satellites view keeps one
            mem_free(v);
            v = next;
        }
        delete ctx;
    }
    // A fix near Sydney, heading south-west at 12 knots.
    void sydney_fix()
    {
        GpsFix& f = ctx->fix;
        // Positions are in minutes of arc, with south and east negative. 33 * 60 + 30.5 = 2010.5
        // is 33 degrees 30' 30" south, and 151 * 60 + 12.25 = 9072.25 is 151 degrees 12' 15" east.
        f.latitude = -2010.5f;
        f.longitude = -9072.25f;
        f.altitude = 58.0f;
        // The fix keeps its speed in miles per hour, so 12 knots are stored as about 13.8.
        f.speed = 12.0f * 1.151f;
        f.trueCourse = 225;
        // The true course plus the variation, 225 - 12.5 = 212.5, kept as a whole number.
        f.magneticCourse = 212;
        f.magneticVariation = -12.5f;
        f.hour = 18;
        f.minute = 30;
        f.second = 5;
        f.day = 21;
        f.month = 12;
        f.year = 2026;
        f.satellitesUsed = 7;
        // display_update draws the summary line only when there is a position and the data is new,
        // so both marks are needed for it to be in the bitmap.
        f.hasPosition = true;
        f.newData = 1;
    }
    AppContext* ctx = nullptr;
};
}  // namespace

TEST_F(GoldenScreens, LocationViewWithAFix)
{
    view_select(ctx, 0);
    sydney_fix();
    display_update(ctx);
    title_bar_update(ctx, 1);
    EXPECT_TRUE(matches_golden("location"));
}

TEST_F(GoldenScreens, NavigateViewToAWaypoint)
{
    // The goal is 20.5 minutes of arc south and 0.75 east of the fix. It is set before the view is
    // selected, so it is there from the view's first drawing.
    Waypoint& w = ctx->settings.gotoWaypoint;
    w.name = "Harbour Bridge";
    w.latitude = -2031.0f;
    w.longitude = -9073.0f;
    view_select(ctx, 1);
    sydney_fix();
    display_update(ctx);
    title_bar_update(ctx, 1);
    EXPECT_TRUE(matches_golden("navigate"));
}
