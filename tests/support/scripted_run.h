// Running the real binary headless on a settings file and a key script in
// a temporary folder: the one way tests put such a run together.
#pragma once

#include <string>
#include <vector>

#include "support/program_run.h"

// Writes `settings` as rovan.cfg and `keys` (one entry a line) as keys.txt
// in the folder and returns the run of the program there on them:
// --headless --config rovan.cfg --keys keys.txt, then `more` (e.g.
// "--print-summary", a raw log's name). The caller may still add to it (a
// feed while it runs, a time limit) before run_rovan.
ProgramRun headless_run(const TempDir& dir, const std::string& settings, const std::string& keys,
                        const std::vector<std::string>& more = {});

// The same on the settings file the folder holds already (one an earlier
// run left, or none): only the key script is written.
struct KeptSettings {};
constexpr KeptSettings KEEP_SETTINGS{};
ProgramRun headless_run(const TempDir& dir, KeptSettings, const std::string& keys,
                        const std::vector<std::string>& more = {});

// The same, run at once: what it gave.
ProgramResult run_scripted(const TempDir& dir, const std::string& settings, const std::string& keys,
                           const std::vector<std::string>& more = {});
