// A pseudo-terminal for a program that plays a receiver: the other side is a
// serial device that ROVAN opens like a GPS on USB.
#pragma once

#include <string>

struct PseudoTerminal {
    int master = -1;
    int slave = -1;       // kept open, so the line stays up while nobody has it open
    std::string device;   // the path to open, e.g. /dev/pts/3
};

// Opens one in raw mode; false with the reason.
bool pseudo_terminal_open(PseudoTerminal* pt, std::string* reason);
void pseudo_terminal_close(PseudoTerminal* pt);
// Writes the sentences the line takes now; the rest is lost, as a receiver
// sends whether or not anybody listens. A sentence is never cut.
void pseudo_terminal_send(PseudoTerminal* pt, const std::string& bytes);
// Reads and drops what the other side sent (an initialisation, queries).
void pseudo_terminal_discard_input(PseudoTerminal* pt);
// Bytes sent that the other side has not read yet.
int pseudo_terminal_unread(const PseudoTerminal* pt);
