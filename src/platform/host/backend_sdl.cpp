// The window backend: the framebuffer in an SDL2 window, scaled by whole
// numbers and centred, in the colours of the screen's levels, the window's
// keys turned into BIOS codes, and its mouse and touch events into pointer
// events on the screen's pixels.
//
// The window's place is its frame's top-left corner (what a window manager
// places); SDL reports the inner window's, so the borders are taken off.
//
// Sleeping must wake for window events and for the receiver alike without
// spinning. SDL can only wait for its own events, so a small waker thread
// poll()s the receiver and the signal wake-up while the main thread sleeps in
// SDL_WaitEventTimeout, and pushes an event when one of them is ready.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "platform/host/backend_sdl_library.h"
#include "platform/host/host_internal.h"
#include "platform/host/keys.h"
#include "platform/host/pointer.h"
#include "platform/screen/levels.h"
#include "platform/screen/screen.h"

namespace {

constexpr uint32_t kOpaque = 0xFF000000;
// A window manager's frame arrives a moment after the window is shown;
// one that has not come by then is none.
constexpr int64_t kFrameWaitMs = 3000;

struct Waker {
    std::thread thread;
    int control[2] = {-1, -1};   // wakes the thread to look at the state again
    std::mutex mutex;
    int watchFd = -1;
    bool armed = false;
    bool stopping = false;
};

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<uint8_t> shown;   // the screen as last presented
    ScreenLevels shownLevels;     // and the colours it was shown in
    bool mustPresent = true;      // exposed or resized since
    int64_t lastPresentMs = 0;    // when the screen was last compared or shown
    bool quitRequested = false;
    bool fullscreen = false;
    // Full screen made by sizing the window to its display, where no window
    // manager answers SDL's request (a kiosk on a bare X server).
    bool sizedToDisplay = false;
    // On the console (KMS/DRM) the window is the display: it has no place to keep.
    bool console = false;
    // The frame's place and the inner window's size before it went full
    // screen, kept for the settings.
    int x = 0, y = 0, w = 0, h = 0;
    // Until the frame is known: where it should stand (its top-left corner).
    bool settling = false;
    int64_t settleUntilMs = 0;
    int wantedX = 0, wantedY = 0;
    TapMemory taps;
    uint32_t wakeEvent = 0;
    Waker waker;
};
// The one window the platform drives; null without one. The screen and key
// calls that reach it take no handle, and SDL itself allows one video setup.
Window* win = nullptr;

void poke_waker()
{
    const char byte = 'w';
    ssize_t ignored = write(win->waker.control[1], &byte, 1);
    (void)ignored;
}

void waker_main(Waker* waker, uint32_t wakeEvent)
{
    for (;;) {
        pollfd fds[3];
        nfds_t count = 0;
        fds[count++] = {waker->control[0], POLLIN, 0};
        {
            std::lock_guard<std::mutex> lock(waker->mutex);
            if (waker->stopping) return;
            if (waker->armed) {
                if (waker->watchFd >= 0) fds[count++] = {waker->watchFd, POLLIN, 0};
                if (signal_wake_fd() >= 0) fds[count++] = {signal_wake_fd(), POLLIN, 0};
            }
        }
        if (poll(fds, count, -1) < 0) continue;
        if (fds[0].revents) {
            char buffer[64];
            while (read(waker->control[0], buffer, sizeof buffer) > 0) {
            }
            continue;
        }
        // One event per arming: a receiver that stays readable must not
        // flood the queue before the main thread has looked.
        {
            std::lock_guard<std::mutex> lock(waker->mutex);
            waker->armed = false;
        }
        SDL_Event event{};
        event.type = wakeEvent;
        sdl().PushEvent(&event);
    }
}

bool start_waker()
{
    Waker& waker = win->waker;
    if (pipe(waker.control) != 0) return false;
    for (int fd : waker.control) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    // Ctrl+C belongs to the main thread; the waker inherits a mask without it.
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    waker.thread = std::thread(waker_main, &waker, win->wakeEvent);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return true;
}

