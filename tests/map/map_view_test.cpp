// The Map view: the map painted around the position with the marker on it,
// the scrolling rule, cursor and calibration modes, and changing among the
// calibrated maps of a folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "map/map_calibration.h"
#include "map/map_view.h"
#include "map/pcx_map.h"
#include "platform/keys.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "shell/app_context.h"
#include "support/program_run.h"
#include "views/views_register.h"
#include "pcx_fixture.h"

namespace {

// Minutes of arc: N 45 31.6667, W 122 45; 20 columns and 30 rows a minute.
constexpr MapCalibration AREA{2731.6667f, 7365.0f, -20.0f, -30.0f, 0};

class MapView : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx_init(0);
        key_queue_clear();
        ctx->lineHeight = 8;
        ctx->charWidth = 8;
        ctx->fixSummaryOn = 1;
        map_view_register(ctx.get(), &view);
        ctx->views = ctx->currentView = &view;
        s = static_cast<MapViewState*>(view.privateData);
    }
    void TearDown() override
    {
        gfx_log_enable(false);
        mem_free(view.privateData);
        mem_free(const_cast<char*>(view.statusText));
    }
    std::string write_map(const std::string& name, int width, int height, const MapCalibration* c)
    {
        std::string path = dir.file(name);
        write_file(path, bytes_text(pcx_file(width, height, map_pattern)));
        if (c) map_write_calibration(path, *c);
        return path;
    }
    // Every pixel of the window shows the map from (originX, originY), white beyond it.
    bool window_shows(const MapWindow& w, int originX, int originY, int width, int height, int invert = 0) const
    {
        for (int y = 0; y < w.height; ++y)
            for (int x = 0; x < w.width; ++x) {
                int mx = originX + x, my = originY + y;
                int want = (mx < width && my < height) ? (map_pattern(mx, my) ^ invert) : 0;
                if (gfx_pixel(w.x + x, w.y + y) != want) return false;
            }
        return true;
    }
    int paints() const
    {
        const auto& log = gfx_log();
        return static_cast<int>(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("image", 0) == 0; }));
    }
    bool logged_text(const std::string& part) const
    {
        for (const std::string& l : gfx_log())
            if (l.rfind("text", 0) == 0 && l.find(part) != std::string::npos) return true;
        return false;
    }
    void fix_at(float latitude, float longitude)
    {
        ctx->fix.latitude = latitude;
        ctx->fix.longitude = longitude;
        ctx->fix.newData = 1;
        view.refresh(ctx.get());
    }
    void open(const std::string& path)
    {
        ctx->settings.mapFile = path;
        ASSERT_EQ(view.draw(ctx.get()), 1);
    }
    void type(const std::string& text)
    {
        for (char c : text) key_queue_push(key_code_for_char(c));
    }

    std::unique_ptr<AppContext> ctx = std::make_unique<AppContext>();
    View view{};
    MapViewState* s = nullptr;
    TempDir dir;
};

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

TEST_F(MapView, SpaceSkipsAMapThatIsNotCalibrated)
{
    ctx->settings.mapFile = write_map("plain.pcx", 200, 100, nullptr);
    EXPECT_EQ(view.maySelect(ctx.get()), 0);
    ctx->settings.mapFile = write_map("area.pcx", 200, 100, &AREA);
    EXPECT_EQ(view.maySelect(ctx.get()), 1);
}

TEST_F(MapView, WindowLayoutAndScrollBox)
{
    MapWindow w = map_window_layout(640, 8, 25, false);
    EXPECT_EQ(w.scrollLeft, 160);
    EXPECT_EQ(w.scrollRight, 480);
    EXPECT_EQ(w.scrollTop, 52);
    EXPECT_EQ(w.scrollBottom, 137);
    // The info line above the map while a goto waypoint is set.
    MapWindow below = map_window_layout(426, 8, 0, true);
    EXPECT_EQ(below.y, 22);
    EXPECT_EQ(below.height, 156);
    EXPECT_EQ(below.width, 426);
    EXPECT_EQ(below.scrollLeft, 0);
    EXPECT_EQ(below.scrollBottom, 22 + 156);
}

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
        p.x = c.x, p.y = c.y, p.originX = c.originX, p.originY = c.originY;
        EXPECT_EQ(map_keep_in_view(path, &p, w, 0, c.force), c.repainted);
        EXPECT_EQ(p.x, c.wantX);
        EXPECT_EQ(p.y, c.wantY);
        EXPECT_EQ(p.originX, c.wantOriginX);
        EXPECT_EQ(p.originY, c.wantOriginY);
        if (c.repainted) EXPECT_TRUE(window_shows(w, p.originX, p.originY, 1280, 400));
    }
}

TEST_F(MapView, FixesMoveTheMarkerAndRepaintOnlyPastTheScrollBox)
{
    ctx->settings.scrollDist = 25;
    open(write_map("area.pcx", 1280, 400, &AREA));
    // The first fix recentres on the position whatever the box says.
    gfx_log_clear();
    gfx_log_enable(true);
    fix_at(2731.6667f - 80 / 30.0f, 7365.0f - 400 / 20.0f);   // map (400, 80)
    EXPECT_EQ(s->live.originX, 80);
    EXPECT_GT(paints(), 0);
    EXPECT_EQ(s->forceRecentre, 0);
    gfx_log_clear();
    fix_at(2731.6667f - 80 / 30.0f, 7365.0f - 500 / 20.0f);   // map (500, 80): screen x 420
    EXPECT_EQ(paints(), 0);
    EXPECT_EQ(s->live.x, 500);
    fix_at(2731.6667f - 80 / 30.0f, 7365.0f - 700 / 20.0f);   // screen x 620: past the box
    EXPECT_GT(paints(), 0);
    EXPECT_EQ(s->live.originX, 376);
    EXPECT_TRUE(window_shows(s->window, 376, 0, 1280, 400));
    // No new data: nothing happens.
    ctx->fix.newData = 0;
    ctx->fix.longitude = 7365.0f - 900 / 20.0f;
    view.refresh(ctx.get());
    EXPECT_EQ(s->live.x, 700);
}

TEST_F(MapView, FixWestOfTheOnlyMapKeepsTheMarkerOnColumnZero)
{
    open(write_map("area.pcx", 1280, 400, &AREA));
    fix_at(2730.0f, 7400.0f);
    EXPECT_EQ(s->live.x, 0);
    EXPECT_EQ(s->live.y, 50);
    EXPECT_EQ(ctx->settings.mapFile, dir.file("area.pcx"));
}

}  // namespace
