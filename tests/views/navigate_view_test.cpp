// The Navigate view: the refusal without a goto waypoint, the dial and the
// centred name, the needle relative to the course, and the six values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "nav/coordinates.h"
#include "nav/waypoint_file.h"
#include "platform/host/keys.h"
#include "platform/host/memory.h"
#include "platform/screen/screen.h"
#include "shell/record/app_context.h"
#include "views/navigate_view.h"
#include "views/views_register.h"

namespace {

// Drives the view through the function pointers of its record, as a caller would, and judges it by
// the draw log and single pixels. The needle tests go below that and call draw_needle on the state
// kept in the view's private data.
class NavigateView : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx_init(0);
        // The key queue lies outside the fixture and outlives a test, so it is emptied here.
        key_queue_clear();
        navigate_view_register(ctx.get(), &view);
        ctx->currentView = ctx->views = &view;
        gfx_font(FONT_LARGE);
        // The width is measured in the current font, so FONT_LARGE must be chosen first. Cells 10
        // pixels wide give the 64 columns that the centring cases count with.
        ctx->largeColumns = static_cast<int16_t>(SCREEN_WIDTH / gfx_text_width(" "));
        gfx_log_clear();
        gfx_log_enable(true);
    }
    void TearDown() override
    {
        gfx_log_enable(false);
        mem_free(view.privateData);
    }

    // Matches at the start of a line only and keeps the order of drawing, which the exclusive-or
    // test relies on.
    std::vector<std::string> logged(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& line : gfx_log())
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
    bool logged_line(const std::string& line) const
    {
        const auto& log = gfx_log();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // The fix at the equator, heading `course`, and the goto waypoint one
    // degree away at true bearing `bearing` (0, 90, 180 or 270).
    void heading(int course, int bearing)
    {
        // The waypoint starts on the fix's own place, 0, 0, and one coordinate then moves by 60
        // minutes, which is a degree. A bearing other than the four leaves it on the fix, where
        // there is no direction to point in.
        ctx->settings.gotoWaypoint = Waypoint{"Target", 0, 0, 0};
        Waypoint& w = ctx->settings.gotoWaypoint;
        // North and west are positive.
        if (bearing == 0) w.latitude = 60;
        if (bearing == 90) w.longitude = -60;
        if (bearing == 180) w.latitude = -60;
        if (bearing == 270) w.longitude = 60;
        ctx->fix.trueCourse = static_cast<int16_t>(course);
        ctx->fix.newData = 1;
    }
    std::unique_ptr<AppContext> ctx = std::make_unique<AppContext>();
    View view{};
    // The view's own needle, which its draw forgets.
    NeedleState* needle() { return static_cast<NeedleState*>(view.privateData); }
};

TEST_F(NavigateView, RecordValues)
{
    EXPECT_STREQ(view.shortName, "Nav");
    EXPECT_STREQ(view.title, "Navigate");
    EXPECT_STREQ(view.menuLabel, "&Navigate");
    // The empty hooks are part of what is checked: a view that gains one of them must change this
    // test too.
    EXPECT_EQ(view.leave, nullptr);
    EXPECT_EQ(view.key, nullptr);
    EXPECT_EQ(view.idle, nullptr);
    EXPECT_EQ(view.extraKeys, nullptr);
    EXPECT_EQ(view.statusText, nullptr);
}

TEST_F(NavigateView, RefusedWithoutAGotoWaypoint)
{
    // No name has been set here. DialLabelsAndTheNameCentred sets just the name, leaves the
    // position at 0, 0 and is let in, so the name makes the difference and not the coordinates.
    EXPECT_EQ(view.maySelect(ctx.get()), 0);
    EXPECT_EQ(view.draw(ctx.get()), 0);
    std::vector<std::string> texts = logged("text ");
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.ends_with(" Need to select a waypoint first"); }));
    // The point looked for is the top of the dial, 65 above the centre at (320, 100).
    EXPECT_TRUE(logged("point 320 35 ").empty()) << "no dial";

    gfx_log_clear();
    // New data alone must not make a refused view draw.
    ctx->fix.newData = 1;
    view.refresh(ctx.get());
    EXPECT_TRUE(gfx_log().empty());
}

