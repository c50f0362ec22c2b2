// Start and Stop: the only way into and out of tracking.
#pragma once

struct AppContext;

// Start opens the receiver port (or, with a playback file open, none) and
// sends the initialisation file; Stop closes it and keeps the last position
// as the last location. A port that cannot be opened is reported and
// tracking stays stopped.
void tracking_toggle(AppContext* ctx);
