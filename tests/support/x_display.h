// An X server of a test's own (Xvfb), optionally with a window manager
// (openbox) on it, and the X tools a test drives a window with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Xvfb on a free display, ended with the object; display is "" when it did
// not start.
struct XServer {
    explicit XServer(const std::string& screen = "1600x800x24");
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    int pid = -1;
    std::string display;
};

// openbox managing the display once the object is made (started is false
// when it did not come up); ended with the object.
struct WindowManager {
    explicit WindowManager(const std::string& display);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    int pid = -1;
    bool started = false;
};

bool tool_installed(const char* path);

// Runs a command on the display; its standard output, or "" on failure.
std::string x_command(const std::string& display, const std::string& command);

// An xwd dump of a true-colour window, each pixel 0xRRGGBB.
struct XwdPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};
XwdPicture read_xwd_rgb(const std::string& data);

// The first window titled "ROVAN - ..." on the display, "" when none came.
std::string rovan_window(const std::string& display);

// Where a window's inner corner is on the screen and how large it is.
struct WindowGeometry {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const WindowGeometry&) const = default;
};
bool window_geometry(const std::string& display, const std::string& window, WindowGeometry* out);
std::string to_string(const WindowGeometry& g);
