// The Map view: the map painted around the position with the marker on it,
// the scrolling rule, cursor and calibration modes, and changing among the
// calibrated maps of a folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "map/map_view_fixture.h"
#include "map/map_window.h"
#include "map/pcx_map.h"
#include "pcx_fixture.h"
#include "platform/host/keys.h"
#include "platform/host/memory.h"
#include "platform/screen/screen.h"
#include "shell/record/app_context.h"
#include "support/program_run.h"
#include "views/map_calibration.h"
#include "views/map_view.h"
#include "views/trails_overlay.h"
#include "views/views_register.h"

namespace {

// The test map's calibration: N 45 31.6667, W 122 45; 20 columns and 30 rows a minute.
constexpr MapCalibration AREA = AREA_CALIBRATION;

// Adds two ways to look at the result: the pixels now on the screen, and the drawing log, which
// tells whether anything was painted at all. The second matters where a repaint would leave the
// same picture.
class MapView : public MapViewFixture {
protected:
    // Every pixel of the window shows the map from (originX, originY), white beyond it.
    bool window_shows(const MapWindow& w, int originX, int originY, int width, int height, int invert = 0) const
    {
        for (int y = 0; y < w.height; ++y)
            for (int x = 0; x < w.width; ++x) {
                int mx = originX + x, my = originY + y;
                // Inversion applies to the map's own pixels only; the area past its last column or
                // row stays 0 either way.
                int want = (mx < width && my < height) ? (map_pattern(mx, my) ^ invert) : 0;
                if (gfx_pixel(w.x + x, w.y + y) != want) return false;
            }
        return true;
    }
    // Counts log entries, so logging has to be on. The tests compare it only with 0, and so do not
    // depend on how many entries one repaint makes.
    int paints() const
    {
        const auto& log = gfx_log();
        return static_cast<int>(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("image", 0) == 0; }));
    }
    // Looks at text entries alone, so a name that appears in some other kind of entry does not
    // match.
    bool logged_text(const std::string& part) const
    {
        for (const std::string& l : gfx_log())
            if (l.rfind("text", 0) == 0 && l.find(part) != std::string::npos) return true;
        return false;
    }
    void type(const std::string& text)
    {
        for (char c : text) key_queue_push(key_code_for_char(c));
    }
};

// The order of the extra keys matters: the first answers to KEY_VIEW_BASE and the second to
// KEY_VIEW_BASE + 1, which is how the other tests press Move and Calib. A null ends the list.
TEST_F(MapView, RecordValues)
{
    EXPECT_STREQ(view.shortName, "Map");
    EXPECT_STREQ(view.title, "Map");
    EXPECT_STREQ(view.menuLabel, "&Map");
    EXPECT_STREQ(view.extraKeys[0], "Move");
    EXPECT_STREQ(view.extraKeys[1], "Calib");
    EXPECT_EQ(view.extraKeys[2], nullptr);
    EXPECT_NE(s, nullptr);
}

// No fix has arrived yet, so the map is shown from its corner. It is larger than the 640 x 167
// window, so every pixel compared here is a map pixel.
TEST_F(MapView, DrawPaintsTheMapFromItsTopLeftWithTheMarkerOnIt)
{
    open(write_map("area.pcx", 1280, 400, &AREA));
    EXPECT_STREQ(view.statusText, "area");
    EXPECT_EQ(s->window.x, 0);
    EXPECT_EQ(s->window.y, 11);
    EXPECT_EQ(s->window.width, 640);
    EXPECT_EQ(s->window.height, 167);
    EXPECT_TRUE(window_shows(s->window, 0, 0, 1280, 400));
    EXPECT_TRUE(gfx_cursor_visible());
    EXPECT_EQ(s->calibrating, 0);
    EXPECT_EQ(s->cursorMode, 0);
    EXPECT_EQ(ctx->mapMarkerDrawn, 1);
}

// Calls draw directly because open() insists on success. The queued Enter closes the error box,
// and afterwards the view also refuses to be selected.
TEST_F(MapView, MapThatCannotBeOpenedIsReportedAndRefused)
{
    ctx->settings.mapFile = dir.file("missing.pcx");
    gfx_log_enable(true);
    key_queue_push(KEY_ENTER);
    EXPECT_EQ(view.draw(ctx.get()), 0);
    EXPECT_TRUE(logged_text("Problem opening map file:"));
    EXPECT_TRUE(logged_text(dir.file("missing.pcx")));
    EXPECT_EQ(view.maySelect(ctx.get()), 0);
}