void stop_waker()
{
    Waker& waker = win->waker;
    if (waker.thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(waker.mutex);
            waker.stopping = true;
        }
        poke_waker();
        waker.thread.join();
    }
    for (int& fd : waker.control)
        if (fd >= 0) close(fd), fd = -1;
}

// Where the screen lies in the window's pixels, which on a HiDPI display
// are more than its coordinates.
ScreenPlacement placement_now(double* pixelsPerPoint)
{
    int outW = 0, outH = 0, winW = 0, winH = 0;
    sdl().GetRendererOutputSize(win->renderer, &outW, &outH);
    sdl().GetWindowSize(win->window, &winW, &winH);
    if (pixelsPerPoint) *pixelsPerPoint = winW > 0 ? static_cast<double>(outW) / winW : 1.0;
    return screen_placement(outW, outH);
}

// A pointer event at a point of the window's coordinates; none in the margin.
void push_pointer(PointerKind kind, double windowX, double windowY)
{
    double ratio = 1.0;
    const ScreenPlacement placement = placement_now(&ratio);
    PointerEvent event;
    event.kind = kind;
    if (screen_point_at(placement, windowX * ratio, windowY * ratio, &event.x, &event.y)) pointer_queue_push(event);
}

FrameBorders borders_now()
{
    FrameBorders b;
    if (sdl().GetWindowBordersSize(win->window, &b.top, &b.left, &b.bottom, &b.right) != 0) b = FrameBorders{};
    return b;
}

bool framed(const FrameBorders& b) { return b.top || b.left || b.bottom || b.right; }

void remember_geometry()
{
    if (win->fullscreen) return;
    const FrameBorders b = borders_now();
    int x = 0, y = 0;
    sdl().GetWindowPosition(win->window, &x, &y);
    win->x = x - b.left;
    win->y = y - b.top;
    sdl().GetWindowSize(win->window, &win->w, &win->h);
}

// The display that shows most of the inner window; -1 when none shows any of it.
int display_holding(const WindowBox& inner)
{
    int best = -1;
    long bestArea = 0;
    for (int i = 0; i < sdl().GetNumVideoDisplays(); ++i) {
        SDL_Rect b;
        if (sdl().GetDisplayBounds(i, &b) != 0) continue;
        const long w = std::min(inner.x + inner.w, b.x + b.w) - std::max(inner.x, b.x);
        const long h = std::min(inner.y + inner.h, b.y + b.h) - std::max(inner.y, b.y);
        if (w > 0 && h > 0 && w * h > bestArea) best = i, bestArea = w * h;
    }
    return best;
}

WindowBox usable_area(int display, const WindowBox& fallback)
{
    SDL_Rect usable{fallback.x, fallback.y, fallback.w, fallback.h};
    if (sdl().GetDisplayUsableBounds(display, &usable) != 0 && sdl().GetDisplayBounds(display, &usable) != 0)
        return fallback;
    return {usable.x, usable.y, usable.w, usable.h};
}

// Once the window manager's frame is known, the frame goes where it was
// wanted (some managers put the inner window there instead) and stays on
// its display.
void settle_frame()
{
    if (!win->settling) return;
    const FrameBorders b = borders_now();
    if (!framed(b)) {
        if (host_monotonic_ms() >= win->settleUntilMs) win->settling = false;
        return;
    }
    win->settling = false;
    if (win->fullscreen) return;
    int x = 0, y = 0, w = 0, h = 0;
    sdl().GetWindowPosition(win->window, &x, &y);
    sdl().GetWindowSize(win->window, &w, &h);
    const WindowBox wanted{win->wantedX + b.left, win->wantedY + b.top, w, h};
    int display = display_holding(wanted);
    if (display < 0) display = std::max(0, sdl().GetWindowDisplayIndex(win->window));
    const WindowBox kept = window_kept_on(wanted, b, usable_area(display, wanted));
    if (kept.x != x || kept.y != y) sdl().SetWindowPosition(win->window, kept.x, kept.y);
    remember_geometry();
}

