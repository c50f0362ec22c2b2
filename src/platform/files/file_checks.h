// What a path names before the program reads or writes it: only a regular
// file is read where a file is read (a device would be read for ever, a
// FIFO could hold the program up), and two names can be told to be one file.
#pragma once

#include <cstdio>
#include <string>

// Opens a regular file for reading (mode "r" or "rb"), never waiting on a
// FIFO. Null with errno set when it cannot be opened; null with the reason
// in *refusal (and errno EINVAL) when it is there but not a regular file.
FILE* file_open_regular(const std::string& path, const char* mode, std::string* refusal = nullptr);
// As file_open_regular for a file a tool reads whole (a GPX file, a waypoint
// file, a recorded log), in binary: null with *error = the reason whatever
// it was; errno is ENOENT when the file is missing.
FILE* input_file_open(const std::string& path, std::string* error);

// What is at a path, its links followed.
enum class FileKind { Missing, Regular, Folder, Device, Fifo, Other };
FileKind file_kind(const std::string& path);
// The first bytes of a regular file, up to n; empty when it cannot be read.
std::string file_head(const std::string& path, size_t n);

// True when both names are one file: the same file on disk, or, where
// either is not there yet, the same name once both are made absolute.
bool file_same(const std::string& a, const std::string& b);
