#pragma once

#include <string>

struct Reception;

// Sends the initialisation file's bytes to the receiver unchanged, at Start.
// A missing file is skipped; a receiver that takes nothing for 5 seconds
// gets no more of it. What was not sent, and why, goes to the notes.
void send_init_file(Reception* rx, const std::string& initFile);