TEST_F(NavigateView, DialLabelsAndTheNameCentred)
{
    // The start column is half of what the name leaves free: 14 characters leave 50 of 64, so
    // column 25 and x 250. A name of 64 or more starts at 0, never at a negative x, and is logged
    // whole.
    struct Case {
        std::string name;
        int x;   // of the name, in pixels: 10 per large-font column
    } cases[] = {
        {"Target", (64 - 6) / 2 * 10},
        {"Harbour Bridge", (64 - 14) / 2 * 10},
        {std::string(64, 'x'), 0},
        {std::string(70, 'y'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Begins each case on a fresh screen; otherwise the dial of the case before could satisfy
        // the pixel checks.
        gfx_init(0);
        gfx_log_clear();
        ctx->settings.gotoWaypoint.name = c.name;
        EXPECT_EQ(view.maySelect(ctx.get()), 1);
        EXPECT_EQ(view.draw(ctx.get()), 1);
        EXPECT_TRUE(logged_line("text " + std::to_string(c.x) + " 11 10x11 c1 r0 " + c.name));
        // The dial: radius 65 around (320, 100).
        for (auto [x, y] : {std::pair{320, 35}, {320, 165}, {274, 53}, {366, 147}})
            EXPECT_EQ(gfx_pixel(x, y), 1) << x << "," << y;
        // The centre stays dark: the dial is a ring, and draw alone puts no needle on it.
        EXPECT_EQ(gfx_pixel(320, 100), 0);
        for (const char* label : {"Mag Course", "Mag Bearing", "Speed", "Distance", "Altitude", "ETE"}) {
            std::vector<std::string> texts = logged("text ");
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                    [&](const std::string& t) { return t.ends_with(std::string(" 16x12 c1 r0 ") + label); }))
                << label;
        }
    }
}

TEST_F(NavigateView, NeedleTipRelativeToTheCourse)
{
    // Angles run clockwise from straight up, so dx is 65 * sin and dy is -65 * cos. For 20 degrees
    // that is 22.2 and -61.1, giving 22 and -61. Both -340 and 380 come to the same 20 degrees.
    struct Case {
        const char* legend;
        int angle;
        int dx, dy;
    } cases[] = {
        {"dead ahead", 0, 0, -65},
        {"to the right", 90, 65, 0},
        {"behind", 180, 0, 65},
        {"to the left", 270, -65, 0},
        {"-340 is 20 degrees right of up", -340, 22, -61},
        {"above 360 turns on", 380, 22, -61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // A length of 0 takes the last needle away. Without it the next call would first draw the
        // previous case's needle again and log two lines instead of one.
        draw_needle(needle(), 0, 0, 0, 0);
        gfx_log_clear();
        draw_needle(needle(), 65, 320, 100, c.angle);
        std::vector<std::string> lines = logged("line ");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "line 320 100 " + std::to_string(320 + c.dx) + " " + std::to_string(100 + c.dy) + " c1 r3");
    }
}

TEST_F(NavigateView, NeedleReplacesItselfByExclusiveOr)
{
    // Set to a rule other than the needle's own, so that the check further down can tell whether
    // draw_needle restored it.
    gfx_rule_set(RULE_TEXT);
    draw_needle(needle(), 0, 0, 0, 0);
    draw_needle(needle(), 65, 320, 100, 0);
    // This pixel lies on the upright needle, 40 above the centre. It must go dark again once the
    // needle has turned to 90.
    EXPECT_EQ(gfx_pixel(320, 60), 1);
    gfx_log_clear();
    draw_needle(needle(), 65, 320, 100, 90);
    // The old needle drawn again, then the new one; the rule is given back.
    EXPECT_EQ(logged("line "), (std::vector<std::string>{"line 320 100 320 35 c1 r3", "line 320 100 385 100 c1 r3"}));
    EXPECT_EQ(gfx_get_rule(), RULE_TEXT);
    EXPECT_EQ(gfx_pixel(320, 60), 0);
    EXPECT_EQ(gfx_pixel(360, 100), 1);

    // A new draw of the view forgets the needle: the screen was cleared.
    ctx->settings.gotoWaypoint.name = "Target";
    view.draw(ctx.get());
    gfx_log_clear();
    draw_needle(needle(), 65, 320, 100, 0);
    // One line, not two: a remembered needle at 90 would have been drawn again, and on a cleared
    // screen exclusive or would make it appear instead of vanish.
    EXPECT_EQ(logged("line ").size(), 1u);
}

