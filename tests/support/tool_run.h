// Running another program from a test (a tool of the project, or a host
// program such as gpsbabel or dpkg-deb): its exit status and output.
#pragma once

#include <string>
#include <vector>

#include "support/program_run.h"

// argv[0] is the program's path, or a name looked up in PATH. HOME and
// XDG_CONFIG_HOME are a fresh folder of the run's unless env gives them.
ProgramResult run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

// A tool of the project run with these arguments.
ProgramResult run_tool(const std::string& binary, const std::vector<std::string>& args);
