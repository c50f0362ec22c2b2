// The title line: program, view, satellites, the recording and playback
// marks and the view's status text at the left, the clock at the right.
#pragma once

#include <ctime>
#include <string>

struct AppContext;

// Redraws the title line; with force 0 only when the clock's second changed.
void title_bar_update(AppContext* ctx, int force);

// Milliseconds (1 and up) until the clock at the right of the title line
// next changes: it shows hours and minutes.
int title_bar_ms_to_clock_change();

// The window's title: "ROVAN - view - fix state", the state "Stopped",
// "No fix", "Fix", "2D fix" or "3D fix" (UTF-8).
std::string window_title(const AppContext* ctx);
std::string fix_state_text(const AppContext* ctx);

// The left text, cut at 79 characters.
std::string title_text(const AppContext* ctx);
// " " + date + " " + time in the given formats (0..7; others give the defaults 3 and 1).
std::string clock_text(const struct tm& local, int dateFormat, int timeFormat);

constexpr int DATE_FORMAT_DEFAULT = 3;
constexpr int TIME_FORMAT_DEFAULT = 1;
