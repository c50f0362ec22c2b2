// Where the screen goes: the desktop a display variable names, the console's
// display through KMS/DRM, or nowhere; and where a window stands on its display.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/host/host_internal.h"
#include "support/program_run.h"

// Precedence runs from the first argument to the last: --headless gives Headless even with a
// display named or a DRM device given, a named display comes next, and the device counts only when
// neither holds.
TEST(VideoChoice, DesktopThenConsoleThenHeadless)
{
    const struct {
        const char* legend;
        bool headless, displayNamed;
        const char* drmDevice;
        VideoChoice expected;
    } cases[] = {
        {"a desktop", false, true, "", VideoChoice::Desktop},
        {"a desktop wins over a DRM device", false, true, "/dev/dri/card0", VideoChoice::Desktop},
        {"a console with a DRM device", false, false, "/dev/dri/card0", VideoChoice::Console},
        {"no display at all", false, false, "", VideoChoice::Headless},
        {"--headless on a console", true, false, "/dev/dri/card0", VideoChoice::Headless},
        {"--headless on a desktop", true, true, "", VideoChoice::Headless},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        EXPECT_EQ(video_choice(c.headless, c.displayNamed, c.drmDevice), c.expected);
    }
}

TEST(VideoChoice, TheFirstCardOfTheDrmFolder)
{
    TempDir dir;
    EXPECT_EQ(drm_device_in(dir.path), "");
    // A folder that does not exist must give the same answer as an empty one, not an error.
    EXPECT_EQ(drm_device_in(dir.file("missing")), "");
    // Render nodes and the by-path folder are no displays.
    write_file(dir.file("renderD128"), "");
    mkdir(dir.file("by-path").c_str(), 0755);
    EXPECT_EQ(drm_device_in(dir.path), "");
    // The higher number is made first, so a search that took cards in order of creation would give
    // card1; the test wants the lowest name.
    write_file(dir.file("card1"), "");
    write_file(dir.file("card0"), "");
    EXPECT_EQ(drm_device_in(dir.path), dir.file("card0"));
}

// The borders stand outside the inner window, so the limits for its corner are the area's edges
// moved in by them. With the 20 on top, 5 below and 1 at the sides: 1080 - 400 - 5 = 675 at the
// bottom, 1920 - 1280 - 1 = 639 at the right, and 30 + 20 = 50 under the panel.
TEST(WindowPlacement, KeptWholeOnTheUsableArea)
{
    const WindowBox screen{0, 0, 1920, 1080};
    const FrameBorders openbox{20, 1, 5, 1}, none{};
    const struct {
        const char* legend;
        WindowBox inner;
        FrameBorders borders;
        // The area need not begin at 0,0: on the second display it starts at x 1920, so a window
        // at 1900 moves right to 1920. Where window and frame together are too wide (1920 + 2 in
        // 1920), the side border gives way and x is 0, not 1.
        WindowBox usable;
        int x, y;
    } cases[] = {
        {"inside stays", {321, 380, 1280, 400}, openbox, screen, 321, 380},
        {"below the bottom comes up, frame and all", {100, 1000, 1280, 400}, openbox, screen, 100, 675},
        {"without a frame up to the edge", {100, 1000, 1280, 400}, none, screen, 100, 680},
        {"past the right edge", {1700, 50, 1280, 400}, openbox, screen, 639, 50},
        {"above the top: the title bar comes down", {100, 0, 1280, 400}, openbox, screen, 100, 20},
        {"left of a second display", {1900, 100, 640, 200}, none, {1920, 0, 1280, 1024}, 1920, 100},
        {"as wide as the area: the inner window whole", {5, 100, 1920, 600}, openbox, screen, 0, 100},
        {"wider than the area: its corner at the area's", {300, 100, 2560, 800}, openbox, screen, 0, 100},
        {"under a panel at the top", {100, 10, 1280, 400}, openbox, {0, 30, 1920, 1050}, 100, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        const WindowBox kept = window_kept_on(c.inner, c.borders, c.usable);
        EXPECT_EQ(kept.x, c.x);
        EXPECT_EQ(kept.y, c.y);
        // Placing only moves a window: the size stays as given even when it is larger than the
        // area.
        EXPECT_EQ(kept.w, c.inner.w);
        EXPECT_EQ(kept.h, c.inner.h);
    }
}
