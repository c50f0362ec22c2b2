/*
 * Drives the shell's view list, function-key bar and Display menu with a real AppContext, then
 * checks a few drawing helpers by reading pixels and previous settings back. The list tests
 * register either the six real views or probe views whose callbacks append to the shared events
 * vector, so a test can compare the exact order of leave, draw and key calls. register_view puts
 * the newest view at the head, so the last one registered is index 0 for view_select. The ViewList
 * fixture resets the shared state before each test and frees the views after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "map/pcx_fixture.h"
#include "platform/host/keys.h"
#include "platform/host/memory.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "shell/main_menu.h"
#include "shell/record/app_context.h"
#include "shell/views.h"
#include "support/program_run.h"
#include "views/map_view.h"

namespace {

// A null label becomes an empty string, because building a std::string from null is undefined.
// Index 0 is F1, so index 8 is F9.
std::vector<std::string> bar()
{
    std::vector<std::string> out;
    for (const char* label : fkey_labels_current()) out.push_back(label ? label : "");
    return out;
}

// The six views, with a calibrated map so that the Map view can be shown.
void register_six(AppContext* ctx, const TempDir& dir)
{
    ctx->settings.mapFile = dir.file("area.pcx");
    write_area_map(ctx->settings.mapFile);
    register_all_views(ctx);
}

// Test views record what the shell does to them.
std::vector<std::string> events;
// While nonzero, probe_draw returns 0 for the view titled Refuser and 1 for the others.
int16_t refuse = 0;

// The event is recorded before the result is decided, so a refused draw appears in events too. The
// title comes from ctx->currentView, so the shell has to switch currentView before it calls draw.
int16_t probe_draw(AppContext* ctx)
{
    events.push_back(std::string("draw ") + ctx->currentView->title);
    return !refuse || std::strcmp(ctx->currentView->title, "Refuser") != 0;
}
void probe_refresh(AppContext*) {}
void probe_leave(AppContext* ctx) { events.push_back(std::string("leave ") + ctx->currentView->title); }
int16_t probe_key(AppContext*, int key)
{
    events.push_back("key " + std::to_string(key));
    return 0;
}
int16_t never(AppContext*) { return 0; }

// The null entry ends the list. Nine labels fill two pages of the bar exactly: two beside the five
// view names, then seven on the next page.
const char* const NINE[] = {"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", nullptr};

int16_t nine_keys_register(AppContext*, View* v)
{
    strcpy(v->shortName, "Nine");
    strcpy(v->title, "Nine");
    strcpy(v->menuLabel, "&Nine");
    v->extraKeys = NINE;
    v->draw = probe_draw;
    v->refresh = probe_refresh;
    v->key = probe_key;
    v->leave = probe_leave;
    return 0;
}
int16_t refuser_register(AppContext*, View* v)
{
    strcpy(v->shortName, "Ref");
    strcpy(v->title, "Refuser");
    strcpy(v->menuLabel, "&Refuser");
    v->draw = probe_draw;
    v->refresh = probe_refresh;
    v->leave = probe_leave;
    return 0;
}
int16_t plain_register(AppContext*, View* v)
{
    strcpy(v->shortName, "Plain");
    strcpy(v->title, "Plain");
    strcpy(v->menuLabel, "&Plain");
    v->draw = probe_draw;
    v->refresh = probe_refresh;
    v->leave = probe_leave;
    return 0;
}
// plain_register has to run first, since it would overwrite the title. The short name and menu
// label stay those of Plain.
int16_t unselectable_register(AppContext* ctx, View* v)
{
    plain_register(ctx, v);
    strcpy(v->title, "Unselectable");
    v->maySelect = never;
    return 0;
}

class ViewList : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx_init(1);
        // events and refuse are file-wide, so they would otherwise carry over from the test that
        // ran before.
        events.clear();
        refuse = 0;
        ctx = new AppContext();
    }
    void TearDown() override
    {
        // A run never frees its views; a test does, with the private record
        // a view keeps, so the leak check stays quiet.
        for (View* v = ctx->views; v;) {
            // The link is read before mem_free(v), after which v can no longer be read.
            View* next = v->next;
            // The Map view keeps its map's name as a heap copy, and what it
            // keeps of its maps' row indexes.
            if (std::strcmp(v->title, "Map") == 0) {
                // What the state owns has to go before the state itself, which is freed below as
                // privateData.
                map_view_state_free(static_cast<MapViewState*>(v->privateData));
                mem_free(const_cast<char*>(v->statusText));
            }
            mem_free(v->privateData);
            mem_free(v);
            v = next;
        }
        delete ctx;
    }
    AppContext* ctx = nullptr;
    TempDir dir;
};

}  // namespace

TEST_F(ViewList, SixViewsGiveTheBarAndTheDisplayMenu)
{
    register_six(ctx, dir);
    ASSERT_EQ(view_select(ctx, 0), 1);
    EXPECT_STREQ(ctx->currentView->title, "Location");
    EXPECT_EQ(bar(), (std::vector<std::string>{"Locate", "Nav", "Map", "Sat", "Monitor", "", "", "SaveWay", "Start", ""}));

    MainMenu menu;
    main_menu_build(ctx, &menu);
    Menu* display = &menu.display;
    ASSERT_EQ(display->items.size(), 6u);
    const char* labels[] = {"&Location", "&Navigate", "&Map", "&Satellites", "&Monitor", "&Time"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(display->items[i].label, labels[i]);
        // Commands follow list order from 16, so Location is 16 and Time is 21. Time has a menu
        // item but no place among the five names on F1 to F5.
        EXPECT_EQ(display->items[i].command, 16 + i);
    }
    EXPECT_EQ(display->visible, 6);

    // Selecting Map also fills the slots of F6 and F7, which are empty under Location.
    fkey_select_view(ctx, KEY_F3);
    EXPECT_STREQ(ctx->currentView->title, "Map");
    EXPECT_EQ(bar(), (std::vector<std::string>{"Locate", "Nav", "Map", "Sat", "Monitor", "Move", "Calib", "SaveWay", "Start", ""}));
    ctx->running = 1;
    fkey_bar_update(ctx);
    EXPECT_EQ(bar()[8], "Stop");
}

TEST_F(ViewList, SpaceCyclesTheFourCycleViews)
{
    register_six(ctx, dir);
    ctx->settings.gotoWaypoint.name = "Ridge";   // the Navigate view needs one
    view_select(ctx, 0);
    std::vector<std::string> seen;
    // Five steps over four views show the wrap: the fifth gives Navigate again. Monitor and Time
    // are passed over.
    for (int i = 0; i < 5; ++i) {
        view_cycle_next(ctx);
        seen.push_back(ctx->currentView->title);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Navigate", "Map", "Satellites", "Location", "Navigate"}));
    // From Monitor (out of the cycle) Space goes on to Location.
    view_select(ctx, 4);
    view_cycle_next(ctx);
    EXPECT_STREQ(ctx->currentView->title, "Location");
}

TEST_F(ViewList, FunctionKeysReachTheViewsOwnKeysAndPagesTurn)
{
    for (ViewRegisterFn reg : {plain_register, plain_register, plain_register, plain_register, nine_keys_register})
        register_view(ctx, reg);
    view_select(ctx, 0);   // Nine is the head: five names, then its labels
    EXPECT_EQ(bar(), (std::vector<std::string>{"Nine", "Plain", "Plain", "Plain", "Plain", "k0", "k1", "SaveWay", "Start", "More..."}));
    // On the first page F6 and F7 stand for k0 and k1. The view receives 0xFF00 plus the label's
    // index, so F7 gives 0xFF01.
    fkey_select_view(ctx, KEY_F6);
    fkey_select_view(ctx, KEY_F7);
    EXPECT_EQ(events.back(), "key " + std::to_string(0xFF01));

    fkey_page_next(ctx);
    EXPECT_EQ(bar(), (std::vector<std::string>{"k2", "k3", "k4", "k5", "k6", "k7", "k8", "SaveWay", "Start", "More..."}));
    // Starting from an empty record, the full comparison shows that F1 on the second page sends
    // k2's code and neither leaves nor draws a view.
    events.clear();
    fkey_select_view(ctx, KEY_F1);
    EXPECT_EQ(events, (std::vector<std::string>{"key " + std::to_string(0xFF02)}));

    fkey_page_next(ctx);   // back to the first page
    EXPECT_EQ(bar()[0], "Nine");
    EXPECT_EQ(bar()[5], "k0");
}

TEST_F(ViewList, F6AndF7DoNothingWithoutExtraLabels)
{
    register_six(ctx, dir);
    view_select(ctx, 0);
    fkey_select_view(ctx, KEY_F6);
    fkey_select_view(ctx, KEY_F7);
    EXPECT_STREQ(ctx->currentView->title, "Location");
}

TEST_F(ViewList, ARefusingViewFallsBack)
{
    refuse = 1;
    register_view(ctx, refuser_register);
    register_view(ctx, plain_register);   // list: Plain, Refuser
    view_select(ctx, 0);
    events.clear();
    // The result is 1 although the requested view refused, since a view is shown in the end. Plain
    // is left before Refuser is tried, so it has to be drawn again.
    EXPECT_EQ(view_select(ctx, 1), 1);
    EXPECT_STREQ(ctx->currentView->title, "Plain");
    EXPECT_EQ(events, (std::vector<std::string>{"leave Plain", "draw Refuser", "draw Plain"}));
    EXPECT_EQ(view_select(ctx, 7), 0);   // beyond the list: nothing changes
    EXPECT_STREQ(ctx->currentView->title, "Plain");
}

// Unselectable sits at index 1, and its maySelect turns it down before any draw. The search comes
// round to Plain, which is left and drawn as in an ordinary change.
TEST_F(ViewList, SpaceWithNoOtherCandidateRedrawsTheStartView)
{
    register_view(ctx, unselectable_register);
    register_view(ctx, plain_register);
    view_select(ctx, 0);
    events.clear();
    view_cycle_next(ctx);
    EXPECT_STREQ(ctx->currentView->title, "Plain");
    EXPECT_EQ(events, (std::vector<std::string>{"leave Plain", "draw Plain"}));
}

TEST(ScreenHelpers, CircleIsSymmetricAndTouchesItsRadius)
{
    gfx_init(1);
    gfx_color(COLOR_BLACK);
    gfx_rule_set(RULE_REPLACE);
    draw_circle(20, 100, 100);
    EXPECT_EQ(gfx_pixel(100, 120), 1);
    EXPECT_EQ(gfx_pixel(100, 80), 1);
    // The stepping reaches the horizontal axis one pixel wide of the radius.
    EXPECT_EQ(gfx_pixel(121, 100), 1);
    EXPECT_EQ(gfx_pixel(79, 100), 1);
    EXPECT_EQ(gfx_pixel(100, 100), 0);
    // Mirrors each pixel about x = 100, so column 79 is compared with 121. The window leaves a
    // margin round the circle's widest columns.
    for (int y = 75; y <= 125; ++y)
        for (int x = 75; x <= 125; ++x) EXPECT_EQ(gfx_pixel(x, y), gfx_pixel(200 - x, y)) << x << "," << y;
}

TEST(ScreenHelpers, RuleSetterReturnsThePreviousRule)
{
    int start = gfx_rule_set(RULE_XOR);
    // The second call both checks the returned rule and puts the starting one back for later
    // tests.
    EXPECT_EQ(gfx_rule_set(start), RULE_XOR);
}

TEST(ScreenHelpers, CursorStateGivesBackThePreviousCode)
{
    int start = cursor_state_set(0xDC07);
    EXPECT_EQ(cursor_state_set(0xDC06), 0xDC07);
    EXPECT_EQ(cursor_state_set(start), 0xDC06);
}
