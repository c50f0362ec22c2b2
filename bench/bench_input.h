// The benchmarks' input: the receiver captures of the test data, their
// comment lines left out, repeated to about a given number of lines.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

struct BenchInput {
    std::string bytes;
    long lines = 0;
};

// Every ".log" capture in dir, or only the one named `only`.
inline BenchInput bench_captures(const std::string& dir, const std::string& only = "")
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".log") == 0 && (only.empty() || n == only))
                names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    BenchInput once;
    for (const std::string& n : names) {
        std::ifstream in(dir + "/" + n, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            once.bytes += line;
            once.bytes += "\r\n";
            ++once.lines;
        }
    }
    return once;
}

inline BenchInput bench_repeated(const BenchInput& once, long aboutLines)
{
    BenchInput all;
    if (once.lines == 0) return all;
    const long times = std::max(1L, aboutLines / once.lines);
    all.bytes.reserve(once.bytes.size() * static_cast<size_t>(times));
    for (long i = 0; i < times; ++i) all.bytes += once.bytes;
    all.lines = once.lines * times;
    return all;
}
