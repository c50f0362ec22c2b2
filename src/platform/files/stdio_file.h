// A stdio file that closes itself, and the file dates the map and its row
// index are compared by.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

struct StdioFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using StdioFile = std::unique_ptr<FILE, StdioFileCloser>;

inline StdioFile stdio_open(const std::string& path, const char* mode)
{
    return StdioFile(std::fopen(path.c_str(), mode));
}

// True when a was written before b, or when either date cannot be read.
inline bool file_older_than(const std::string& a, const std::string& b)
{
    std::error_code ea, eb;
    auto ta = std::filesystem::last_write_time(a, ea);
    auto tb = std::filesystem::last_write_time(b, eb);
    return ea || eb || ta < tb;
}
