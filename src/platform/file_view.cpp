// Read-only file views by mmap.
#include "platform/file_view.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int64_t modified_ns(const struct stat& st)
{
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}
}  // namespace

bool file_view_open(const char* path, FileView* view)
{
    *view = FileView{};
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // A folder also opens read-only, so the type is checked here.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // mmap refuses a length of zero, so an empty file succeeds with null data.
    if (ok && st.st_size > 0) {
        void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        ok = p != MAP_FAILED;
        if (ok) view->data = static_cast<const uint8_t*>(p);
    }
    // The mapping stays valid without its descriptor.
    close(fd);
    if (!ok) return false;
    view->size = static_cast<size_t>(st.st_size);
    view->modifiedNs = modified_ns(st);
    return true;
}

void file_view_close(FileView* view)
{
    // The size must still be the mapped length here; the reset after it makes a second close do
    // nothing.
    if (view->data) munmap(const_cast<uint8_t*>(view->data), view->size);
    *view = FileView{};
}

bool file_read_sized(const char* path, void* buffer, size_t size, int64_t* modifiedNs)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) == size;
    for (size_t done = 0; ok && done < size;) {
        // pread may return less than asked: with 60 of 100 bytes in, the next call asks for 40 at
        // offset 60. Zero means the file shrank since fstat, and fails the read.
        ssize_t n = pread(fd, static_cast<uint8_t*>(buffer) + done, size - done, static_cast<off_t>(done));
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    close(fd);
    if (ok) *modifiedNs = modified_ns(st);
    return ok;
}
