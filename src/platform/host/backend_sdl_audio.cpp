// The alarm tone: a beep generated in SDL's audio callback, so the loop
// never waits for sound. The device is opened at the first tone and kept
// (silent) until the window closes: a driver that writes a stream (disk)
// then shows the silence after the tone too.
#include <atomic>
#include <cmath>
#include <numbers>

#include "platform/host/backend_sdl_library.h"
#include "platform/host/host_internal.h"

namespace {
constexpr int TONE_HZ = 880;
constexpr double TONE_ON_SECONDS = 0.25;    // beep, then as long a pause
constexpr double TONE_LEVEL = 0.3 * 32767;

// The audio callback runs on SDL's own thread and has only its user data;
// the window has one audio device, so its state lives with the window's.
struct ToneDevice {
    SDL_AudioDeviceID id = 0;
    bool tried = false;              // an open was tried (and failed, when id is 0)
    std::atomic<bool> on{false};     // written by the loop, read by the callback
    int rate = 48000;
    uint64_t sample = 0;             // the callback's own position in the pattern
};
ToneDevice tone;

void fill(void* data, Uint8* stream, int bytes)
{
    ToneDevice* device = static_cast<ToneDevice*>(data);
    auto* out = reinterpret_cast<Sint16*>(stream);
    const int count = bytes / static_cast<int>(sizeof(Sint16));
    const bool on = device->on.load(std::memory_order_relaxed);
    const auto period = static_cast<uint64_t>(2 * TONE_ON_SECONDS * device->rate);
    for (int i = 0; i < count; ++i) {
        Sint16 value = 0;
        if (on) {
            const uint64_t at = device->sample % period;
            if (at < period / 2)
                value = static_cast<Sint16>(TONE_LEVEL * std::sin(2 * std::numbers::pi * TONE_HZ * static_cast<double>(at) /
                                                                 device->rate));
            ++device->sample;
        } else {
            // The next tone starts with its beep.
            device->sample = 0;
        }
        out[i] = value;
    }
}

bool open_device(std::string* reason)
{
    tone.tried = true;
    if (sdl().InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *reason = sdl().GetError();
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = 48000;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    wanted.callback = fill;
    wanted.userdata = &tone;
    SDL_AudioSpec got{};
    tone.id = sdl().OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (tone.id == 0) {
        *reason = sdl().GetError();
        sdl().QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    tone.rate = got.freq > 0 ? got.freq : 48000;
    sdl().PauseAudioDevice(tone.id, 0);
    return true;
}
}  // namespace

bool sdl_audio_tone(bool on, std::string* reason)
{
    if (!tone.id) {
        if (tone.tried) return false;
        if (!on) return true;
        if (!open_device(reason)) return false;
    }
    tone.on.store(on, std::memory_order_relaxed);
    return true;
}

void sdl_audio_stop()
{
    if (tone.id) {
        sdl().CloseAudioDevice(tone.id);
        sdl().QuitSubSystem(SDL_INIT_AUDIO);
    }
    tone.id = 0;
    tone.tried = false;
    tone.on.store(false);
}

bool host_tone(bool on, std::string* reason)
{
    // Headless runs have no sound; their alarms go to standard error.
    if (host_backend() != HostBackend::Window) return false;
    return sdl_audio_tone(on, reason);
}
