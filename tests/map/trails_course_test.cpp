// Marks and lines over the map: the trail ring, the waypoint overlay with its
// filter and area rules, the course and waypoint lines, the info line and
// the navigation panel, all driven through the Map view on a white map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "map/map_view_fixture.h"
#include "map/pcx_map.h"
#include "pcx_fixture.h"
#include "platform/host/keys.h"
#include "platform/host/memory.h"
#include "platform/screen/screen.h"
#include "shell/record/app_context.h"
#include "support/program_run.h"
#include "views/course_panel.h"
#include "views/map_calibration.h"
#include "views/map_view.h"
#include "views/trails_overlay.h"
#include "views/views_register.h"

namespace {

// N 45 31.6667, W 122 45; 20 columns and 30 rows a minute.

class MapMarks : public MapViewFixture {
protected:
    void SetUp() override
    {
        MapViewFixture::SetUp();
        map = dir.file("area.pcx");
        write_file(map, bytes_text(pcx_file(1280, 400, [](int, int) { return 0; })));
        map_write_calibration(map, AREA_CALIBRATION);
        ctx->settings.mapFile = map;
    }
    // The position of a map pixel's centre, so that it projects back onto it.
    static std::pair<float, float> at_pixel(int x, int y)
    {
        const MapCalibration& c = AREA_CALIBRATION;
        return {c.topLatitude + (y + 0.5f) / c.rowsPerMinute, c.leftLongitude + (x + 0.5f) / c.columnsPerMinute};
    }
    void fix_at_pixel(int x, int y)
    {
        auto [lat, lon] = at_pixel(x, y);
        ctx->fix.latitude = lat;
        ctx->fix.longitude = lon;
        ctx->fix.newData = 1;
        view.refresh(ctx.get());
    }
    void open() { ASSERT_EQ(view.draw(ctx.get()), 1); }
    void set_goto(const char* name, int x, int y)
    {
        auto [lat, lon] = at_pixel(x, y);
        ctx->settings.gotoWaypoint.name = name;
        ctx->settings.gotoWaypoint.latitude = lat;
        ctx->settings.gotoWaypoint.longitude = lon;
        ctx->gotoChanged = 1;
    }
    int screen_x(int mapX) const { return mapX - s->live.originX + s->window.x; }
    int screen_y(int mapY) const { return mapY - s->live.originY + s->window.y; }
    // The 13 pixels of a diamond all black.
    static bool marker_at(int x, int y)
    {
        static const int shape[][2] = {{0, -2}, {-1, -1}, {0, -1}, {1, -1}, {-2, 0}, {-1, 0}, {0, 0},
                                       {1, 0},  {2, 0},   {-1, 1}, {0, 1},  {1, 1},  {0, 2}};
        for (const auto& d : shape)
            if (!gfx_pixel(x + d[0], y + d[1])) return false;
        return true;
    }
    int black_in_window() const
    {
        int n = 0;
        for (int y = s->window.y; y < s->window.y + s->window.height; ++y)
            for (int x = s->window.x; x < s->window.x + s->window.width; ++x) n += gfx_pixel(x, y);
        return n;
    }
    // Texts drawn, without their drawing rule: the cursor readout leaves
    // rule 8 set, and text cells are opaque under rules 0 and 8 alike.
    std::vector<std::string> texts() const
    {
        static const std::regex rule(" r[0-9]+ ");
        std::vector<std::string> out;
        for (const std::string& l : gfx_log())
            if (l.rfind("text", 0) == 0) out.push_back(std::regex_replace(l, rule, " ", std::regex_constants::format_first_only));
        return out;
    }
    bool logged(const std::string& line) const
    {
        auto t = texts();
        return std::find(t.begin(), t.end(), line) != t.end();
    }
    std::vector<std::string> overlay_names() const
    {
        std::vector<std::string> out;
        for (const OverlayWaypoint* e = s->overlay; e; e = e->next) out.push_back(e->name);
        return out;
    }

