// A whole file seen in place, read-only: mapped rather than read, so a
// reader touches only the pages it looks at.
#pragma once

#include <cstddef>
#include <cstdint>

struct FileView {
    const uint8_t* data = nullptr;   // null for an empty file
    size_t size = 0;
    int64_t modifiedNs = 0;          // the file's last write, in ns
};

// False (and *view empty) when the file cannot be opened or mapped.
bool file_view_open(const char* path, FileView* view);
void file_view_close(FileView* view);

// Reads a file of exactly size bytes into buffer, for a small file read
// whole where mapping costs more; false when it cannot be read or its size
// differs. *modifiedNs: its last write.
bool file_read_sized(const char* path, void* buffer, size_t size, int64_t* modifiedNs);

// Closes the view when it goes out of scope.
struct FileViewHolder {
    FileView view;
    ~FileViewHolder() { file_view_close(&view); }
};