// F11: full screen and back to the window as it was. A window manager does
// it on SDL's request; without one the window is sized to its display and
// back, since the request alone would only change what SDL believes.
void toggle_fullscreen()
{
    if (win->console) return;
    if (win->fullscreen) {
        win->fullscreen = false;
        if (win->sizedToDisplay) {
            win->sizedToDisplay = false;
            sdl().SetWindowSize(win->window, win->w, win->h);
            sdl().SetWindowPosition(win->window, win->x, win->y);
        } else {
            sdl().SetWindowFullscreen(win->window, 0);
        }
        win->mustPresent = true;
        return;
    }
    remember_geometry();
    if (framed(borders_now())) {
        if (sdl().SetWindowFullscreen(win->window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            std::fprintf(stderr, "rovan: the window can't go full screen: %s\n", sdl().GetError());
            return;
        }
    } else {
        SDL_Rect bounds;
        const int display = sdl().GetWindowDisplayIndex(win->window);
        if (display < 0 || sdl().GetDisplayBounds(display, &bounds) != 0) {
            std::fprintf(stderr, "rovan: the window can't go full screen: %s\n", sdl().GetError());
            return;
        }
        sdl().SetWindowPosition(win->window, bounds.x, bounds.y);
        sdl().SetWindowSize(win->window, bounds.w, bounds.h);
        win->sizedToDisplay = true;
    }
    win->fullscreen = true;
    win->mustPresent = true;
}

void handle_event(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        win->quitRequested = true;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            win->quitRequested = true;
            break;
        }
        if (event.window.event == SDL_WINDOWEVENT_MOVED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            remember_geometry();
        win->mustPresent = true;
        break;
    case SDL_MOUSEBUTTONDOWN:
        // Taps come as finger events (below), not as the mouse SDL makes of them.
        if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID) break;
        push_pointer(event.button.clicks % 2 == 0 ? PointerKind::DoubleClick : PointerKind::Click, event.button.x,
                     event.button.y);
        break;
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID || event.wheel.y == 0) break;
        const bool flipped = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED;
        const bool up = (event.wheel.y > 0) != flipped;
        int mx = 0, my = 0;
        sdl().GetMouseState(&mx, &my);
        push_pointer(up ? PointerKind::WheelUp : PointerKind::WheelDown, mx, my);
        break;
    }
    case SDL_FINGERDOWN: {
        // Finger places are fractions of the window.
        int winW = 0, winH = 0;
        sdl().GetWindowSize(win->window, &winW, &winH);
        const double wx = event.tfinger.x * winW, wy = event.tfinger.y * winH;
        const PointerKind kind = tap_kind(&win->taps, host_monotonic_ms(), static_cast<int>(wx), static_cast<int>(wy));
        push_pointer(kind, wx, wy);
        break;
    }
    case SDL_KEYDOWN:
        // F11 belongs to the window: full screen and back. No part of the
        // program has a use for the key itself.
        if (event.key.keysym.scancode == SDL_SCANCODE_F11 && !(event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_SHIFT))) {
            if (!event.key.repeat) toggle_fullscreen();
            break;
        }
        if (int key = sdl_key_to_bios(event.key.keysym.scancode, event.key.keysym.sym, event.key.keysym.mod))
            key_queue_push(key);
        break;
    case SDL_TEXTINPUT: {
        std::vector<int> keys;
        sdl_text_to_bios(event.text.text, sdl().GetModState(), &keys);
        for (int key : keys) key_queue_push(key);
        break;
    }
    default:
        break;   // the waker's event only ends the sleep
    }
}

void destroy_window()
{
    if (!win) return;
    sdl_audio_stop();
    stop_waker();
    if (win->texture) sdl().DestroyTexture(win->texture);
    if (win->renderer) sdl().DestroyRenderer(win->renderer);
    if (win->window) sdl().DestroyWindow(win->window);
    delete win;
    win = nullptr;
    sdl().QuitSubSystem(SDL_INIT_VIDEO);
    sdl().Quit();
}

}  // namespace

int scale_for_display(int width, int height)
{
    const int fits = std::min(width / SCREEN_WIDTH, height / SCREEN_HEIGHT);
    return std::clamp(fits, 1, 16);
}

