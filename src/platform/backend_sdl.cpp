// The window backend: the framebuffer in an SDL2 window, scaled by whole
// numbers, and the window's keys turned into BIOS codes.
//
// Sleeping must wake for window events and for the receiver alike without
// spinning. SDL can only wait for its own events, so a small waker thread
// poll()s the receiver and the signal wake-up while the main thread sleeps in
// SDL_WaitEventTimeout, and pushes an event when one of them is ready.
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "platform/host_internal.h"
#include "platform/keys.h"
#include "platform/screen.h"

namespace {

constexpr uint32_t kInk = 0xFF000000;     // colour 1
constexpr uint32_t kPaper = 0xFFFFFFFF;   // colour 0
constexpr uint32_t kMargin = 0xFF808080;  // around the screen in a resized window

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
    bool mustPresent = true;      // exposed or resized since
    int64_t lastPresentMs = 0;    // when the screen was last compared or shown
    bool quitRequested = false;
    uint32_t wakeEvent = 0;
    Waker waker;
};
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
        SDL_PushEvent(&event);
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

void handle_event(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        win->quitRequested = true;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) win->quitRequested = true;
        else win->mustPresent = true;
        break;
    case SDL_KEYDOWN:
        if (int key = sdl_key_to_bios(event.key.keysym.scancode, event.key.keysym.sym, event.key.keysym.mod))
            key_queue_push(key);
        break;
    case SDL_TEXTINPUT: {
        std::vector<int> keys;
        sdl_text_to_bios(event.text.text, SDL_GetModState(), &keys);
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
    stop_waker();
    if (win->texture) SDL_DestroyTexture(win->texture);
    if (win->renderer) SDL_DestroyRenderer(win->renderer);
    if (win->window) SDL_DestroyWindow(win->window);
    delete win;
    win = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

}  // namespace

bool sdl_backend_start(int scale, std::string* error)
{
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + SDL_GetError();
        destroy_window();
        return false;
    };
    // The program's own handlers run the orderly end on Ctrl+C.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("SDL video: ") + SDL_GetError();
        SDL_Quit();
        return false;
    }
    // When no display answers, SDL falls back to a driver that shows
    // nothing: the program would run where no one can see it.
    const char* driver = SDL_GetCurrentVideoDriver();
    for (const char* invisible : {"offscreen", "dummy"}) {
        if (driver && std::strcmp(driver, invisible) != 0) continue;
        if (error) *error = std::string("no display could be opened (SDL fell back to its \"") +
                            (driver ? driver : "none") + "\" video driver)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        return false;
    }
    win = new Window;
    scale = std::clamp(scale, 1, 16);
    win->window = SDL_CreateWindow("ROVAN", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, SCREEN_WIDTH * scale,
                                   SCREEN_HEIGHT * scale, SDL_WINDOW_RESIZABLE);
    if (!win->window) return fail("window");
    win->renderer = SDL_CreateRenderer(win->window, -1, 0);
    if (!win->renderer) win->renderer = SDL_CreateRenderer(win->window, -1, SDL_RENDERER_SOFTWARE);
    if (!win->renderer) return fail("renderer");
    SDL_RenderSetLogicalSize(win->renderer, SCREEN_WIDTH, SCREEN_HEIGHT);
    SDL_RenderSetIntegerScale(win->renderer, SDL_TRUE);
    win->texture = SDL_CreateTexture(win->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!win->texture) return fail("texture");
    win->wakeEvent = SDL_RegisterEvents(1);
    if (win->wakeEvent == static_cast<uint32_t>(-1)) return fail("events");
    if (!start_waker()) {
        if (error) *error = std::string("waker: ") + std::strerror(errno);
        destroy_window();
        return false;
    }
    SDL_StartTextInput();
    sdl_backend_present(true);
    return true;
}

void sdl_backend_stop() { destroy_window(); }

void sdl_backend_present(bool force)
{
    if (!win) return;
    win->lastPresentMs = host_monotonic_ms();
    std::vector<uint8_t> screen = gfx_composited();
    if (!force && !win->mustPresent && screen == win->shown) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(win->texture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < SCREEN_HEIGHT; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                const size_t at = static_cast<size_t>(y) * SCREEN_WIDTH + x;
                row[x] = at < screen.size() && screen[at] ? kInk : kPaper;
            }
        }
        SDL_UnlockTexture(win->texture);
    }
    SDL_SetRenderDrawColor(win->renderer, (kMargin >> 16) & 0xFF, (kMargin >> 8) & 0xFF, kMargin & 0xFF, 0xFF);
    SDL_RenderClear(win->renderer);
    SDL_RenderCopy(win->renderer, win->texture, nullptr, nullptr);
    SDL_RenderPresent(win->renderer);
    win->shown = std::move(screen);
    win->mustPresent = false;
}

void sdl_backend_pump()
{
    if (!win) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle_event(event);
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
    SDL_Event event;
    const int got = sliceMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, sliceMs);
    {
        std::lock_guard<std::mutex> lock(win->waker.mutex);
        win->waker.armed = false;
    }
    poke_waker();
    if (got) handle_event(event);
}
