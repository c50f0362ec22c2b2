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
#include <sys/statvfs.h>
#include <unistd.h>

// Aborts with the invariant's text and where it was checked.
#define FUZZ_CHECK(condition)                                                              \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            abort();                                                                       \
        }                                                                                  \
    } while (0)

// Where the folder goes: TMPDIR when set, otherwise the memory file system
// when it has room, since a target writes and removes its files at every
// input and a disk's unlink and fsync cost more than the input itself.
inline std::string fuzz_base_dir()
{
    const char* base = getenv("TMPDIR");
    if (base && *base) return base;
    struct statvfs shm;
    if (statvfs("/dev/shm", &shm) == 0 && access("/dev/shm", W_OK) == 0 &&
        static_cast<unsigned long long>(shm.f_bavail) * shm.f_frsize >= (512ull << 20))
        return "/dev/shm";
    return "/tmp";
}

// One folder per process, made on first use and removed at exit.
inline const std::string& fuzz_dir()
{
    static const std::string dir = [] {
        std::string pattern = fuzz_base_dir() + "/rovan-fuzz-XXXXXX";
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

// Block by block: a stream iterator costs a call a byte, which a target
// that reads a megabyte back at every input cannot pay.
inline std::string fuzz_read(const std::string& path)
{
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return text;
    if (fseek(f, 0, SEEK_END) == 0) {
        const long size = ftell(f);
        if (size > 0) text.reserve(static_cast<size_t>(size));
        rewind(f);
    }
    char block[1 << 16];
    for (size_t n; (n = fread(block, 1, sizeof block, f)) > 0;) text.append(block, n);
    fclose(f);
    return text;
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
