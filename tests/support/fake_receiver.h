// A pseudo-terminal standing in for the GPS receiver, and the real
// captures it replays.
#pragma once

#include <string>
#include <vector>

std::string capture_path(const std::string& name);
// The receiver's output in a capture: every line but the '#' header, as sent.
std::vector<std::string> capture_lines(const std::string& name);
// A line as the intake holds it: line ends and leading blanks removed.
std::string trimmed(std::string line);

// The test's reading of a sentence: its
// checksum is right (by the one NMEA checksum), and its comma-separated fields
// (the checksum cut off).
bool nmea_checksum_ok(const std::string& sentence);
std::vector<std::string> nmea_fields(const std::string& sentence);
// "$", the body, its checksum and a carriage return and line feed, as a receiver sends it.
std::string nmea_sentence(const std::string& body);

// How many lines the program's intake counts in what a live receiver sent:
// each line feed and each '<' (TAIP's end) ends one, but an AIS line
// ('!') ends at its line feed only. For a key script's
// wait-until:lines=N after a feed.
long intake_lines(const std::vector<std::string>& sent);
long intake_lines(const std::string& sent);

struct FakeReceiver {
    int master = -1, slave = -1;
    std::string device;   // the path the program opens
    FakeReceiver();
    ~FakeReceiver();
    // Sends the lines as a receiver would: a line at a time, with a pause.
    void send(const std::vector<std::string>& lines, int pauseMs) const;
    // Waits until the program has opened the line: its speed is then the
    // configured 4800 baud, not the one the pair was made with. False when
    // that does not happen within ten seconds.
    bool wait_opened() const;
    // What the program sent, gathered until `count` bytes came or `timeoutMs` passed.
    std::string receive(size_t count, int timeoutMs) const;
};

// Lines a fake receiver sends once the program has opened its line (the
// script's F9), for a run of the program: run.data = &feed and
// run.whileRunning = feed_once_opened.
struct ReceiverFeed {
    const FakeReceiver* receiver = nullptr;
    std::vector<std::string> lines;
    int pauseMs = 100;   // between lines
};
void feed_once_opened(int pid, void* feed);
