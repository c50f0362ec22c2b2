// Start and Stop: the only way into and out of tracking, and the care of
// the receiver's source while tracking runs.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "receiver/reception.h"

struct AppContext;

// Start opens the receiver's source (or, with a playback file open, plays
// it back) and sends the initialisation file; Stop closes it and keeps the
// last position as the last location. A serial device that cannot be
// opened is reported and tracking stays stopped; a network source that
// cannot be reached is retried while tracking runs.
void tracking_toggle(AppContext* ctx);

// Once a loop pass while tracking: a source that has gone (a USB receiver
// unplugged, a server that went away) is reported and reopened every few
// seconds; a source that sends nothing for 5 seconds after it was opened
// gets a hint on the status line.
void tracking_tend(AppContext* ctx);

// The receiver's record over the application record's pieces, with the
// settings the decoders read as they are now.
Reception tracking_reception(AppContext* ctx);

// One intake step while tracking, and the one place that acts on what it
// decoded: a playback at its end is switched off and tracking stops, a
// recording that could not be written is shown stopped and reported, and
// a handled line is shown (display_update).
void tracking_intake(AppContext* ctx);

// Log Recording and Log Playback from the menu (and the end of a playback):
// the log file's switch, then its state on the menu, the title and the key bar.
void recording_switch(AppContext* ctx);
void playback_switch(AppContext* ctx);

// The raw output log named on the command line, refused when it is a file
// the program reads (the settings, a waypoint file, the map or a map beside
// it, the log, the init file, the cursor, the key script keysFile).
FILE* tracking_raw_log_open(const AppContext* ctx, const std::string& path, const std::string& keysFile,
                            std::string* error);

// What the main loop waits on for the receiver; -1 when nothing.
int tracking_wait_descriptor(const AppContext* ctx);

// The device value that Start uses for port 0 (Com1) or 1 (Com2): the
// setting, or --device's for the port it was given for.
std::string tracking_device(const AppContext* ctx, int port);

// The texts the user sees about the receiver's source.
std::string serial_open_failure_text(const std::string& device, const std::string& reason);
std::string no_data_hint_text(const std::string& device, bool serial, bool gpsdAnswersHere);
std::string receiver_lost_text(const std::string& device, const std::string& reason);
// The look for a receiver: begun (the port's device missing, silent or at
// the wrong speed), a receiver found, none found.
std::string receiver_looking_text(const std::string& device, bool there, bool wrongSpeed, int baud);
std::string receiver_found_text(const std::string& device, int baud, bool otherDevice);
std::string receiver_none_found_text();
// Several receivers send: a list to choose one from ("DEVICE at BAUD baud",
// a long device shortened in its middle). The index chosen, or -1.
struct FoundReceiver;
int receiver_choice_dialog(const std::vector<FoundReceiver>& found);
