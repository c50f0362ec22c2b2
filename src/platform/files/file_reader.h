// Files read at any offset, for readers that want a few pieces of a large
// file, or one small file whole, without a stream's buffering between.
#pragma once

#include <cstddef>
#include <cstdint>

struct FileReader {
    int fd = -1;
    size_t size = 0;
    int64_t modifiedNs = 0;   // the file's last write, in ns
    uint64_t device = 0, inode = 0;   // which file it is
};

// False (and *file closed) when the file cannot be opened or is no plain file.
bool file_reader_open(const char* path, FileReader* file);
// Up to n bytes from offset into buffer; the bytes read (short at the end or on an error).
size_t file_reader_read(const FileReader& file, uint64_t offset, void* buffer, size_t n);
void file_reader_close(FileReader* file);
// True when path still names the open file, at the size and last write it
// had when opened: one look at the path, for a reader that keeps a file
// open from use to use.
bool file_reader_current(const char* path, const FileReader& file);

// Closes the file when it goes out of scope.
struct FileReaderHolder {
    FileReader file;
    ~FileReaderHolder() { file_reader_close(&file); }
};

// The size and last write (ns) of a plain file, by one look at it; false
// when it is missing or no plain file.
bool file_size_and_date(const char* path, size_t* size, int64_t* modifiedNs);

// Reads a file of exactly size bytes into buffer; false when it cannot be
// read or its size differs. *modifiedNs: its last write.
bool file_read_sized(const char* path, void* buffer, size_t size, int64_t* modifiedNs);