TEST_F(MapView, AColourPcxIsReportedByNameAndRefused)
{
    // Starts from a valid one-bit file and changes two header bytes: offset 3 holds the bits per
    // pixel of a plane, offset 65 the number of planes.
    std::vector<uint8_t> colour = pcx_file(200, 100, map_pattern);
    colour[3] = 8;   // ImageMagick's default: 8 bits in each of 3 planes
    colour[65] = 3;
    std::string path = dir.file("photo.pcx");
    write_file(path, bytes_text(colour));
    // Calibrated, so that the refusal can only come from the format; a map without calibration is
    // turned down by maySelect too.
    map_write_calibration(path, AREA);
    ctx->settings.mapFile = path;
    gfx_log_enable(true);
    key_queue_push(KEY_ENTER);
    EXPECT_EQ(view.draw(ctx.get()), 0);
    EXPECT_TRUE(logged_text("Problem opening map file:"));
    EXPECT_TRUE(logged_text(path + ": not a one-bit PCX map"));
    EXPECT_EQ(view.maySelect(ctx.get()), 0);
}

// The view is never drawn here: maySelect judges the map file named in the settings at the moment
// it is asked.
TEST_F(MapView, SpaceSkipsAMapThatIsNotCalibrated)
{
    ctx->settings.mapFile = write_map("plain.pcx", 200, 100, nullptr);
    EXPECT_EQ(view.maySelect(ctx.get()), 0);
    ctx->settings.mapFile = write_map("area.pcx", 200, 100, &AREA);
    EXPECT_EQ(view.maySelect(ctx.get()), 1);
}