TEST_F(NavigateView, RefreshPointsTheNeedleAtTheWaypoint)
{
    // The needle's angle is the bearing less the course: 90 - 90 is up, 270 - 0 is left. For 0 -
    // 180 it makes no difference whether north counts as 0 or 360, as -180 and 180 both point
    // down.
    struct Case {
        const char* legend;
        int course, bearing;
        const char* line;
    } cases[] = {
        {"heading 90 toward bearing 90: up", 90, 90, "line 320 100 320 35 c1 r3"},
        {"heading 0 toward bearing 270: left", 0, 270, "line 320 100 255 100 c1 r3"},
        {"heading 180 toward bearing 0 (360): down", 180, 0, "line 320 100 320 165 c1 r3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        heading(c.course, c.bearing);
        view.draw(ctx.get());
        gfx_log_clear();
        view.refresh(ctx.get());
        EXPECT_TRUE(logged_line(c.line));
    }
}

TEST_F(NavigateView, RefreshValues)
{
    heading(90, 90);
    // Deliberately unlike the true course of 90, so that drawing the wrong one of the two shows.
    ctx->fix.magneticCourse = 5;
    ctx->fix.speed = 4;
    ctx->fix.magneticVariation = -3.5f;   // east
    // The speed and altitude cells show these texts as they are, leading blanks included. The time
    // to go comes from the numeric speed instead.
    std::strcpy(ctx->fix.speedText, "  4 MPH");
    std::strcpy(ctx->fix.altitudeText, "  331 FT");
    ctx->settings.distanceUnit = 1;   // NM
    view.draw(ctx.get());
    gfx_log_clear();
    view.refresh(ctx.get());
    // Columns of 16 pixels; rows of 17 from y 11.
    const char* expected[] = {
        "text 80 45 16x12 c1 r0 005\xF8",         // magnetic course
        "text 480 45 16x12 c1 r0 086\xF8",        // bearing 90 with 3.5 east: trunc(86.5)
        "text 48 96 16x12 c1 r0   4 MPH",
        "text 432 96 16x12 c1 r0   60.0 NM",
        "text 48 147 16x12 c1 r0   331 FT",
        "text 464 147 16x12 c1 r0 15:00",          // 60 NM at 4 knots
    };
    std::vector<std::string> texts = logged("text ");
    // Compares the whole list, so the order of the six cells is fixed and a seventh text would
    // fail.
    EXPECT_EQ(texts, std::vector<std::string>(std::begin(expected), std::end(expected)));

    // Standing on the waypoint, a course of 360: the needle at -course.
    ctx->fix.latitude = ctx->settings.gotoWaypoint.latitude;
    ctx->fix.longitude = ctx->settings.gotoWaypoint.longitude;
    ctx->fix.magneticCourse = 360;
    // The true course differs from the magnetic 360, which shows that the needle follows the true
    // one.
    ctx->fix.trueCourse = 45;
    ctx->fix.newData = 1;
    ctx->settings.distanceUnit = 0;
    gfx_log_clear();
    view.refresh(ctx.get());
    // A course of 360 is shown as 360 and not folded to 000.
    EXPECT_TRUE(logged_line("text 80 45 16x12 c1 r0 360\xF8"));
    EXPECT_TRUE(logged_line("text 432 96 16x12 c1 r0    0.0 SM"));
    // No distance is left, so the time to go is zero.
    EXPECT_TRUE(logged_line("text 464 147 16x12 c1 r0 00:00"));
    // At -45 degrees both offsets are 65 * 0.707 = 45.96, cut to 45 and not rounded: 320 - 45 and
    // 100 - 45.
    EXPECT_TRUE(logged_line("line 320 100 275 55 c1 r3"));

    // Without new data nothing changes.
    ctx->fix.newData = 0;
    gfx_log_clear();
    view.refresh(ctx.get());
    EXPECT_TRUE(gfx_log().empty());
}

TEST_F(NavigateView, WaypointWithoutANumberedPositionStillDrawsTheNeedle)
{
    // A hand-edited waypoint file can give "nan" or "inf" for a number: it
    // reads as 0, here the fix's own place, so the distance is a number.
    for (const char* line : {"nan 0 0 Broken", "inf -0 0 Broken", "0 nan 0 Broken", "-nan 1e39 -inf Broken"}) {
        SCOPED_TRACE(line);
        Waypoint& w = ctx->settings.gotoWaypoint;
        w.name = "Broken";
        // The last line's 1e39 is written as an ordinary number but exceeds the largest float,
        // about 3.4e38. It must end as 0 just as the words do, or the distance below would not be
        // 0.0.
        waypoint_line_parse(line, &w);
        // With a course of 90, a needle at -course points left and cannot be mistaken for one left
        // at 0, straight up.
        ctx->fix.trueCourse = 90;
        ctx->fix.speed = 4;
        ctx->fix.newData = 1;
        view.draw(ctx.get());
        gfx_log_clear();
        view.refresh(ctx.get());
        // No bearing to such a place: the needle at -course, as on the waypoint.
        EXPECT_TRUE(logged_line("line 320 100 255 100 c1 r3"));
        EXPECT_TRUE(logged_line("text 480 45 16x12 c1 r0 000\xF8"));
        const std::vector<std::string> texts = logged("text ");
        EXPECT_NE(std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.find("   0.0 SM") != std::string::npos; }),
                  texts.end());
        // Covers every text drawn, so a nan in a cell not named above fails as well.
        for (const std::string& t : texts) EXPECT_EQ(t.find("nan"), std::string::npos) << t;
    }
}

}  // namespace
