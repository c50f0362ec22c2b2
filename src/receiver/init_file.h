#pragma once

struct AppContext;

// Sends the initialisation file's bytes to the receiver unchanged, at Start.
// A missing file is skipped; a receiver that takes nothing for 5 seconds
// gets no more of it.
void send_init_file(AppContext* ctx);
