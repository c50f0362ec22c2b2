/*
 * Keeps one descriptor open for reading and rewriting a file at offsets the caller chooses.
 * Opening hands over the current length, from which the caller can work out where to read or
 * write; no position is kept between calls. Writing and syncing are separate steps, so written
 * text is sure to be on disk only after a successful sync.
 */
#include "platform/files/synced_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool failed(std::string* reason)
{
    // Reads errno, so it must be called right after the failed call, before anything can change
    // it.
    if (reason) *reason = strerror(errno);
    return false;
}
}  // namespace

bool synced_file_open(SyncedFile* file, const std::string& path, uint64_t* size, std::string* reason)
{
    // O_NONBLOCK: a FIFO named by mistake must not hang the open.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) return failed(reason);
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (reason) *reason = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
        close(fd);
        return false;
    }
    // The flag served only the open; later calls use the descriptor in its normal mode.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file->fd = fd;
    file->path = path;
    *size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool synced_file_read(const SyncedFile& file, uint64_t offset, size_t count, std::string* out, std::string* reason)
{
    out->assign(count, '\0');
    size_t got = 0;
    while (got < count) {
        const ssize_t n = pread(file.fd, out->data() + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(reason);
        // The end of the file is no error: out is cut to what was there, possibly to nothing.
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    out->resize(got);
    return true;
}

bool synced_file_write_end(const SyncedFile& file, uint64_t offset, const std::string& text, std::string* reason)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = pwrite(file.fd, text.data() + done, text.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(reason);
        done += static_cast<size_t>(n);
    }
    // With offset 80 and 12 bytes of text, a file of 100 bytes ends at 92; empty text just cuts it
    // at offset.
    if (ftruncate(file.fd, static_cast<off_t>(offset + text.size())) != 0) return failed(reason);
    return true;
}

bool synced_file_sync(const SyncedFile& file, std::string* reason)
{
    // fdatasync also writes out a changed file length, which is needed to read the data back.
    if (fdatasync(file.fd) != 0) return failed(reason);
    return true;
}

void synced_file_close(SyncedFile* file)
{
    if (file->fd >= 0) close(file->fd);
    file->fd = -1;
}