// The two bits work as an exclusive or, so a map stored inverted looks normal again once the
// setting is on.
TEST_F(MapView, MapsOwnInvertBitAndTheInvertSettingCancelOut)
{
    struct Case {
        const char* legend;
        uint8_t mapFlags;
        int16_t settingFlags;
        int inverted;
    } cases[] = {
        {"neither", 0, 0, 0},
        {"the map's own bit", MAP_FLAG_INVERT, 0, 1},
        {"the Invert setting", 0, 2, 1},
        {"both", MAP_FLAG_INVERT, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        MapCalibration calibration = AREA;
        calibration.flags = c.mapFlags;
        ctx->settings.flags = c.settingFlags;
        // The same file is written anew for each case, so opening it has to take the flags from
        // the file again and not from the case before.
        open(write_map("area.pcx", 1280, 400, &calibration));
        EXPECT_TRUE(window_shows(s->window, 0, 0, 1280, 400, c.inverted));
    }
}

TEST_F(MapView, WindowLayoutAndScrollBox)
{
    // A distance of 25 percent leaves 160 of 640 columns on each side. Of the 167 rows it takes
    // 41, rounded down, so the box runs from 11 + 41 = 52 to 178 - 41 = 137.
    MapWindow w = map_window_layout(640, 8, 25, false);
    EXPECT_EQ(w.scrollLeft, 160);
    EXPECT_EQ(w.scrollRight, 480);
    EXPECT_EQ(w.scrollTop, 52);
    EXPECT_EQ(w.scrollBottom, 137);
    // The info line above the map while a goto waypoint is set.
    MapWindow below = map_window_layout(426, 8, 0, true);
    // The info line takes 11 rows from the top: the window starts at 22 instead of 11 and is 156
    // high instead of 167, so its bottom edge stays where it was.
    EXPECT_EQ(below.y, 22);
    EXPECT_EQ(below.height, 156);
    EXPECT_EQ(below.width, 426);
    // With ScrollDist 0 the box is the window: its last column and row.
    EXPECT_EQ(below.scrollLeft, 0);
    EXPECT_EQ(below.scrollRight, 425);
    EXPECT_EQ(below.scrollTop, 22);
    EXPECT_EQ(below.scrollBottom, 22 + 156 - 1);
    // So a position one column past the window recentres the map.
    MapWindow edge = map_window_layout(640, 8, 0, false);
    MapPlacement p;
    p.info.width = 1280;
    p.info.height = 400;
    p.x = 640;
    p.y = 80;
    EXPECT_EQ(map_keep_in_view(write_map("area.pcx", 1280, 400, &AREA), &p, edge, 0, 0), 1);
    // Column 640 in the middle of a 640-wide window puts the origin at 640 - 320.
    EXPECT_EQ(p.originX, 320);
}

// A position past the box moves the window only if there is more map on that side. Recentring puts
// it in the middle: x 1000 gives 1000 - 320 = 680, and y 200 gives 200 - 83 = 117. The column is
// then rounded down to a multiple of 8, because a byte of a one-bit map holds 8 pixels: 481 - 320
// = 161 becomes 160.
TEST_F(MapView, ScrollingRule)
{
    std::string path = write_map("area.pcx", 1280, 400, &AREA);
    MapWindow w = map_window_layout(640, 8, 25, false);
    struct Case {
        const char* legend;
        int mapWidth;
        int x, y, originX, originY, force;
        int repainted, wantX, wantY, wantOriginX, wantOriginY;
    } cases[] = {
        {"right of the scroll box recentres", 1280, 481, 80, 0, 0, 0, 1, 481, 80, 160, 0},
        {"on the scroll box edge stays", 1280, 480, 80, 0, 0, 0, 0, 480, 80, 0, 0},
        {"left edge of the map shown: x 0 stays", 1280, 0, 80, 0, 0, 0, 0, 0, 80, 0, 0},
        {"map's last column shown: no scroll right", 1280, 1279, 80, 640, 0, 0, 0, 1279, 80, 640, 0},
        {"below the box on a map taller than the window", 1280, 100, 200, 0, 0, 0, 1, 100, 200, 0, 117},
        {"recentre on x 100 stops at origin 0", 1280, 100, 80, 0, 0, 1, 1, 100, 80, 0, 0},
        {"recentre on x 1000", 1280, 1000, 80, 0, 0, 1, 1, 1000, 80, 680, 0},
        {"recentre on x 1003 snaps to a byte", 1280, 1003, 80, 0, 0, 1, 1, 1003, 80, 680, 0},
        {"west of the map clamps to column 0", 1280, -50, 80, 0, 0, 0, 0, 0, 80, 0, 0},
        {"south of the map clamps to the last row", 1280, 100, 900, 0, 240, 0, 0, 100, 399, 0, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        MapPlacement p;
        p.info.width = c.mapWidth;
        p.info.height = 400;
        p.info.calibration = AREA;
        // The origin is part of the starting state, since whether a position is past the box
        // depends on where the window stands.
        p.x = c.x, p.y = c.y, p.originX = c.originX, p.originY = c.originY;
        EXPECT_EQ(map_keep_in_view(path, &p, w, 0, c.force), c.repainted);
        EXPECT_EQ(p.x, c.wantX);
        EXPECT_EQ(p.y, c.wantY);
        EXPECT_EQ(p.originX, c.wantOriginX);
        EXPECT_EQ(p.originY, c.wantOriginY);
        // Without a repaint the screen still holds what an earlier case painted, so there is
        // nothing to compare.
        if (c.repainted) {
            EXPECT_TRUE(window_shows(w, p.originX, p.originY, 1280, 400));
        }
    }
}

TEST_F(MapView, FixesMoveTheMarkerAndRepaintOnlyPastTheScrollBox)
{
    ctx->settings.scrollDist = 25;
    open(write_map("area.pcx", 1280, 400, &AREA));
    // The first fix recentres on the position whatever the box says.
    gfx_log_clear();
    gfx_log_enable(true);
    fix_at(AREA_CALIBRATION.topLatitude - 80 / 30.0f, AREA_CALIBRATION.leftLongitude - 400 / 20.0f);   // map (400, 80)
    // 400 - 320, already a multiple of 8.
    EXPECT_EQ(s->live.originX, 80);
    EXPECT_GT(paints(), 0);
    // The first fix uses up the forced recentring; from here on the scroll box decides.
    EXPECT_EQ(s->forceRecentre, 0);
    gfx_log_clear();
    // map (500, 80): screen x 420
    fix_at(AREA_CALIBRATION.topLatitude - 80 / 30.0f, AREA_CALIBRATION.leftLongitude - 500 / 20.0f);
    EXPECT_EQ(paints(), 0);
    EXPECT_EQ(s->live.x, 500);
    // screen x 620: past the box
    fix_at(AREA_CALIBRATION.topLatitude - 80 / 30.0f, AREA_CALIBRATION.leftLongitude - 700 / 20.0f);
    EXPECT_GT(paints(), 0);
    // 700 - 320 = 380, rounded down to a multiple of 8.
    EXPECT_EQ(s->live.originX, 376);
    EXPECT_TRUE(window_shows(s->window, 376, 0, 1280, 400));
    // No new data: nothing happens.
    ctx->fix.newData = 0;
    // Moved by hand and refreshed directly, because fix_at would mark the data as new. Column 900
    // would be the result if the mark were ignored.
    ctx->fix.longitude = 7365.0f - 900 / 20.0f;
    view.refresh(ctx.get());
    EXPECT_EQ(s->live.x, 700);
}

// Longitude 7400 is 35 minutes west of the left edge, column -700, which is held at 0. The row is
// still followed: 1.6667 minutes below the top at 30 rows a minute is row 50. With no other map in
// the folder there is none to change to.
TEST_F(MapView, FixWestOfTheOnlyMapKeepsTheMarkerOnColumnZero)
{
    open(write_map("area.pcx", 1280, 400, &AREA));
    fix_at(2730.0f, 7400.0f);
    EXPECT_EQ(s->live.x, 0);
    EXPECT_EQ(s->live.y, 50);
    EXPECT_EQ(ctx->settings.mapFile, dir.file("area.pcx"));
}

TEST_F(MapView, CursorModeKeysMoveAndJumpTheCursor)
{
    open(write_map("area.pcx", 1280, 400, &AREA));
    gfx_log_enable(true);
    EXPECT_EQ(view_key(ctx.get(), KEY_VIEW_BASE), 1);   // Move
    EXPECT_EQ(s->cursorMode, 1);
    // The fix summary makes way for the cursor's readout and comes back when the mode ends.
    EXPECT_EQ(ctx->fixSummaryOn, 0);
    EXPECT_TRUE(logged_text("Moving... N 45 31.6667  W 122 45.0000"));
    EXPECT_TRUE(logged_text("SaveWay"));
    EXPECT_TRUE(logged_text("Done"));
    struct Case {
        const char* legend;
        // The character alone does not settle the step. Keypad 4 and the 4 of the top row share
        // their low byte and differ in the high one: keypad digits, semicolon and greater-than
        // move by 1, arrows and top-row digits by 10. Home, 9, PgDn and 1 jump to the corners,
        // keypad 5 to the middle, (1280 / 2 - 1, 400 / 2 - 1).
        int key, wantX, wantY;   // from (400, 200)
    } cases[] = {
        {"arrow right", KEY_RIGHT, 410, 200},     {"arrow up", KEY_UP, 400, 190},
        {"keypad 4", 0x4B34, 399, 200},           {"keypad 2", 0x5032, 400, 201},
        {"top-row 6", 0x0736, 410, 200},          {"top-row 8", 0x0938, 400, 190},
        {"semicolon", 0x273B, 399, 200},          {"greater-than", 0x343E, 400, 201},
        {"Home", KEY_HOME, 0, 0},                 {"9", 0x0A39, 1279, 0},
        {"PgDn", KEY_PGDN, 1279, 399},            {"1", 0x0231, 0, 399},
        {"keypad 5", 0x4C35, 639, 199},           {"F6 does nothing here", KEY_F6, 400, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        s->cursor.x = 400, s->cursor.y = 200;
        // The result is 1 even for F6, which does nothing: cursor mode keeps unknown keys to
        // itself.
        EXPECT_EQ(view_key(ctx.get(), c.key), 1);
        EXPECT_EQ(s->cursor.x, c.wantX);
        EXPECT_EQ(s->cursor.y, c.wantY);
    }
    // The cursor follows itself, not the fix, and stays on the map.
    s->cursor.x = 1279, s->cursor.y = 200;
    view_key(ctx.get(), KEY_RIGHT);
    EXPECT_EQ(s->cursor.x, 1279);
    // Origins are multiples of 8, so at least 639 means 640 or more, and then the window reaches
    // column 1279.
    EXPECT_GE(s->cursor.originX, 1279 - 640);
    // This fix would be column 400, but while the cursor is being moved the live placement stays
    // put.
    fix_at(2725.0f, 7345.0f);
    EXPECT_EQ(s->live.x, 0);
    EXPECT_EQ(view_key(ctx.get(), KEY_ESC), 1);
    EXPECT_EQ(s->cursorMode, 0);
    EXPECT_EQ(ctx->fixSummaryOn, 1);
    EXPECT_EQ(view_key(ctx.get(), KEY_SPACE), 0);   // normal mode passes other keys on
}

TEST_F(MapView, SaveWayStoresTheCursorsPosition)
{
    ctx->settings.userWaypointsFile = dir.file("user.way");
    open(write_map("area.pcx", 1280, 400, &AREA));
    view_key(ctx.get(), KEY_VIEW_BASE);
    s->cursor.x = 400, s->cursor.y = 200;   // N 45 25, W 122 25
    // The name is queued before F1, whose form reads it. The position is not typed: it has to come
    // from the cursor.
    type("Mill");
    key_queue_push(KEY_F10);
    view_key(ctx.get(), KEY_F1);
    std::string saved = read_file(dir.file("user.way"));
    // Degrees and minutes are written together, so N 45 25 appears as 4525.0 and W 122 25 as
    // 12225.0.
    EXPECT_NE(saved.find("4525.0"), std::string::npos) << saved;
    EXPECT_NE(saved.find("12225.0"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Mill"), std::string::npos) << saved;
    EXPECT_EQ(s->cursorMode, 1);
    view_key(ctx.get(), KEY_F10);
    EXPECT_EQ(s->cursorMode, 0);
}

// Goes through the whole calibration by keys: F1 and F2 set the points at the cursor's pixel, F9
// saves, F8 writes the row index, F4 inverts and F10 leaves. The two points lie 400 columns and 20
// minutes, 300 rows and 10 minutes apart, hence the scales -20 and -30.
TEST_F(MapView, CalibratingAMapFromTwoPoints)
{
    std::string path = write_map("plain.pcx", 640, 400, nullptr);
    gfx_log_enable(true);
    open(path);
    // A map without calibration goes straight to calibrating.
    EXPECT_EQ(s->calibrating, 1);
    EXPECT_EQ(s->cursorMode, 1);
    EXPECT_TRUE(logged_text("Map not calibrated"));
    EXPECT_TRUE(logged_text("Point 1"));
    EXPECT_TRUE(logged_text("Index"));

    // The cursor is placed before the key is pressed because the point dialog takes its pixel from
    // there.
    s->cursor.x = 100, s->cursor.y = 50;
    type("N 45 30.0000");
    key_queue_push(KEY_TAB);
    type("W 122 40.0000");
    key_queue_push(KEY_F10);
    view_key(ctx.get(), KEY_F1);
    EXPECT_EQ(s->point1.set, 1);
    EXPECT_EQ(s->live.info.calibration.columnsPerMinute, 0.0f);   // one point is not enough

    s->cursor.x = 500, s->cursor.y = 350;
    type("N 45 20.0000");
    key_queue_push(KEY_TAB);
    type("W 122 20.0000");
    key_queue_push(KEY_F10);
    // Cleared so that the readout found below is one drawn after the second point, with the new
    // calibration.
    gfx_log_clear();
    view_key(ctx.get(), KEY_F2);
    EXPECT_NEAR(s->live.info.calibration.columnsPerMinute, -20.0f, 1e-3);
    EXPECT_NEAR(s->live.info.calibration.rowsPerMinute, -30.0f, 1e-3);
    EXPECT_NEAR(s->live.info.calibration.leftLongitude, 7365.0f, 1e-2);
    EXPECT_TRUE(logged_text("Calibrating... N 45 20.0000  W 122 20.0000"));

    // Nothing reaches the file until Save.
    MapInfo onDisk;
    ASSERT_EQ(map_read_info(path, &onDisk), 1);
    EXPECT_EQ(onDisk.calibration.columnsPerMinute, 0.0f);
    view_key(ctx.get(), KEY_F9);
    ASSERT_EQ(map_read_info(path, &onDisk), 1);
    EXPECT_NEAR(onDisk.calibration.columnsPerMinute, -20.0f, 1e-3);

    view_key(ctx.get(), KEY_F8);
    FILE* index = fopen(map_index_path(path).c_str(), "rb");
    ASSERT_NE(index, nullptr);
    fseek(index, 0, SEEK_END);
    // The index holds 4 bytes for each of the 400 rows.
    EXPECT_EQ(ftell(index), 4 * 400);
    fclose(index);

    // Invert repaints where the window stands.
    int originX = s->cursor.originX, originY = s->cursor.originY;
    view_key(ctx.get(), KEY_F4);
    EXPECT_EQ(s->cursor.info.calibration.flags & MAP_FLAG_INVERT, MAP_FLAG_INVERT);
    EXPECT_TRUE(window_shows(s->window, originX, originY, 640, 400, 1));

    // Other keys are ignored while calibrating.
    EXPECT_EQ(view_key(ctx.get(), key_code_for_char('n')), 1);
    EXPECT_EQ(s->areaWidth, 640);
    view_key(ctx.get(), KEY_F10);
    EXPECT_EQ(s->cursorMode, 0);
    // Leaving the cursor does not end calibrating; the two states are kept apart.
    EXPECT_EQ(s->calibrating, 1);
}

// An uncalibrated map opens in cursor mode, so Esc comes first. Move is then taken as handled but
// changes nothing, since the cursor would have no position to show, while Calib enters cursor mode
// again.
TEST_F(MapView, MoveDoesNothingOnAnUncalibratedMapButCalibWorks)
{
    open(write_map("plain.pcx", 640, 400, nullptr));
    view_key(ctx.get(), KEY_ESC);
    ASSERT_EQ(s->cursorMode, 0);
    EXPECT_EQ(view_key(ctx.get(), KEY_VIEW_BASE), 1);
    EXPECT_EQ(s->cursorMode, 0);
    EXPECT_EQ(s->calibrating, 1);
    EXPECT_EQ(view_key(ctx.get(), KEY_VIEW_BASE + 1), 1);
    EXPECT_EQ(s->cursorMode, 1);
    EXPECT_EQ(s->calibrating, 1);
}

// Maps of one folder, all 1280 x 400 from the same top-left corner unless
// said otherwise: a at 20 columns a minute, b at 40 (more detail), a
// foreign PCX, and south of a the map c.
class MapSwitching : public MapView {
protected:
    void SetUp() override
    {
        // The base prepares the context and view. The maps are only written here; each test
        // decides which one to open first.
        MapView::SetUp();
        a = write_map("a.pcx", 1280, 400, &AREA);
        MapCalibration detail = AREA;
        // Twice the scale on the same number of pixels, so b covers only the north-western quarter
        // of a.
        detail.columnsPerMinute = -40.0f;
        detail.rowsPerMinute = -60.0f;
        b = write_map("b.pcx", 1280, 400, &detail);
        write_map("foreign.pcx", 1280, 400, nullptr);
        MapCalibration south = AREA;
        // 400 rows further south, so row 0 of c follows directly on row 399 of a.
        south.topLatitude = AREA.topLatitude - 400 / 30.0f;
        c = write_map("c.pcx", 1280, 400, &south);
    }
    std::string a, b, c;
};

// The position is the common corner of a and b. Map c has a's scale but does not hold that corner,
// and the foreign PCX has no scale, so neither is a step on the way.
TEST_F(MapSwitching, PlusAndMinusStepThroughTheScales)
{
    open(a);
    view_key(ctx.get(), key_code_for_char('+'));
    EXPECT_EQ(ctx->settings.mapFile, b);
    EXPECT_STREQ(view.statusText, "b");
    // The overlay was collected again for the new map's extent.
    EXPECT_EQ(ctx->waypointsChanged, 0);
    // The right edge is now b's, 1279 / 40 = 31.975 minutes from the left one; a's would be twice
    // as far.
    EXPECT_FLOAT_EQ(s->overlayRight, AREA.leftLongitude + 1279 / -40.0f);
    EXPECT_EQ(s->live.info.calibration.columnsPerMinute, -40.0f);
    view_key(ctx.get(), key_code_for_char('+'));   // nothing more detailed
    EXPECT_EQ(ctx->settings.mapFile, b);
    view_key(ctx.get(), key_code_for_char('-'));
    EXPECT_EQ(ctx->settings.mapFile, a);
    view_key(ctx.get(), key_code_for_char('-'));   // nothing less detailed
    EXPECT_EQ(ctx->settings.mapFile, a);
}

TEST_F(MapSwitching, ChosenMapShowsTheSamePlace)
{
    open(a);
    view_key(ctx.get(), KEY_VIEW_BASE);
    s->cursor.x = 400, s->cursor.y = 150;
    view_key(ctx.get(), key_code_for_char('+'));
    EXPECT_EQ(ctx->settings.mapFile, b);
    // Same corner and twice the scale, so both coordinates double: (400, 150) on a is (800, 300)
    // on b.
    EXPECT_NEAR(s->cursor.x, 800, 1);
    EXPECT_NEAR(s->cursor.y, 300, 1);
    EXPECT_EQ(s->cursorMode, 1);
}

// Row 500 is past a's 400 rows and is row 100 of c, while the column stays 300 because both maps
// share their left edge.
TEST_F(MapSwitching, PositionLeavingTheMapOpensTheMapThatHoldsIt)
{
    ctx->running = 1;
    open(a);
    fix_at(AREA.topLatitude - 500 / 30.0f, AREA.leftLongitude - 300 / 20.0f);   // row 100 of c
    EXPECT_EQ(ctx->settings.mapFile, c);
    EXPECT_EQ(s->live.x, 300);
    EXPECT_NEAR(s->live.y, 100, 1);
    EXPECT_TRUE(window_shows(s->window, s->live.originX, s->live.originY, 1280, 400));
    // Nothing holds a position far west: the marker stays on c's edge.
    fix_at(AREA.topLatitude - 500 / 30.0f, 7500.0f);
    EXPECT_EQ(ctx->settings.mapFile, c);
    EXPECT_EQ(s->live.x, 0);
}

// Down moves 10 rows, from 395 to 405, which is row 5 of c. The move has to be looked up before it
// is clamped, or the cursor would stop at row 399 of a.
TEST_F(MapSwitching, CursorLeavingTheMapOpensTheMapThatHoldsIt)
{
    open(a);
    view_key(ctx.get(), KEY_VIEW_BASE);
    s->cursor.x = 300, s->cursor.y = 395;
    view_key(ctx.get(), KEY_DOWN);
    EXPECT_EQ(ctx->settings.mapFile, c);
    EXPECT_EQ(s->cursor.x, 300);
    EXPECT_NEAR(s->cursor.y, 5, 1);
    EXPECT_EQ(s->cursorMode, 1);
}

// F10 leaves the cursor but not calibrating, so plus is still ignored; a change of map at that
// point would leave the calibration under way. Move ends calibrating here because this map has
// scales, unlike the plain map in the test above.
TEST_F(MapSwitching, NoChangeOfMapWhileCalibratingUntilMoveIsPressed)
{
    open(a);
    view_key(ctx.get(), KEY_VIEW_BASE + 1);   // Calib
    view_key(ctx.get(), KEY_F10);
    view_key(ctx.get(), key_code_for_char('+'));
    EXPECT_EQ(ctx->settings.mapFile, a);
    view_key(ctx.get(), KEY_VIEW_BASE);   // Move ends calibrating
    EXPECT_EQ(s->calibrating, 0);
    view_key(ctx.get(), KEY_ESC);
    view_key(ctx.get(), key_code_for_char('+'));
    EXPECT_EQ(ctx->settings.mapFile, b);
}

// The key flips bit 0x40 of the settings, so a second press undoes the first. The map area shrinks
// from 640 to 426 columns and is painted again at both widths.
TEST_F(MapView, NavigationPanelKeyNarrowsTheMapAndBack)
{
    open(write_map("area.pcx", 1280, 400, &AREA));
    view_key(ctx.get(), key_code_for_char('n'));
    EXPECT_EQ(ctx->settings.flags & 0x40, 0x40);
    EXPECT_EQ(s->areaWidth, 426);
    EXPECT_EQ(s->window.width, 426);
    EXPECT_TRUE(window_shows(s->window, 0, 0, 1280, 400));
    // Samples one row to the right of the narrowed map, where nothing of the wider picture may
    // remain.
    for (int x = 426; x < 640; x += 7) EXPECT_EQ(gfx_pixel(x, 60), 0) << x;
    view_key(ctx.get(), key_code_for_char('n'));
    EXPECT_EQ(ctx->settings.flags & 0x40, 0);
    EXPECT_EQ(s->window.width, 640);
    EXPECT_TRUE(window_shows(s->window, 0, 0, 1280, 400));
}

}  // namespace