    std::string map;
};

// ---- Trail ------------------------------------------------------------------

TEST_F(MapMarks, TrailRingWrapsAndARepaintShowsOnlyTheStoredPoints)
{
    ctx->settings.numTrails = 3;
    open();
    ASSERT_EQ(s->trailCount, 3);
    const int points[4][2] = {{100, 50}, {120, 60}, {140, 70}, {160, 80}};
    for (const auto& p : points) fix_at_pixel(p[0], p[1]);
    EXPECT_EQ(s->trail[0].x, 160);
    EXPECT_EQ(s->trail[0].y, 80);
    EXPECT_EQ(s->trail[1].x, 120);
    EXPECT_EQ(s->trail[2].x, 140);
    EXPECT_EQ(s->trailNext, 1);
    // The overwritten point's marker stays until the next repaint.
    for (const auto& p : points) EXPECT_TRUE(marker_at(screen_x(p[0]), screen_y(p[1])));
    s->forceRecentre = 1;
    fix_at_pixel(160, 80);   // same pixel: repaint, no new point
    EXPECT_EQ(s->trailNext, 1);
    EXPECT_FALSE(marker_at(screen_x(100), screen_y(50)));
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(marker_at(screen_x(points[i][0]), screen_y(points[i][1])));
    EXPECT_EQ(black_in_window(), 3 * 13);
}

TEST_F(MapMarks, TrailLengthIsLimitedAndZeroMeansNoTrail)
{
    struct Case {
        int16_t numTrails;
        int16_t count;
    } cases[] = {{0, 0}, {-5, 0}, {1, 1}, {16383, 16383}, {20000, 16383}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numTrails);
        ctx->settings.numTrails = c.numTrails;
        ctx->fix.latitude = ctx->fix.longitude = 0.0f;   // no position yet when drawn
        open();
        EXPECT_EQ(s->trailCount, c.count);
        EXPECT_EQ(s->trail != nullptr, c.count > 0);
        if (c.count) {
            EXPECT_EQ(s->trail[c.count - 1].x, -1);
        }
        fix_at_pixel(200, 100);
        EXPECT_EQ(s->trailNext, c.count ? 1 : 0);
        EXPECT_EQ(black_in_window(), c.count ? 13 : 0);
    }
}

TEST_F(MapMarks, ExclusiveOrMarkerErasesItselfAndTheViewStartsAFreshTrailOnReopening)
{
    draw_marker(20, 20);   // replace rule: the plain shape
    EXPECT_TRUE(marker_at(20, 20));
    int n = 0;
    for (int y = 15; y < 26; ++y)
        for (int x = 15; x < 26; ++x) n += gfx_pixel(x, y);
    EXPECT_EQ(n, 13);

    ctx->settings.numTrails = 4;
    open();
    fix_at_pixel(100, 50);
    fix_at_pixel(100, 50);   // unchanged pixel: no point
    EXPECT_EQ(s->trailNext, 1);
    view_key(ctx.get(), key_code_for_char('n'));   // the panel toggle starts afresh
    EXPECT_EQ(s->trailNext, 0);
    EXPECT_EQ(s->trail[0].x, -1);
}

// ---- Overlay ----------------------------------------------------------------

class MapOverlay : public MapMarks {
protected:
    void SetUp() override
    {
        MapMarks::SetUp();
        ctx->settings.flags = FLAG_SHOW_WAYPOINTS;
        // Inside the map unless said otherwise.
        ctx->settings.masterWaypointsFile = dir.file("master.wpt");
        write_file(ctx->settings.masterWaypointsFile,
                   "4525.0 12200.0 10 Plain Spring\r\n"
                   "4526.0 12201.0 10 @Fuel Gas station\n"
                   "4527.0 12202.0 10 @HotFUELstop Truck stop\n"
                   "4528.0 12203.0 10 @food Diner\n"
                   "4529.0 12204.0 10\n"                    // no name: not a waypoint
                   "4000.0 12200.0 10 South Beyond\n"       // south of the map
                   "4525.0\t12205.0\t10\tOld Mill\n");
        ctx->settings.userWaypointsFile = dir.file("missing.wpt");   // skipped silently
    }
};

TEST_F(MapOverlay, FilterPassesTagsByTextInAnyCaseAndAlwaysTheUntaggedLines)
{
    struct Case {
        const char* filter;
        std::set<std::string> names;
        const char* stored;
    } cases[] = {
        {"", {"Plain", "Gas", "Truck", "Diner", "Old"}, ""},
        {"!fuel", {"Plain", "Diner", "Old"}, "!fuel"},
        {"Fuel", {"Plain", "Gas", "Truck", "Old"}, "fuel"},
        {"!FOOD", {"Plain", "Gas", "Truck", "Old"}, "!food"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        ctx->settings.waypointFilter = c.filter;
        ctx->waypointsChanged = 1;
        open();
        std::vector<std::string> got = overlay_names();
        EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), c.names);
        EXPECT_EQ(got.size(), c.names.size());
        EXPECT_EQ(ctx->settings.waypointFilter, c.stored);
        EXPECT_EQ(ctx->waypointsChanged, 0);
    }
    // New entries go to the front: the file's last match heads the list.
    EXPECT_EQ(overlay_names().front(), "Old");
}

