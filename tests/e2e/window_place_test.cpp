// Where the window opens and how F11 leaves it, on a bare X server (a kiosk
// board) and under a window manager (openbox, a desktop): the real binary,
// its settings file, and the window as xdotool sees it.
#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

#include "support/program_run.h"
#include "support/x_display.h"

namespace {

bool tools_present()
{
    return tool_installed("/usr/bin/Xvfb") && tool_installed("/usr/bin/xdotool") && tool_installed("/usr/bin/openbox") &&
           tool_installed("/usr/bin/xwininfo");
}

// A display with or without a window manager, for the whole of one test.
struct Desktop {
    XServer server;
    std::unique_ptr<WindowManager> manager;
    Desktop(const std::string& screen, bool managed) : server(screen)
    {
        if (managed && !server.display.empty()) manager = std::make_unique<WindowManager>(server.display);
    }
    bool ready() const { return !server.display.empty() && (!manager || manager->started); }
};

// The window's geometry once two looks in a row agree (the window manager
// reparents and places the window after it appears).
bool settled_geometry(const std::string& display, const std::string& window, WindowGeometry* out)
{
    WindowGeometry last;
    bool have = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        WindowGeometry now;
        if (window_geometry(display, window, &now)) {
            if (have && now == last) {
                *out = now;
                return true;
            }
            last = now;
            have = true;
        }
        usleep(100 * 1000);
    }
    return false;
}

// Looks until the window has the geometry `wanted` says it should; the last
// one seen in *seen.
bool wait_for_geometry(const std::string& display, const std::string& window,
                       const std::function<bool(const WindowGeometry&)>& wanted, WindowGeometry* seen)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (window_geometry(display, window, seen) && wanted(*seen)) return true;
        usleep(100 * 1000);
    }
    return false;
}

struct Session {
    std::string display;
    std::function<void(const std::string& window)> drive;
    bool found = false;
};

void drive_session(int, void* data)
{
    auto* session = static_cast<Session*>(data);
    const std::string window = rovan_window(session->display);
    session->found = !window.empty();
    if (window.empty()) return;
    x_command(session->display, "xdotool search --sync --onlyvisible --name '^ROVAN - '");
    session->drive(window);
    // Quit from the main menu, as a user would.
    x_command(session->display, "xdotool windowfocus --sync " + window + " key F12 sleep 0.3 key q");
}

ProgramResult run_in_window(const std::string& display, const std::string& config,
                            std::function<void(const std::string& window)> drive)
{
    Session session{display, std::move(drive)};
    ProgramRun run;
    run.args = {"--config", config};
    run.env = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"};
    run.whileRunning = drive_session;
    run.data = &session;
    ProgramResult result = run_rovan(run);
    if (!session.found) result.err += "\n(no window titled ROVAN - ... on " + display + ")";
    return result;
}

std::string window_section(const std::string& config)
{
    const std::string text = read_file(config);
    const size_t at = text.find("[window]");
    if (at == std::string::npos) return "";
    return text.substr(at, text.find("\n[", at) - at + 1);
}

class WindowPlace : public testing::TestWithParam<bool> {};   // with a window manager

std::string managed_name(const testing::TestParamInfo<bool>& info)
{
    return info.param ? "UnderOpenbox" : "OnABareXServer";
}

}  // namespace

// Each start opens where the last one closed, and the settings keep that place.
TEST_P(WindowPlace, TenStartsInARowOpenAtTheSamePlace)
{
    if (!tools_present()) GTEST_SKIP() << "needs xvfb, xdotool, openbox and x11-utils";
    Desktop desktop("1920x1080x24", GetParam());
    ASSERT_TRUE(desktop.ready()) << "Xvfb or openbox did not start";
    TempDir dir;
    const std::string config = dir.file("rovan.cfg");
    const std::string kept = "[window]\nScale=2\nX=321\nY=360\n";
    write_file(config, kept);
    WindowGeometry first;
    for (int start = 1; start <= 10; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        WindowGeometry seen;
        bool placed = false;
        const ProgramResult result = run_in_window(desktop.server.display, config, [&](const std::string& window) {
            if (start == 1) placed = settled_geometry(desktop.server.display, window, &first), seen = first;
            else placed = wait_for_geometry(desktop.server.display, window, [&](auto& g) { return g == first; }, &seen);
        });
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(placed) << to_string(seen) << ", first start " << to_string(first);
        EXPECT_EQ(seen.w, 1280);
        ASSERT_EQ(window_section(config), kept);
    }
}

