// Running one of the project's command-line tools from a test: arguments,
// captured output and the exit status.
#pragma once

#include <string>
#include <vector>

#include "support/program_run.h"

ProgramResult run_tool(const std::string& binary, const std::vector<std::string>& args);
