// The real binary in a real window: an X server of its own (Xvfb), keys typed
// through the X test extension, pictures of the window taken with xwd and
// compared with the headless program's screenshots of the same screens.
#include <gtest/gtest.h>

#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "map/map_types.h"
#include "map/pcx_fixture.h"
#include "map/pcx_map.h"
#include "platform/host/backend_sdl_library.h"
#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "platform/host/keys.h"
#include "platform/screen/screen.h"
#include "support/program_run.h"
#include "support/x_display.h"

namespace {

bool installed(const char* path) { return tool_installed(path); }

// An xwd window dump as 0/1 pixels (1 = dark).
Picture read_xwd(const std::string& data)
{
    const XwdPicture rgb = read_xwd_rgb(data);
    Picture pic;
    pic.width = rgb.width;
    pic.height = rgb.height;
    for (uint32_t value : rgb.rgb) {
        const uint32_t grey = ((value >> 16 & 0xFF) + (value >> 8 & 0xFF) + (value & 0xFF)) / 3;
        pic.pixels.push_back(grey < 128 ? 1 : 0);
    }
    return pic;
}

// Every screen pixel below the title clock shown as a 2 x 2 block; "" when so.
std::string scaled_difference(const Picture& window, const Picture& screen)
{
    if (window.width != screen.width * 2 || window.height != screen.height * 2)
        return "window is " + std::to_string(window.width) + "x" + std::to_string(window.height);
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            for (int d = 0; d < 4; ++d)
                if (window.at(2 * x + d % 2, 2 * y + d / 2) != screen.at(x, y))
                    return "pixel " + std::to_string(x) + "," + std::to_string(y) + " differs";
    return "";
}

struct WindowSession {
    std::string display;
    std::vector<Picture> expected;   // the screens after start, F2, F1, F3, the menu, the menu
    std::vector<std::string> differences;
    std::string title;               // the window's title on the Map view
};

// One step of the session: an xdotool command on the window ("" for none).
struct WindowStep {
    const char* legend;
    std::string command;
    size_t expected;                 // index into WindowSession::expected
};

// A screen pixel's middle in the window, which shows the screen at scale 2.
std::string window_point(int x, int y) { return std::to_string(2 * x + 1) + " " + std::to_string(2 * y + 1); }

// Takes pictures of the window until it shows the expected screen (the
// program draws on its own time), giving the last difference when it never does.
std::string wait_for_screen(const WindowSession& session, const std::string& window, const Picture& expected)
{
    std::string difference = "no picture of the window";
    for (int attempt = 0; attempt < 50; ++attempt) {
        const Picture shot = read_xwd(x_command(session.display, "xwd -silent -id " + window));
        if (shot.width > 0) difference = scaled_difference(shot, expected);
        if (difference.empty()) return "";
        usleep(200 * 1000);
    }
    return difference;
}

void drive_window(int, void* data)
{
    auto* session = static_cast<WindowSession*>(data);
    std::string window = x_command(session->display, "xdotool search --sync --name '^ROVAN - '");
    window = window.substr(0, window.find('\n'));
    if (window.empty()) {
        session->differences.push_back("no window titled ROVAN - ... on " + session->display);
        return;
    }
    x_command(session->display, "xdotool windowfocus --sync " + window);
    // Real mouse events: the F3 box (screen 179, 195) and the title line.
    const std::string clickAt = "xdotool mousemove --window " + window + " ";
    const WindowStep steps[] = {
        {"at start", "", 0},
        {"after F2", "xdotool key F2", 1},
        {"after F1", "xdotool key F1", 2},
        {"after a click on the F3 box", clickAt + window_point(179, 195) + " click 1", 3},
        {"after a click on the title line", clickAt + window_point(300, 4) + " click 1", 4},
        {"after Esc and F12", "xdotool key Escape sleep 0.3 key F12", 5},
    };
    for (const WindowStep& step : steps) {
        if (!step.command.empty()) x_command(session->display, step.command);
        session->differences.push_back(wait_for_screen(*session, window, session->expected[step.expected]));
        if (step.expected == 3) session->title = x_command(session->display, "xdotool getwindowname " + window);
    }
    x_command(session->display, "xdotool key Escape");
    // Quit from the main menu, as a user would.
    x_command(session->display, "xdotool key alt+F10");
    usleep(300 * 1000);
    x_command(session->display, "xdotool key q");
}

}  // namespace

