// Running the real binary from a test: arguments, a working folder, captured
// output and the exit status, with a time limit.
#pragma once

#include <string>
#include <vector>

struct ProgramResult {
    int status = -1;        // exit status; 128 + signal when killed
    std::string out, err;
};

struct ProgramRun {
    std::string program;                  // "" = rovan; else the path of another program of ours
    std::vector<std::string> args;        // after the program name
    std::string workDir;                  // "" = the test's own
    std::vector<std::string> env;         // extra NAME=VALUE; HOME and XDG_CONFIG_HOME
                                          // are a fresh folder of the run's unless given
    int timeoutSeconds = 60;
    // Called with the child's pid once it runs (e.g. to send a signal); may be empty.
    void (*whileRunning)(int pid, void* data) = nullptr;
    // Called in the child just before the program starts (e.g. to give it
    // namespaces of its own); false ends the child with status 77.
    bool (*inChild)(void* data) = nullptr;
    void* data = nullptr;
};

ProgramResult run_rovan(const ProgramRun& run);

// A fresh temporary folder, removed when the object goes.
struct TempDir {
    TempDir();
    ~TempDir();
    std::string path;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);
std::vector<std::string> read_lines(const std::string& path);
// The lines of a text (a run's output), without their line feeds and a
// carriage return before one; a last line without one counts too.
std::vector<std::string> text_lines(const std::string& text);
// Waits until the file exists (a screenshot the script takes, a marker), at
// most timeoutMs; true when it does.
bool wait_for_file(const std::string& path, int timeoutMs);

// A PNG screenshot as 0/1 pixels (1 = black); empty when it cannot be read.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    int at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
Picture read_png(const std::string& path);