WindowBox window_kept_on(const WindowBox& inner, const FrameBorders& borders, const WindowBox& usable)
{
    // One axis: the frame whole when it fits, else the inner window whole,
    // else the inner window's start at the area's.
    auto keep = [](int start, int size, int before, int after, int areaStart, int areaSize) {
        const int frame = size + before + after;
        if (frame <= areaSize) return std::clamp(start - before, areaStart, areaStart + areaSize - frame) + before;
        if (size <= areaSize) return std::clamp(start, areaStart, areaStart + areaSize - size);
        return areaStart;
    };
    WindowBox kept = inner;
    kept.x = keep(inner.x, inner.w, borders.left, borders.right, usable.x, usable.w);
    kept.y = keep(inner.y, inner.h, borders.top, borders.bottom, usable.y, usable.h);
    return kept;
}

bool sdl_backend_start(const HostOptions& options, const char* videoDriver, std::string* error)
{
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + sdl().GetError();
        destroy_window();
        return false;
    };
    if (!sdl_library_load(error)) return false;
    // The program's own handlers run the orderly end on Ctrl+C.
    sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl().SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Taps are read as finger events; the mouse SDL would make of them would
    // click a second time.
    sdl().SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // SDL_VIDEODRIVER in the environment still wins over the driver asked for.
    if (videoDriver) sdl().SetHint(SDL_HINT_VIDEODRIVER, videoDriver);
    if (sdl().InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("SDL video: ") + sdl().GetError();
        sdl().Quit();
        return false;
    }
    // When no display answers, SDL falls back to a driver that shows
    // nothing: the program would run where no one can see it.
    const char* driver = sdl().GetCurrentVideoDriver();
    for (const char* invisible : {"offscreen", "dummy"}) {
        if (driver && std::strcmp(driver, invisible) != 0) continue;
        if (error) *error = std::string("no display could be opened (SDL fell back to its \"") +
                            (driver ? driver : "none") + "\" video driver)";
        sdl().QuitSubSystem(SDL_INIT_VIDEO);
        sdl().Quit();
        return false;
    }
    win = new Window;
    win->console = driver && strcasecmp(driver, "kmsdrm") == 0;
    int scale = options.scale;
    // A stored place is used only while some display still shows the
    // window there (a monitor may have gone since); the window is then kept
    // whole on it.
    const int storedScale = std::clamp(scale > 0 ? scale : 2, 1, 16);
    const WindowBox stored{options.x, options.y, SCREEN_WIDTH * storedScale, SCREEN_HEIGHT * storedScale};
    int display = options.placed ? display_holding(stored) : -1;
    const bool placed = display >= 0;
    if (display < 0) display = 0;
    const WindowBox usable = usable_area(display, {0, 0, SCREEN_WIDTH * 2, SCREEN_HEIGHT * 2});
    const int fits = scale_for_display(usable.w, usable.h);
    // The largest scale that fits on a first run; a stored one no larger
    // than fits, so the window stays whole on its display. --scale is as given.
    if (scale <= 0) scale = fits;
    else if (!options.scaleGiven) scale = std::min(scale, fits);
    scale = std::clamp(scale, 1, 16);
    WindowBox inner{options.x, options.y, SCREEN_WIDTH * scale, SCREEN_HEIGHT * scale};
    // The frame is not known before the window is shown: the inner window is
    // kept on the display now, the frame once it comes (settle_frame).
    if (placed) inner = window_kept_on(inner, FrameBorders{}, usable);
    const int x = placed ? inner.x : static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    const int y = placed ? inner.y : static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    win->window = sdl().CreateWindow("ROVAN", x, y, inner.w, inner.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!win->window) return fail("window");
    win->renderer = sdl().CreateRenderer(win->window, -1, 0);
    if (!win->renderer) win->renderer = sdl().CreateRenderer(win->window, -1, SDL_RENDERER_SOFTWARE);
    if (!win->renderer) return fail("renderer");
    win->texture = sdl().CreateTexture(win->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!win->texture) return fail("texture");
    win->wakeEvent = sdl().RegisterEvents(1);
    if (win->wakeEvent == static_cast<uint32_t>(-1)) return fail("events");
    if (!start_waker()) {
        if (error) *error = std::string("waker: ") + std::strerror(errno);
        destroy_window();
        return false;
    }
    sdl().StartTextInput();
    remember_geometry();
    // A window manager places the frame where the window was asked for
    // (centred: where it put it).
    win->wantedX = placed ? inner.x : win->x;
    win->wantedY = placed ? inner.y : win->y;
    win->settling = !win->console;
    win->settleUntilMs = host_monotonic_ms() + kFrameWaitMs;
    sdl_backend_present(true);
    return true;
}

