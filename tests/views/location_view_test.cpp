/*
 * Checks the location view by the text calls it logs, not by its pixels. The fixture registers the
 * view into a fresh record and turns the draw log on. Each test then fills fields of the shared
 * ctx.fix, clears the log, calls refresh and reads the log back through texts(). The clear before
 * each step matters, since the log keeps growing and an older line could satisfy a later check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/host/memory.h"
#include "platform/screen/screen.h"
#include "shell/record/app_context.h"
#include "views/views_register.h"

namespace {
struct LocationViewTest : ::testing::Test {
    void SetUp() override
    {
        gfx_init(1);
        location_view_register(&ctx, &view);
        ctx.currentView = &view;
        gfx_log_enable(true);
        gfx_log_clear();
    }
    void TearDown() override
    {
        gfx_log_enable(false);
        // The test stands in for the view's owner here, so it has to give the private data back
        // itself.
        mem_free(view.privateData);
    }
    // The texts drawn, as "x y text" (the numbers font's cells are 16 x 17).
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const std::string& line : gfx_log()) {
            int x, y, n = 0;
            char font[8];
            // Suppressed fields and %n are not counted in sscanf's result, so 3 comes back even
            // when the c and r parts fail to match. Only n still being 0 shows that. %7s leaves
            // room for the terminator in font[8].
            if (sscanf(line.c_str(), "text %d %d %7s c%*d r%*d%n", &x, &y, font, &n) != 3 || n == 0) continue;
            // One blank follows the rule; the text keeps its own leading blanks.
            std::string text = line.substr(static_cast<size_t>(n) + 1);
            out.push_back(std::to_string(x) + " " + std::to_string(y) + " " + text);
        }
        return out;
    }
    // gtest builds a new fixture for each test, so a fix set in one test does not reach the next.
    AppContext ctx;
    View view = {};
};
}  // namespace

TEST_F(LocationViewTest, DrawShowsTheLabelsOnly)
{
    ASSERT_EQ(view.draw(&ctx), 1);
    EXPECT_EQ(texts(), (std::vector<std::string>{"96 28 Latitude", "400 28 Longitude", "64 79 Altitude", "320 79 Speed",
                                                 "512 79 Course", "96 130 Time", "320 130 Date", "496 130 Mag Var"}));
    // Without this clear the eight labels would still be in the log and the check for silence
    // would fail.
    gfx_log_clear();
    view.refresh(&ctx);   // no new data: nothing is drawn
    EXPECT_TRUE(texts().empty());
}

TEST_F(LocationViewTest, ValuesInTheirForms)
{
    struct Case {
        const char* legend;
        int16_t course;
        // Negative is east: -12.34 must show as 12.3 E, while zero falls on the W side.
        float variation;
        uint16_t year;
        const char* courseText;
        const char* variationText;
        const char* dateText;
    };
    const Case cases[] = {
        {"no date yet, no variation", 7, 0.0f, 0, "480 96   7 TRUE", "512 147  0.0 W", "272 147 00/00/0000"},
        {"east variation", 245, -12.34f, 2026, "480 96 245 TRUE", "512 147 12.3 E", "272 147 12/21/2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ctx.fix.trueCourse = c.course;
        ctx.fix.magneticVariation = c.variation;
        ctx.fix.year = c.year;
        // A year of 0 stands for no date, so month and day go to 0 with it and the cell reads
        // 00/00/0000.
        ctx.fix.month = c.year ? 12 : 0;
        ctx.fix.day = c.year ? 21 : 0;
        strcpy(ctx.fix.timeText, "18:30:00");
        ctx.fix.newData = 1;
        gfx_log_clear();
        view.refresh(&ctx);
        std::vector<std::string> t = texts();
        // Looked up one by one, so the order of drawing and the other cells stay free to change.
        EXPECT_NE(std::find(t.begin(), t.end(), c.courseText), t.end());
        EXPECT_NE(std::find(t.begin(), t.end(), c.variationText), t.end());
        EXPECT_NE(std::find(t.begin(), t.end(), c.dateText), t.end());
        EXPECT_NE(std::find(t.begin(), t.end(), "32 147 18:30:00 UTC"), t.end());
    }
}

// The model's variation is marked, and the line beneath says so; outside the
// model's years the cell says Unknown and the line why. Each is drawn when
// the variation's origin changes, not for every fix.
TEST_F(LocationViewTest, ComputedVariationIsMarkedAndAnUnknownOneExplained)
{
    ASSERT_EQ(view.draw(&ctx), 1);
    ctx.fix.magneticVariation = -5.27f;
    ctx.fix.variationOrigin = VariationOrigin::Model;
    ctx.fix.newData = 1;
    gfx_log_clear();
    view.refresh(&ctx);
    std::vector<std::string> t = texts();
    EXPECT_NE(std::find(t.begin(), t.end(), "512 147  5.3 E"), t.end());
    // The mark stands directly after the value: six characters of 16 pixels from x 512 end at 608.
    EXPECT_NE(std::find(t.begin(), t.end(), "608 147 *"), t.end());
    EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const std::string& s) { return s.starts_with("0 163 * Mag Var computed"); }), 1);
    gfx_log_clear();
    view.refresh(&ctx);
    t = texts();
    EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const std::string& s) { return s.starts_with("0 163 "); }), 0);

    // The origin decides the wording, not the number: the same 0 showed as 0.0 W in
    // ValuesInTheirForms.
    ctx.fix.magneticVariation = 0;
    ctx.fix.variationOrigin = VariationOrigin::OutsideModel;
    gfx_log_clear();
    view.refresh(&ctx);
    t = texts();
    EXPECT_NE(std::find(t.begin(), t.end(), "512 147 Unknown"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(),
                        "0 163 Mag Var unknown: none sent, and the World Magnetic Model holds 2025-2030 only"),
              t.end());

    // A receiver's own variation again: the mark and the line are blanked.
    ctx.fix.magneticVariation = 3.1f;
    ctx.fix.variationOrigin = VariationOrigin::Receiver;
    gfx_log_clear();
    view.refresh(&ctx);
    t = texts();
    EXPECT_NE(std::find(t.begin(), t.end(), "512 147  3.1 W"), t.end());
    // Two blanks end this string: the first is the separator texts() adds, the second the drawn
    // blank that covers the asterisk.
    EXPECT_NE(std::find(t.begin(), t.end(), "608 147  "), t.end());
    EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const std::string& s) { return s.starts_with("0 163  "); }), 1);
}
