// The host under the program: which screen backend runs, how the loop
// sleeps, the clocks, and the signals. Nothing above the platform knows
// about SDL, poll or the host clock; it asks through these calls.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// ---- Backends ------------------------------------------------------------

struct HostOptions {
    bool headless = false;      // force the headless screen
    std::string keysFile;       // headless key script
    int scale = 2;              // window scale; 0 = the largest that suits the display
    bool scaleGiven = false;    // the scale was given for this run: kept even when it does not fit
    bool placed = false;        // put the window at x, y (when that is on a display)
    int x = 0, y = 0;
};

// Chooses and starts the backend: a window when a display is available and
// headless is not forced, else the headless screen. Returns false with a
// reason when the chosen one cannot start (a missing or unreadable key
// script, a display that is named but cannot be opened).
bool host_start(const HostOptions& options, std::string* error);
void host_stop();
bool host_is_headless();

// The window's title (UTF-8); nothing without a window.
void host_set_title(const std::string& title);

// The window as it is now, or as it was before it went full screen: its
// scale (the whole number the screen is shown at) and the place of its
// top-left corner. False without a window.
bool host_window_geometry(int* scale, int* x, int* y);

// Shows the framebuffer (with the cursor sprite) in the window now. The
// platform also presents by itself before it waits for anything.
void host_present();

// What ended a host_wait.
enum class WaitResult { Key, Receiver, Timeout, Signal };

// Sleeps until a key is waiting, receiverFd (when >= 0) is readable, a
// recorded signal arrives, or timeoutMs passes (-1: no limit). Never spins.
WaitResult host_wait(int receiverFd, int timeoutMs);

// Called when the headless key script is used up: the program ends as Quit
// does. Set by the shell; the platform calls it from inside the key reading.
using HostQuitHook = void (*)();
void host_set_quit_hook(HostQuitHook hook);

// What a key script's wait-until: line waits for. The platform answers File
// itself; the others are the program's state, which the shell answers from
// its record through the callback it sets.
struct ScriptEvent {
    enum class Kind { Fix, Lines, View, Stopped, File, Alarm, Quiet };
    Kind kind = Kind::Fix;
    long count = 0;       // Lines: receiver lines handled, at least
    std::string name;     // View: the current view's title; File: an absolute path;
                          // Alarm: the alarm's name ("" any alarm)
};
using ScriptEventReached = bool (*)(void* shell, const ScriptEvent& event);
void host_set_script_events(ScriptEventReached reached, void* shell);
// A wait-until: of the script ran out of time; its message went to standard
// error and the script ended as a used-up one does (the quit hook ran).
bool host_script_failed();

// While the program waits for input (the main loop's keys, a dialog's, a
// menu's), the shell watches over it: a wait lasts at most periodMs, after
// which idle runs (to flash an alarm over whatever is shown), and a key or a
// click that take accepts is not handed on (it acknowledged an alarm).
struct HostInputWatch {
    void (*idle)(void* shell) = nullptr;
    bool (*take)(void* shell) = nullptr;
    void* shell = nullptr;
    int periodMs = 500;
};
void host_set_input_watch(const HostInputWatch& watch);

// ---- Alarm tone ----------------------------------------------------------

// Starts or stops the alarm tone (a generated beep, repeated) on the
// window's audio device; never waits. False when there is no sound: no
// window, or no audio device, whose reason is given the first time only.
bool host_tone(bool on, std::string* reason);

// ---- Clocks --------------------------------------------------------------

// Local wall time ("the DOS clock"), whole seconds. Starts at the --clock
// time when one was given and then runs at real speed.
time_t host_time();
void host_local_time(time_t t, struct tm* out);
// Starts the local clock at a local time "YYYY-MM-DDTHH:MM:SS"; false when
// the text does not parse.
bool host_clock_start_at(const std::string& localTime);
// Run-time ticks, 18.2 a second, from the monotonic clock.
uint32_t host_ticks();
// Milliseconds from a monotonic clock, for waits.
int64_t host_monotonic_ms();
// Nanoseconds from the monotonic clock at its full resolution, for playback
// pacing; ticks count from it too. Tests replace it (null restores it).
int64_t host_monotonic_ns();
void host_monotonic_inject(int64_t (*now)());
// Sleeps for a span below host_wait's millisecond; nothing ends it early.
void host_sleep_ns(int64_t ns);
// Tests replace the sleeps, so that their clock moves on by what was slept:
// with a sleep set, host_sleep_ns hands it its span and host_wait, when no
// key, receiver byte or signal is waiting, hands it the span it would sleep
// (-1: no limit) and returns Timeout. A null function restores the host's.
void host_sleep_inject(void (*sleep)(int64_t ns));
// Milliseconds until the local clock's next whole second (1..1000), so that a
// sleeping loop wakes in time to redraw the clock.
int host_ms_to_next_second();

// Tests replace the clocks: a null function restores the host's.
void host_clock_inject(time_t (*now)(), uint32_t (*ticks)());

// The host's offset from UTC at time t, in minutes, east positive.
int host_utc_offset_minutes(time_t t);

// Sets the host clock to a UTC time (seconds since 1970); false with a
// reason when the program has no right to (not root, no CAP_SYS_TIME).
bool host_set_clock(time_t utc, std::string* error);
// Tests capture the clock that would be set: a null function restores the host's.
void host_clock_setter_inject(bool (*setClock)(time_t utc, std::string* error));

// Available memory in bytes, for the About box.
uint64_t host_free_memory();

// ---- Signals ---------------------------------------------------------------

// The signals the program handles, by meaning.
enum class HostSignal { Abort, FloatingPoint, IllegalInstruction, Interrupt, SegmentViolation, Termination, Hangup };
// Sub-codes of SIGFPE, SIGSEGV and SIGILL by meaning; Unknown for the others.
enum class HostSubcode { Unknown, IntOverflow, IntDivideByZero, Invalid, DivideByZero, Overflow, Underflow };

using HostSignalHook = void (*)(HostSignal, HostSubcode);
// Installs the handlers for SIGABRT, SIGFPE, SIGILL, SIGINT, SIGSEGV, SIGTERM
// and SIGHUP, in that order. SIGINT, SIGTERM and SIGHUP are only recorded;
// the hook runs on the program's own flow at the next wait or at
// host_check_signals. The others run the hook at once from the handler,
// guarded against re-entry.
void host_install_signals(HostSignalHook hook);
// Runs the hook when a recorded signal is pending.
void host_check_signals();
