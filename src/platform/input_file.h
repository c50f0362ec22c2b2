// Files a tool reads whole (a GPX file, a waypoint file, a recorded log):
// only a plain file is taken, so a FIFO, a device or a folder given by
// mistake ends with a message instead of a hang or an endless read.
#pragma once

#include <cstdio>
#include <string>

// Opens path for reading when it names a plain file (through links). Null
// with *error = the reason otherwise; a FIFO without a writer is refused at
// once rather than waited on. errno is ENOENT when the file is missing.
FILE* input_file_open(const std::string& path, std::string* error);
