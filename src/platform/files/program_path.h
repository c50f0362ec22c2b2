// Where the running program lives, for the settings file beside it.
#pragma once

#include <string>

// The executable's resolved path; falls back to argv0 when the host cannot tell.
std::string program_path(const char* argv0);