TEST(WindowE2E, KeysReachTheWindowAndItShowsTheScreenScaled)
{
    if (!installed("/usr/bin/Xvfb") || !installed("/usr/bin/xdotool") || !installed("/usr/bin/xwd"))
        GTEST_SKIP() << "needs xvfb, xdotool and x11-apps";
    TempDir dir;
    const std::vector<std::string> common = {"--config", dir.file("rovan.cfg"), "--clock", "2026-12-21T09:05:00"};
    // A goto waypoint, so that F2 shows the Navigate view, and a calibrated
    // map for F3.
    const std::string map = dir.file("area.pcx");
    ASSERT_TRUE(write_area_map(map));
    write_file(dir.file("rovan.cfg"),
               "[main]\nWayName=Ridge\nWayLoc=3330.0000 -15112.0000 10.0\n[files]\nMap=" + map + "\n");

    // The same screens, headless, as the reference.
    write_file(dir.file("keys.txt"), "screenshot:" + dir.file("start.png") + "\nF2\nscreenshot:" + dir.file("f2.png") +
                                         "\nF1\nscreenshot:" + dir.file("f1.png") + "\nF3\nscreenshot:" +
                                         dir.file("f3.png") + "\nF12\nscreenshot:" + dir.file("menu.png") + "\nEsc\n");
    ProgramRun headless;
    headless.args = {"--headless", "--keys", dir.file("keys.txt")};
    headless.args.insert(headless.args.end(), common.begin(), common.end());
    headless.workDir = dir.path;
    const ProgramResult reference = run_rovan(headless);
    ASSERT_EQ(reference.status, 0) << reference.err;

    WindowSession session;
    for (const char* name : {"start.png", "f2.png", "f1.png", "f3.png", "menu.png", "menu.png"}) {
        session.expected.push_back(read_png(dir.file(name)));
        ASSERT_EQ(session.expected.back().width, 640) << name;
    }
    // F2, F3 and the menu change the screen, or the test would prove nothing.
    ASSERT_NE(session.expected[0].pixels, session.expected[1].pixels);
    ASSERT_NE(session.expected[2].pixels, session.expected[3].pixels);
    ASSERT_NE(session.expected[3].pixels, session.expected[4].pixels);
    // The title row is black and the function-key bar has black boxes.
    const Picture& start = session.expected[0];
    EXPECT_EQ(start.at(0, 0), 1);
    EXPECT_EQ(start.at(639, 9), 1);
    int barBlack = 0;
    for (int x = 0; x < 640; ++x) barBlack += start.at(x, 196);
    EXPECT_GT(barBlack, 320);

    XServer server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    session.display = server.display;
    ProgramRun windowed;
    windowed.args = common;
    windowed.workDir = dir.path;
    // The X libraries keep allocations to the end of the process.
    windowed.env = {"DISPLAY=" + server.display, "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"};
    windowed.whileRunning = drive_window;
    windowed.data = &session;
    const ProgramResult result = run_rovan(windowed);

    const char* stages[] = {"at start", "after F2", "after F1", "after a click on the F3 box",
                            "after a click on the title line", "after Esc and F12"};
    ASSERT_EQ(session.differences.size(), std::size(stages)) << session.differences.front();
    for (size_t i = 0; i < std::size(stages); ++i) EXPECT_EQ(session.differences[i], "") << stages[i];
    EXPECT_EQ(session.title, "ROVAN - Map - Stopped\n");
    EXPECT_EQ(result.status, 0) << result.err;   // Alt+F10, q: Quit
    // The window's scale and place are kept for the next run.
    const std::string saved = read_file(dir.file("rovan.cfg"));
    EXPECT_NE(saved.find("[window]\nScale=2\nX="), std::string::npos) << saved;
}

void record_signal(HostSignal, HostSubcode) {}
void quit_now()
{
    std::fprintf(stderr, "quit\n");
    _exit(0);   // without SDL's exit-time leak report
}

