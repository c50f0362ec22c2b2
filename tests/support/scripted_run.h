// Running the real binary headless on a settings file and a key script in
// a temporary folder, for tests that only need keys and the files left.
#pragma once

#include <string>

#include "support/program_run.h"

// Writes `settings` as rovan.cfg and `keys` (one entry a line) as keys.txt
// in the folder, runs the program there and returns what it gave.
ProgramResult run_scripted(const TempDir& dir, const std::string& settings, const std::string& keys);
