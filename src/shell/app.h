// Start-up, the main loop and the orderly end.
#pragma once

struct AppContext;

// Runs start-up and then the main loop; ends the process (never returns
// normally).
int app_main(int argc, char** argv);

// The orderly end: stop tracking, stop recording, save the configuration,
// close the screen; with exitAfter non-zero the process ends with status 0.
void shutdown(AppContext* ctx, int exitAfter);
