#pragma once

// Keeps a copy of a sentence the program sent to the receiver; the Monitor
// shows it after the next received line.
void monitor_note_sent(const char* text);
// Keeps a line of the program's own about the receiver (what it did not
// send, and why); the Monitor shows it after the next received line.
void monitor_note(const char* text);
