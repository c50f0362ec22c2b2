// The window library, loaded when a window opens: a headless run never maps
// SDL and the X11, Wayland and sound libraries it brings, which would be
// most of its memory. The window backend calls SDL only through this table.
#pragma once

#include <SDL.h>

#include <string>

#define ROVAN_SDL_FUNCTIONS(X) \
    X(CloseAudioDevice) \
    X(CreateRenderer) \
    X(CreateTexture) \
    X(CreateWindow) \
    X(DestroyRenderer) \
    X(DestroyTexture) \
    X(DestroyWindow) \
    X(GetCurrentVideoDriver) \
    X(GetDisplayBounds) \
    X(GetDisplayUsableBounds) \
    X(GetError) \
    X(GetModState) \
    X(GetMouseState) \
    X(GetNumVideoDisplays) \
    X(GetRendererOutputSize) \
    X(GetWindowBordersSize) \
    X(GetWindowDisplayIndex) \
    X(GetWindowPosition) \
    X(GetWindowSize) \
    X(GetWindowTitle) \
    X(InitSubSystem) \
    X(OpenAudioDevice) \
    X(PauseAudioDevice) \
    X(LockTexture) \
    X(PollEvent) \
    X(PushEvent) \
    X(Quit) \
    X(QuitSubSystem) \
    X(RegisterEvents) \
    X(RenderClear) \
    X(RenderCopy) \
    X(RenderPresent) \
    X(SetHint) \
    X(SetRenderDrawColor) \
    X(SetWindowFullscreen) \
    X(SetWindowPosition) \
    X(SetWindowSize) \
    X(SetWindowTitle) \
    X(StartTextInput) \
    X(UnlockTexture) \
    X(WaitEvent) \
    X(WaitEventTimeout)

struct SdlLibrary {
#define ROVAN_SDL_POINTER(name) decltype(&SDL_##name) name = nullptr;
    ROVAN_SDL_FUNCTIONS(ROVAN_SDL_POINTER)
#undef ROVAN_SDL_POINTER
};

// Loads the library once (later calls only say whether it is loaded);
// false with the reason when it or one of its functions is missing.
bool sdl_library_load(std::string* error);
// The loaded table; only after sdl_library_load has succeeded.
const SdlLibrary& sdl();