TEST_F(MapOverlay, WaypointsAreMarkedAndLabelledWhereTheyLie)
{
    ctx->waypointsChanged = 1;
    open();
    const OverlayWaypoint* old = s->overlay;
    ASSERT_STREQ(old->name, "Old");
    // W 122 05 is 40 minutes, 800 columns, east of the left edge.
    EXPECT_EQ(old->x, 800);
    EXPECT_EQ(old->y, 200);
    gfx_log_clear();
    gfx_log_enable(true);
    s->forceRecentre = 1;
    fix_at_pixel(860, 200);
    int sx = screen_x(old->x), sy = screen_y(old->y);
    EXPECT_TRUE(marker_at(sx, sy));
    EXPECT_TRUE(logged("text " + std::to_string(sx + 5) + " " + std::to_string(sy - 3) + " 8x8 c0 Old"));
}

TEST_F(MapOverlay, MapEdgesAreIncludedAndAHundredthOfAMinuteBeyondIsNot)
{
    ctx->settings.flags = 0;
    ctx->waypointsChanged = 1;
    open();
    EXPECT_FLOAT_EQ(s->overlayRight, 7365.0f + 1279 / -20.0f);
    EXPECT_FLOAT_EQ(s->overlayBottom, AREA_CALIBRATION.topLatitude + 399 / -30.0f);
    struct Case {
        float latitude, longitude;
        bool taken;
    } cases[] = {
        {2725.0f, s->overlayRight, true},
        {2725.0f, s->overlayRight - 0.01f, false},
        {2725.0f, s->overlayLeft, true},
        {2725.0f, s->overlayLeft + 0.01f, false},
        {s->overlayTop, 7320.0f, true},
        {s->overlayBottom, 7320.0f, true},
        {s->overlayBottom - 0.01f, 7320.0f, false},
    };
    for (const Case& c : cases) {
        overlay_free(s);
        char name[] = "Edge";
        overlay_add(ctx.get(), c.latitude, c.longitude, name);
        EXPECT_EQ(s->overlay != nullptr, c.taken) << c.latitude << " " << c.longitude;
    }
}

TEST_F(MapOverlay, GotoWaypointIsShownRingedEvenWithShowWaypointsOff)
{
    ctx->settings.flags = 0;
    ctx->waypointsChanged = 1;
    set_goto("Home Base", 300, 100);
    open();
    ASSERT_EQ(overlay_names(), std::vector<std::string>{"Home"});
    EXPECT_EQ(ctx->settings.gotoWaypoint.name, "Home Base");   // the copy was cut, not the setting
    // Drawn on a clean window, away from the lines that lead to it.
    gfx_fill_rect(0, s->window.y, 639, s->window.y + s->window.height - 1, COLOR_WHITE);
    overlay_draw(ctx.get(), s->live, s->window);
    int sx = screen_x(300), sy = screen_y(100);
    EXPECT_TRUE(marker_at(sx, sy));
    for (int r : {9, 10}) {
        EXPECT_TRUE(gfx_pixel(sx, sy - r)) << r;
        EXPECT_TRUE(gfx_pixel(sx, sy + r)) << r;
    }
    EXPECT_TRUE(gfx_pixel(sx - 10, sy));

    // A new goto alone goes in front of the list, which stays.
    set_goto("Camp", 400, 100);
    ctx->settings.flags = FLAG_SHOW_WAYPOINTS;
    view.draw(ctx.get());
    EXPECT_EQ(overlay_names(), (std::vector<std::string>{"Camp", "Home"}));
}

TEST_F(MapOverlay, WaypointSavedAtTheCursorJoinsTheOverlayAtOnce)
{
    ctx->settings.userWaypointsFile = dir.file("user.wpt");
    ctx->waypointsChanged = 1;
    open();
    view_key(ctx.get(), KEY_VIEW_BASE);   // Move
    s->cursor.x = 400, s->cursor.y = 120;
    for (char c : std::string("Mill Race")) key_queue_push(key_code_for_char(c));
    key_queue_push(KEY_F10);
    view_key(ctx.get(), KEY_F1);   // SaveWay
    ASSERT_FALSE(overlay_names().empty());
    EXPECT_EQ(overlay_names().back(), "Mill");   // the user file is read first
    EXPECT_EQ(ctx->waypointsChanged, 0);
    const OverlayWaypoint* mill = s->overlay;
    while (mill->next) mill = mill->next;
    EXPECT_NEAR(mill->x, 400, 1);
    EXPECT_NEAR(mill->y, 120, 1);
    EXPECT_TRUE(marker_at(mill->x - s->cursor.originX + s->window.x, mill->y - s->cursor.originY + s->window.y));
}