// In a window the loop sleeps in SDL's event wait; the receiver and Ctrl+C
// must still end that sleep. Run in a child so SDL's state stays out of the
// test process.
TEST(WindowE2EDeathTest, WindowSleepWakesForTheReceiverAndASignal)
{
    if (!installed("/usr/bin/Xvfb")) GTEST_SKIP() << "needs xvfb";
    XServer server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    EXPECT_EXIT(
        {
            setenv("DISPLAY", server.display.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            gfx_init(1);
            std::string error;
            if (!host_start(HostOptions{}, &error) || host_is_headless()) {
                std::fprintf(stderr, "no window: %s\n", error.c_str());
                _exit(2);
            }
            int fds[2];
            if (pipe(fds) != 0) _exit(3);
            host_install_signals(record_signal);
            const WaitResult idle = host_wait(fds[0], 50);
            if (fork() == 0) {
                usleep(200 * 1000);
                if (write(fds[1], "$", 1) != 1) _exit(1);
                _exit(0);
            }
            // No time-outs: a wake-up that never comes ends the child by alarm.
            alarm(30);
            const WaitResult receiver = host_wait(fds[0], -1);
            const pid_t self = getpid();
            if (fork() == 0) {
                usleep(200 * 1000);
                kill(self, SIGINT);
                _exit(0);
            }
            const WaitResult signal = host_wait(-1, -1);
            host_check_signals();
            key_queue_push(KEY_F1);
            const WaitResult key = host_wait(-1, -1);
            std::fprintf(stderr, "%d %d %d %d\n", static_cast<int>(idle), static_cast<int>(receiver),
                         static_cast<int>(signal), static_cast<int>(key));
            // Closing the window ends the program as Quit does.
            host_set_quit_hook(quit_now);
            key_queue_clear();
            SDL_Event close{};
            close.type = SDL_QUIT;
            sdl().PushEvent(&close);
            key_read();
            _exit(1);
        },
        testing::ExitedWithCode(0), "^2 1 3 0\nquit\n$");
}

struct GeometrySession {
    std::string display;
    std::string geometry;   // xdotool's report of the window
};

void read_geometry(int, void* data)
{
    auto* session = static_cast<GeometrySession*>(data);
    std::string window = x_command(session->display, "xdotool search --sync --name '^ROVAN - '");
    window = window.substr(0, window.find('\n'));
    if (!window.empty()) session->geometry = x_command(session->display, "xdotool getwindowgeometry " + window);
    x_command(session->display, "xdotool windowfocus --sync " + window + " key F12 sleep 0.3 key q");
}

// The window opens at the scale and place that the settings kept.
TEST(WindowE2E, OpensAtTheKeptScaleAndPlace)
{
    if (!installed("/usr/bin/Xvfb") || !installed("/usr/bin/xdotool")) GTEST_SKIP() << "needs xvfb and xdotool";
    TempDir dir;
    write_file(dir.file("rovan.cfg"), "[window]\nScale=1\nX=100\nY=50\n");
    XServer server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    GeometrySession session{server.display, ""};
    ProgramRun windowed;
    windowed.args = {"--config", dir.file("rovan.cfg")};
    windowed.workDir = dir.path;
    windowed.env = {"DISPLAY=" + server.display, "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"};
    windowed.whileRunning = read_geometry;
    windowed.data = &session;
    const ProgramResult result = run_rovan(windowed);
    EXPECT_EQ(result.status, 0) << result.err;   // F12, q: Quit
    EXPECT_NE(session.geometry.find("Position: 100,50"), std::string::npos) << session.geometry;
    EXPECT_NE(session.geometry.find("Geometry: 640x200"), std::string::npos) << session.geometry;
    EXPECT_NE(read_file(dir.file("rovan.cfg")).find("[window]\nScale=1\nX=100\nY=50\n"), std::string::npos);
}

struct ColourSession {
    std::string display;
    Picture expected;          // the screen as the program draws it, 1 black
    std::string difference;    // "" once the window showed it in night colours
};

// Every screen pixel as a 2 x 2 block of dim red (drawn black) or black.
std::string night_difference(const XwdPicture& window, const Picture& screen)
{
    if (window.width != screen.width * 2 || window.height != screen.height * 2)
        return "window is " + std::to_string(window.width) + "x" + std::to_string(window.height);
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x) {
            const uint32_t wanted = screen.at(x / 2, y / 2) ? 0xA00000 : 0x000000;
            if (window.at(x, y) != wanted) {
                char text[96];
                std::snprintf(text, sizeof text, "window pixel %d,%d is %06X, not %06X", x, y, window.at(x, y), wanted);
                return text;
            }
        }
    return "";
}

void watch_colours(int, void* data)
{
    auto* session = static_cast<ColourSession*>(data);
    const std::string window = rovan_window(session->display);
    session->difference = window.empty() ? "no window" : "no picture of the window";
    for (int attempt = 0; !window.empty() && attempt < 50; ++attempt) {
        const XwdPicture shot = read_xwd_rgb(x_command(session->display, "xwd -silent -id " + window));
        if (shot.width > 0) session->difference = night_difference(shot, session->expected);
        if (session->difference.empty()) break;
        usleep(200 * 1000);
    }
    if (!window.empty()) x_command(session->display, "xdotool windowfocus --sync " + window + " key F12 sleep 0.3 key q");
}

// Night colours: what the program draws black shows dim red, white shows
// black; the headless screenshot of the same screen stays black on white.
TEST(WindowE2E, NightColoursShowInTheWindow)
{
    if (!installed("/usr/bin/Xvfb") || !installed("/usr/bin/xdotool") || !installed("/usr/bin/xwd"))
        GTEST_SKIP() << "needs xvfb, xdotool and x11-apps";
    TempDir dir;
    const std::string settings = "[display]\nColours=1\n[window]\nScale=2\nX=0\nY=0\n";
    const std::vector<std::string> common = {"--config", dir.file("rovan.cfg"), "--clock", "2026-12-21T21:05:00"};
    write_file(dir.file("rovan.cfg"), settings);
    write_file(dir.file("keys.txt"), "screenshot:" + dir.file("start.png") + "\n");
    ProgramRun headless;
    headless.args = {"--headless", "--keys", dir.file("keys.txt")};
    headless.args.insert(headless.args.end(), common.begin(), common.end());
    const ProgramResult reference = run_rovan(headless);
    ASSERT_EQ(reference.status, 0) << reference.err;
    ColourSession session;
    session.expected = read_png(dir.file("start.png"));
    ASSERT_EQ(session.expected.width, 640);
    EXPECT_EQ(session.expected.at(0, 0), 1) << "the title bar is drawn black";

    XServer server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    session.display = server.display;
    write_file(dir.file("rovan.cfg"), settings);
    ProgramRun windowed;
    windowed.args = common;
    windowed.env = {"DISPLAY=" + server.display, "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"};
    windowed.whileRunning = watch_colours;
    windowed.data = &session;
    const ProgramResult result = run_rovan(windowed);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(session.difference, "");
}
