// Reading files by pread. Every open is not blocking, so a FIFO in a
// file's place cannot hold the program up; only a regular file is read.
#include "platform/files/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int64_t modified_ns(const struct stat& st)
{
    // Widened before multiplying, so the product is computed in 64 bits: 2 s and 5 ns give
    // 2000000005.
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}
}  // namespace

bool file_size_and_date(const char* path, size_t* size, int64_t* modifiedNs)
{
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    *size = static_cast<size_t>(st.st_size);
    *modifiedNs = modified_ns(st);
    return true;
}

bool file_read_sized(const char* path, void* buffer, size_t size, int64_t* modifiedNs)
{
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Checked on the open descriptor, so the size and date belong to the very file read below,
    // even if the path is replaced meanwhile.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) == size;
    for (size_t done = 0; ok && done < size;) {
        ssize_t n = pread(fd, static_cast<uint8_t*>(buffer) + done, size - done, static_cast<off_t>(done));
        // A return of 0 means the file ended before size bytes, so it shrank after the check and
        // the read fails; buffer may then be partly filled.
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    close(fd);
    if (ok) *modifiedNs = modified_ns(st);
    return ok;
}

bool file_reader_open(const char* path, FileReader* file)
{
    *file = FileReader{};
    // The reset above closes nothing, so a file still open in *file must be closed before this
    // call.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    *file = FileReader{fd, static_cast<size_t>(st.st_size), modified_ns(st), static_cast<uint64_t>(st.st_dev),
                       static_cast<uint64_t>(st.st_ino)};
    return true;
}

bool file_reader_current(const char* path, const FileReader& file)
{
    struct stat st;
    // A file renamed into the path's place has another inode, and one rewritten in place shows by
    // its size or date; either way the caller has to reopen.
    return file.fd >= 0 && stat(path, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_dev) == file.device &&
           static_cast<uint64_t>(st.st_ino) == file.inode && static_cast<size_t>(st.st_size) == file.size &&
           modified_ns(st) == file.modifiedNs;
}

size_t file_reader_read(const FileReader& file, uint64_t offset, void* buffer, size_t n)
{
    size_t done = 0;
    while (done < n) {
        // pread leaves the descriptor's own position alone, so reads at different offsets do not
        // disturb each other.
        ssize_t got = pread(file.fd, static_cast<uint8_t*>(buffer) + done, n - done, static_cast<off_t>(offset + done));
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

void file_reader_close(FileReader* file)
{
    // Resetting fd to -1 afterwards makes a second close do nothing.
    if (file->fd >= 0) close(file->fd);
    *file = FileReader{};
}
