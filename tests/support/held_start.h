// Holding the real binary inside Start, so that a test can put receiver
// output into the kernel while the program is busy and cannot read it: the
// initialisation file is larger than a pseudo-terminal takes, so Start goes
// on writing it until the test reads it from the receiver's side.
#pragma once

#include <string>

#include "support/fake_receiver.h"
#include "support/program_run.h"

// Bigger than any pseudo-terminal's buffer.
constexpr size_t HELD_INIT_BYTES = 256 * 1024;

// Writes an initialisation file of HELD_INIT_BYTES into the folder and returns
// its path, for the "Init" key of [files].
std::string held_init_file(const TempDir& dir);

// Waits until the program has opened the port and is writing the
// initialisation file (its input was flushed at the open), sends `text`,
// then reads the rest of the file so that Start returns: all of `text` is in
// the kernel when the program first reads. False when the program never
// started writing or stopped before the whole file came.
bool send_while_held_in_start(const FakeReceiver& receiver, const std::string& text);

// The same for a run of the program: run.data = &feed and run.whileRunning =
// feed_while_held_in_start; `held` tells afterwards whether Start was held.
struct HeldFeed {
    const FakeReceiver* receiver = nullptr;
    std::string text;
    bool held = false;
    // Made once the whole file came: Start has returned by then, but the
    // last of the file may still wait in the line, and a Stop before the
    // test read it would drop it. The script waits for it with
    // held_drained(doneFile) before it stops.
    std::string doneFile = "";
};
// The key script line that waits until the test has read the whole file.
std::string held_drained(const std::string& doneFile);
void feed_while_held_in_start(int pid, void* feed);

// Waits until the file holds at least `count` lines, or timeoutMs passes;
// returns the lines it holds then.
std::vector<std::string> wait_for_lines(const std::string& path, size_t count, int timeoutMs);

// Writes all of text to the receiver's side of the line.
void send_all(const FakeReceiver& receiver, const std::string& text);