// ---- Course and waypoint lines ------------------------------------------------

TEST(MapClip, EndPointsAreMovedOntoTheWindowAlongTheLine)
{
    MapWindow w;
    w.x = 0, w.y = 11, w.width = 640, w.height = 167;
    struct Case {
        int32_t px, py, ax, ay, wantX, wantY;
    } cases[] = {
        {1100, 90, 300, 90, 639, 90},             // course 90
        {885, -471, 320, 94, 403, 11},            // course 45 past the top
        {320, 894, 320, 94, 320, 177},            // straight down
        {-480, 94, 320, 94, 0, 94},               // straight left
        {100, 50, 320, 94, 100, 50},              // inside: unchanged
        // Far off: the products need more than 32 bits.
        {2000000000, -2000000000, 320, 94, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t x = c.px, y = c.py;
        clip_to_window(w, &x, &y, c.ax, c.ay);
        if (c.px == 2000000000) {
            EXPECT_EQ(y, 11);
            EXPECT_GT(x, 320);
            EXPECT_LE(x, 639);
            continue;
        }
        EXPECT_EQ(x, c.wantX) << c.px << "," << c.py;
        EXPECT_EQ(y, c.wantY) << c.px << "," << c.py;
    }
}

TEST_F(MapMarks, TurningLeavesExactlyOneCourseLine)
{
    ctx->settings.flags = FLAG_SHOW_COURSE_LINE;
    open();
    ctx->fix.trueCourse = 90;
    fix_at_pixel(300, 100);
    int sx = screen_x(300), sy = screen_y(100);
    EXPECT_EQ(s->courseEndX, 639);
    EXPECT_EQ(s->courseEndY, sy);
    EXPECT_EQ(s->lineStartX, sx);
    EXPECT_TRUE(gfx_pixel(500, sy));
    ctx->fix.trueCourse = 180;
    fix_at_pixel(300, 100);
    EXPECT_NEAR(s->courseEndX, sx, 1);   // cos 90 in floats is not quite 0
    EXPECT_EQ(s->courseEndY, s->window.y + s->window.height - 1);
    EXPECT_FALSE(gfx_pixel(500, sy));
    EXPECT_EQ(black_in_window(), s->courseEndY - sy + 1);
    // Off again: the line is erased and forgotten.
    ctx->settings.flags = 0;
    fix_at_pixel(300, 100);
    EXPECT_EQ(black_in_window(), 0);
    EXPECT_EQ(s->courseEndX, 0);
    EXPECT_EQ(s->courseEndY, 0);
}

TEST_F(MapMarks, WaypointLineIsDashedAndEndsOnTheEdgeTowardsAFarWaypoint)
{
    ctx->settings.flags = 0;
    open();
    // 100 km east, 54 minutes: far beyond this map's right edge.
    auto [lat, lon] = at_pixel(300, 100);
    ctx->settings.gotoWaypoint = Waypoint{"Far", lat, lon - 54.0f, 0};
    ctx->fix.trueCourse = 0;
    fix_at_pixel(300, 100);
    int sy = screen_y(100);
    EXPECT_EQ(s->waypointEndX, 639);
    EXPECT_EQ(s->waypointEndY, sy);
    int on = 0;
    for (int x = screen_x(300) + 1; x < 640; ++x) on += gfx_pixel(x, sy);
    EXPECT_GT(on, 100);
    EXPECT_LT(on, 300);   // dashed, not solid
    // The course line is drawn too while a goto waypoint is set.
    EXPECT_NEAR(s->courseEndX, screen_x(300), 1);
    EXPECT_EQ(s->courseEndY, s->window.y);

    // The other side of the world on a very detailed map: the end point
    // lies millions of pixels off and still clips onto the right edge.
    ctx->settings.gotoWaypoint.longitude = lon - 10000.0f;
    s->live.info.calibration.columnsPerMinute = -5000.0f;
    s->live.info.calibration.rowsPerMinute = -5000.0f;
    draw_position(ctx.get(), s->live, s->window);
    EXPECT_EQ(s->waypointEndX, 639);
    EXPECT_GE(s->waypointEndY, s->window.y);
    EXPECT_LT(s->waypointEndY, s->window.y + s->window.height);
}

// ---- Info line and panel ------------------------------------------------------

TEST_F(MapMarks, InfoLineNamesTheWaypointWithBearingDistanceAndTime)
{
    ctx->settings.flags = 0;
    set_goto("Old Mill", 300, 100);
    open();
    EXPECT_EQ(s->window.y, 22);
    gfx_log_clear();
    gfx_log_enable(true);
    // Due south of the waypoint, 1.5 minutes, at 3 mph.
    ctx->fix.speed = 3.0f;
    fix_at_pixel(300, 145);
    std::string text = "Old Mill | BRG 360\xF8 |    1.7 SM | ETE 00:34";
    EXPECT_TRUE(logged("text " + std::to_string((640 - text.size() * 8) / 2) + " 11 8x8 c1 " + text));

    // A long name is cut to 45 characters.
    ctx->settings.gotoWaypoint.name = std::string(60, 'W');
    gfx_log_clear();
    fix_at_pixel(300, 146);
    auto t = texts();
    ASSERT_FALSE(t.empty());
    EXPECT_NE(t.back().find(" " + std::string(45, 'W') + " | BRG"), std::string::npos);
}

TEST_F(MapMarks, CursorModeShowsTheWayFromTheCursorAndBlanksTheLineWhenLeft)
{
    ctx->settings.flags = 0;
    set_goto("Old Mill", 300, 100);
    open();
    fix_at_pixel(300, 145);
    gfx_log_clear();
    gfx_log_enable(true);
    view_key(ctx.get(), KEY_VIEW_BASE);   // Move
    // From the cursor, where the live position is, with no speed.
    EXPECT_TRUE(logged("text 148 11 8x8 c1 Old Mill | BRG 000\xF8 |    1.7 SM | ETE 00:00"));
    gfx_log_clear();
    view_key(ctx.get(), KEY_ESC);
    EXPECT_TRUE(logged("text 0 11 8x8 c1 " + std::string(80, ' ')));
}

TEST_F(MapMarks, PanelFrameAndNeedleFollowTheWaypointRelativeToTheCourse)
{
    ctx->settings.flags = FLAG_MAP_STATE;
    set_goto("Home", 300, 100);
    gfx_log_enable(true);
    open();
    EXPECT_EQ(s->window.width, 426);
    EXPECT_TRUE(logged("text 450 27 10x11 c1 CRS"));
    EXPECT_TRUE(logged("text 590 27 10x11 c1 BRG"));
    EXPECT_TRUE(logged("text 450 155 10x11 c1 ETE"));
    int r = s->window.height / 4, cy = s->window.y + r;
    EXPECT_TRUE(gfx_pixel(533, cy - r));   // the dial

    struct Case {
        int16_t course;
        int wantX, wantY;
    } cases[] = {{0, 0, -r}, {180, 0, r}, {90, -r, 0}};   // ahead, behind, to the left
    for (const Case& c : cases) {
        SCOPED_TRACE(c.course);
        ctx->fix.trueCourse = c.course;
        fix_at_pixel(300, 145);   // the waypoint lies due north
        EXPECT_NEAR(s->needleX, c.wantX, 1);
        EXPECT_NEAR(s->needleY, c.wantY, 1);
        // Only the new needle: the old one was erased.
        EXPECT_TRUE(gfx_pixel(533 + s->needleX * 3 / 4, cy + s->needleY * 3 / 4));
        int onNeedleUp = gfx_pixel(533, cy - r * 3 / 4);
        EXPECT_EQ(onNeedleUp, c.course == 0 ? 1 : 0);
    }
}

TEST_F(MapMarks, PanelInCursorModeBlanksTheLiveReadouts)
{
    ctx->settings.flags = FLAG_MAP_STATE;
    set_goto("Home", 300, 100);
    open();
    std::snprintf(ctx->fix.speedText, sizeof ctx->fix.speedText, "%s", "  3 MPH");
    std::snprintf(ctx->fix.altitudeText, sizeof ctx->fix.altitudeText, "%s", "   12 FT");
    ctx->fix.magneticCourse = 7;
    gfx_log_enable(true);
    fix_at_pixel(300, 145);
    EXPECT_TRUE(logged("text 450 43 10x11 c1 007\xF8"));
    EXPECT_TRUE(logged("text 530 107 10x11 c1   3 MPH"));
    EXPECT_TRUE(logged("text 510 123 10x11 c1    12 FT"));
    gfx_log_clear();
    view_key(ctx.get(), KEY_VIEW_BASE);
    EXPECT_TRUE(logged("text 590 43 10x11 c1 000\xF8"));
    EXPECT_TRUE(logged("text 500 139 10x11 c1    1.7 SM"));
    EXPECT_TRUE(logged("text 450 43 10x11 c1     "));
    EXPECT_TRUE(logged("text 530 107 10x11 c1        "));
    EXPECT_TRUE(logged("text 510 123 10x11 c1         "));
    EXPECT_TRUE(logged("text 500 155 10x11 c1      "));
}

}  // namespace
