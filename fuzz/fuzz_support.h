// What the fuzz targets share: a scratch folder for the files a target
// writes, whole-file reads and writes, and the check that turns a broken
// invariant into a crash the fuzzer (or the replay in the test run) reports.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

// Aborts with the invariant's text and where it was checked.
#define FUZZ_CHECK(condition)                                                              \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            abort();                                                                       \
        }                                                                                  \
    } while (0)

// One folder per process, made on first use and removed at exit.
inline const std::string& fuzz_dir()
{
    static const std::string dir = [] {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/rovan-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) abort();
        static std::string removal;
        removal = "rm -rf '" + pattern + "'";
        atexit([] {
            if (system(removal.c_str()) != 0) {
            }
        });
        return pattern;
    }();
    return dir;
}

inline std::string fuzz_file(const std::string& name) { return fuzz_dir() + "/" + name; }

inline void fuzz_write(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    if (size && fwrite(data, 1, size, f) != size) abort();
    fclose(f);
}

inline void fuzz_write(const std::string& path, const std::string& text)
{
    fuzz_write(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

inline std::string fuzz_read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes the input apart: a few leading bytes choose the case, the rest is
// the case's text.
struct FuzzBytes {
    const uint8_t* data;
    size_t size;
    uint8_t take()
    {
        if (!size) return 0;
        --size;
        return *data++;
    }
    std::string rest() { return std::string(reinterpret_cast<const char*>(data), size); }
};