void sdl_backend_set_title(const std::string& title)
{
    if (!win) return;
    const char* now = sdl().GetWindowTitle(win->window);
    if (!now || title != now) sdl().SetWindowTitle(win->window, title.c_str());
}

bool sdl_backend_geometry(int* scale, int* x, int* y)
{
    if (!win || win->console) return false;
    remember_geometry();
    *scale = std::max(1, std::min(win->w / SCREEN_WIDTH, win->h / SCREEN_HEIGHT));
    *x = win->x;
    *y = win->y;
    return true;
}

void sdl_backend_stop() { destroy_window(); }

void sdl_backend_present(bool force)
{
    if (!win) return;
    win->lastPresentMs = host_monotonic_ms();
    std::vector<uint8_t> screen = gfx_composited();
    const ScreenLevels levels = gfx_levels();
    if (!force && !win->mustPresent && screen == win->shown && levels == win->shownLevels) return;
    const uint32_t ink = kOpaque | levels.ink, paper = kOpaque | levels.paper;
    // The margin around the screen is the paper at half its brightness: grey
    // around a white screen, black around a dark one.
    const uint32_t margin = (levels.paper >> 1) & 0x7F7F7F;
    void* pixels = nullptr;
    int pitch = 0;
    if (sdl().LockTexture(win->texture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < SCREEN_HEIGHT; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                const size_t at = static_cast<size_t>(y) * SCREEN_WIDTH + x;
                row[x] = at < screen.size() && screen[at] ? ink : paper;
            }
        }
        sdl().UnlockTexture(win->texture);
    }
    sdl().SetRenderDrawColor(win->renderer, (margin >> 16) & 0xFF, (margin >> 8) & 0xFF, margin & 0xFF, 0xFF);
    sdl().RenderClear(win->renderer);
    const ScreenPlacement at = placement_now(nullptr);
    const SDL_Rect target{at.x, at.y, SCREEN_WIDTH * at.scale, SCREEN_HEIGHT * at.scale};
    sdl().RenderCopy(win->renderer, win->texture, nullptr, &target);
    sdl().RenderPresent(win->renderer);
    win->shown = std::move(screen);
    win->shownLevels = levels;
    win->mustPresent = false;
}

void sdl_backend_pump()
{
    if (!win) return;
    SDL_Event event;
    while (sdl().PollEvent(&event)) handle_event(event);
    settle_frame();
    // A loop that polls for keys without ever sleeping still shows its
    // drawing, some twenty times a second.
    if (win->mustPresent || host_monotonic_ms() - win->lastPresentMs >= 50) sdl_backend_present(false);
}

bool sdl_backend_take_quit()
{
    if (!win || !win->quitRequested) return false;
    win->quitRequested = false;
    return true;
}

void sdl_backend_sleep(int receiverFd, int sliceMs)
{
    if (!win) return;
    {
        std::lock_guard<std::mutex> lock(win->waker.mutex);
        win->waker.watchFd = receiverFd;
        win->waker.armed = true;
    }
    poke_waker();
    // The frame comes without an event of SDL's: look again soon until it has.
    if (win->settling) sliceMs = sliceMs < 0 ? 50 : std::min(sliceMs, 50);
    SDL_Event event;
    const int got = sliceMs < 0 ? sdl().WaitEvent(&event) : sdl().WaitEventTimeout(&event, sliceMs);
    {
        std::lock_guard<std::mutex> lock(win->waker.mutex);
        win->waker.armed = false;
    }
    poke_waker();
    if (got) handle_event(event);
    settle_frame();
}