// F11 goes to the display's size and back, and the settings keep the
// window as it was, not as it was full screen.
TEST_P(WindowPlace, FullScreenAndBackLeavesTheWindowAsItWas)
{
    if (!tools_present()) GTEST_SKIP() << "needs xvfb, xdotool, openbox and x11-utils";
    Desktop desktop("1920x1080x24", GetParam());
    ASSERT_TRUE(desktop.ready()) << "Xvfb or openbox did not start";
    TempDir dir;
    const std::string config = dir.file("rovan.cfg");
    const std::string kept = "[window]\nScale=2\nX=100\nY=50\n";
    write_file(config, kept);
    const std::string& display = desktop.server.display;
    WindowGeometry before, full, after;
    bool settled = false, wentFull = false, cameBack = false;
    const ProgramResult result = run_in_window(display, config, [&](const std::string& window) {
        settled = settled_geometry(display, window, &before);
        x_command(display, "xdotool windowfocus --sync " + window + " key F11");
        wentFull = wait_for_geometry(display, window, [](auto& g) { return g.w == 1920 && g.h == 1080; }, &full);
        x_command(display, "xdotool windowfocus --sync " + window + " key F11");
        cameBack = wait_for_geometry(display, window, [&](auto& g) { return g == before; }, &after);
    });
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_TRUE(settled);
    EXPECT_EQ(before.w, 1280);
    EXPECT_EQ(before.h, 400);
    EXPECT_TRUE(wentFull) << to_string(full);
    EXPECT_TRUE(cameBack) << to_string(after) << ", before " << to_string(before);
    EXPECT_EQ(window_section(config), kept);
}

// A kept place that would put the window partly off the display (a larger
// monitor then, this one now) opens with the whole window on it.
TEST_P(WindowPlace, AKeptPlaceOffTheDisplayOpensWhole)
{
    if (!tools_present()) GTEST_SKIP() << "needs xvfb, xdotool, openbox and x11-utils";
    Desktop desktop("1920x1080x24", GetParam());
    ASSERT_TRUE(desktop.ready()) << "Xvfb or openbox did not start";
    TempDir dir;
    const std::string config = dir.file("rovan.cfg");
    write_file(config, "[window]\nScale=2\nX=1700\nY=1000\n");
    WindowGeometry seen;
    bool whole = false;
    const ProgramResult result = run_in_window(desktop.server.display, config, [&](const std::string& window) {
        whole = wait_for_geometry(desktop.server.display, window,
                                  [](auto& g) { return g.x >= 0 && g.y >= 0 && g.x + g.w <= 1920 && g.y + g.h <= 1080; },
                                  &seen);
    });
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(whole) << to_string(seen);
    EXPECT_EQ(seen.w, 1280);
    EXPECT_EQ(seen.h, 400);
    // The place kept is the one it opened at.
    int scale = 0, x = 0, y = 0;
    ASSERT_EQ(std::sscanf(window_section(config).c_str(), "[window]\nScale=%d\nX=%d\nY=%d", &scale, &x, &y), 3);
    EXPECT_EQ(scale, 2);
    EXPECT_LE(x + 1280, 1920);
    EXPECT_LE(y + 400, 1080);
}

// A first run takes the largest whole scale at which the window fits the display.
TEST_P(WindowPlace, FirstRunTakesTheLargestScaleThatFits)
{
    if (!tools_present()) GTEST_SKIP() << "needs xvfb, xdotool, openbox and x11-utils";
    const struct {
        const char* screen;
        int width, height, scale;
    } cases[] = {
        {"1366x768x24", 1280, 400, 2},
        {"1920x1080x24", 1920, 600, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        Desktop desktop(c.screen, GetParam());
        ASSERT_TRUE(desktop.ready()) << "Xvfb or openbox did not start";
        TempDir dir;
        const std::string config = dir.file("rovan.cfg");
        WindowGeometry seen;
        const ProgramResult result = run_in_window(desktop.server.display, config, [&](const std::string& window) {
            settled_geometry(desktop.server.display, window, &seen);
        });
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(seen.w, c.width);
        EXPECT_EQ(seen.h, c.height);
        EXPECT_EQ(window_section(config).rfind("[window]\nScale=" + std::to_string(c.scale) + "\n", 0), 0u)
            << window_section(config);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowE2E, WindowPlace, testing::Bool(), managed_name);
