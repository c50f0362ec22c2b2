// A file written in place and synced on request: a track that grows at its
// end while its closing part is rewritten after each batch, so the file on
// disk is whole whenever it is synced.
#pragma once

#include <cstdint>
#include <string>

struct SyncedFile {
    int fd = -1;
    std::string path;
};

// Opens (creating when missing) a regular file for reading and writing;
// false with a reason (a folder, a device, no permission). size gets its length.
bool synced_file_open(SyncedFile* file, const std::string& path, uint64_t* size, std::string* reason);
// Up to count bytes from offset (fewer at the end of the file).
bool synced_file_read(const SyncedFile& file, uint64_t offset, size_t count, std::string* out, std::string* reason);
// Writes text at offset and cuts the file just after it, in that order, so
// that nothing of an older, longer end is left behind.
bool synced_file_write_end(const SyncedFile& file, uint64_t offset, const std::string& text, std::string* reason);
// Puts what was written on the disk (fdatasync).
bool synced_file_sync(const SyncedFile& file, std::string* reason);
void synced_file_close(SyncedFile* file);
