// The window's title and the Help pages (the keys page, the About box's text).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/host/memory.h"
#include "rovan_version.h"
#include "shell/keys_page.h"
#include "shell/main_menu.h"
#include "shell/record/app_context.h"
#include "shell/title_bar.h"
#include "shell/views.h"

namespace {

// Being stopped outranks any fix: the first case has a 3D fix and still reads Stopped. While
// running, the fix dimension decides, and only when it is 0 does the position count, a latitude
// other than zero standing for a known one.
TEST(WindowTitle, NamesTheViewAndTheFixState)
{
    View map{};
    std::strcpy(map.title, "Map");
    struct Case {
        const char* legend;
        bool running;
        uint8_t dimension;
        float latitude;
        const char* expected;
    };
    const Case cases[] = {
        {"tracking stopped", false, 3, 10.0f, "ROVAN - Map - Stopped"},
        {"a 3D fix", true, 3, 10.0f, "ROVAN - Map - 3D fix"},
        {"a 2D fix", true, 2, 10.0f, "ROVAN - Map - 2D fix"},
        {"the receiver has none", true, 1, 10.0f, "ROVAN - Map - No fix"},
        {"no GSA, but positions", true, 0, 10.0f, "ROVAN - Map - Fix"},
        {"no GSA, no position yet", true, 0, 0.0f, "ROVAN - Map - No fix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        AppContext ctx;
        ctx.currentView = &map;
        ctx.running = c.running;
        ctx.sky.dop.fixDimension = c.dimension;
        ctx.fix.latitude = c.latitude;
        EXPECT_EQ(window_title(&ctx), c.expected);
    }
}

// Builds a row as the page lays it out, with the action starting in column 28. "Left, Right" has
// 11 characters and gets 17 spaces. The keys must not be longer than 28 characters, because the
// subtraction is unsigned and would wrap to a huge count.
std::string row_text(const std::string& keys, const std::string& action)
{
    return keys + std::string(28 - keys.size(), ' ') + action;
}

bool has_row_starting(const std::vector<std::string>& rows, const std::string& start)
{
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. Leading spaces count, which is how "  Arrows" asks for an indented row.
    return std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r.rfind(start, 0) == 0; });
}

TEST(KeysPage, ListsTheViewsKeysAndTheProgramsAndFitsTheList)
{
    AppContext ctx;
    register_all_views(&ctx);
    struct Case {
        // Only the beginnings of rows, so the wording of the actions can change without breaking
        // the test.
        int view;
        const char* heading;
        std::vector<const char*> rows;
    };
    const Case cases[] = {
        {0, "The Location view:", {"F1 Locate", "F3 Map", "F5 Monitor", "F12, Alt+F10, Menu", "Tab, Shift+Tab"}},
        {2, "The Map view:", {"F6 Move", "  Arrows", "  F9 Save", "F8 SaveWay", "Space"}},
        {5, "The Time view:", {"F6 Sync", "F9 Start, Stop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        View* v = ctx.views;
        // The views are a linked list without an index, so the case's number is the count of steps
        // from the head. It follows the order in which register_all_views links them.
        for (int i = 0; i < c.view; ++i) v = v->next;
        ctx.currentView = v;
        const std::vector<std::string> rows = keys_page_rows(&ctx);
        // An empty page must stop the test here, since the next line reads the first row.
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), c.heading);
        for (const char* start : c.rows) EXPECT_TRUE(has_row_starting(rows, start)) << start;
        // The list is 580 pixels of the small font's 8-pixel cells, less its frame.
        for (const std::string& row : rows) EXPECT_LE(row.size(), 71u) << row;
        // As the menu takes them: Left to the pull-down before, Right to the one after.
        EXPECT_NE(std::find(rows.begin(), rows.end(), row_text("Left, Right", "the previous, the next pull-down")),
                  rows.end());
    }
    // The context lives on the stack and the test frees the registered views itself. Each next
    // pointer is saved before its view goes.
    for (View* v = ctx.views; v;) {
        View* next = v->next;
        mem_free(v->privateData);
        mem_free(v);
        v = next;
    }
}

TEST(AboutBox, ShowsTheAvailableMemoryInGroupedMegabytes)
{
    struct Case {
        uint64_t bytes;
        const char* memory;
    };
    // The figure is rounded to the nearest megabyte and grouped in threes. The first value is
    // 21,573 MB and 8,192 bytes, so it rounds down. The last is one byte short of 2^64 and rounds
    // up to 2^44 MB; adding half a megabyte before dividing would wrap round and give 0 MB. The
    // 999 and 1,000 cases stand on either side of the first separator.
    const Case cases[] = {
        {22620938240ull, "21,573 MB"},          // the host's figure, whole megabytes
        {0, "0 MB"},
        {(1ull << 20) - (1ull << 19), "1 MB"},  // half a megabyte rounds up
        {999ull << 20, "999 MB"},
        {1000ull << 20, "1,000 MB"},
        {1234567ull << 20, "1,234,567 MB"},
        {UINT64_MAX, "17,592,186,044,416 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memory);
        // The version comes from the program's own header, so a new version does not break this
        // test.
        EXPECT_EQ(about_text(c.bytes), std::string("            ROVAN ") + ROVAN_VERSION + "|      Free Memory: " + c.memory);
    }
}

}  // namespace
