// The navigator's watch on the record: each accepted position and the time
// passing go to the alarm rules (nav/alarm_watch.h) and the live track; an
// alarm that goes off is shown inverted and flashing on the status line over
// whatever is shown, sounds the window's tone and is written on standard
// error, until a key, a click or the menu acknowledges it.
#pragma once

#include <string>

#include "nav/alarm_watch.h"

struct AppContext;
struct IntakeResult;

// At start-up: the shell's watch over the input waits (flash and acknowledge).
void watch_install(AppContext* ctx);
// After each intake step, before the display update: a new position goes to
// the alarms and the track.
void watch_after_intake(AppContext* ctx, const IntakeResult& result);
// Every loop pass: the fix-lost timer, the track's sync, the alarm on the
// status line (drawn again over whatever was drawn since).
void watch_tend(AppContext* ctx);
// Tracking started or stopped.
void watch_tracking(AppContext* ctx, bool running);
// Acknowledges the sounding alarms; true when one sounded.
bool watch_acknowledge(AppContext* ctx);
// The alarms' limits as they stand: the settings, with --alarm's for this run.
AlarmLimits watch_limits(const AppContext* ctx);
// The AIS vessels against our fix: the collision alarm. After each new
// position; after AIS messages (a busy channel brings hundreds a second) at
// most once a second.
void watch_collision(AppContext* ctx, bool afterAis = false);
// Whether the watch needs the loop every second: an alarm is on (its timers
// run without the receiver), one is shown (it flashes), or a track is
// recorded (it is synced by time).
bool watch_ticks(const AppContext* ctx);
// Tracking > Anchor Watch: drops the anchor at the fix (or the map cursor in
// cursor mode), or weighs it.
void anchor_watch_switch(AppContext* ctx);
const char* anchor_watch_label(const AppContext* ctx);
// Settings > Alarms.
void alarms_dialog(AppContext* ctx);

// --alarm NAME[=VALUE] into the run's alarms; false with a message.
bool alarm_option_parse(const std::string& text, int* on, AlarmLimits* limits, bool* anchorAtFirstFix,
                        std::string* error);
