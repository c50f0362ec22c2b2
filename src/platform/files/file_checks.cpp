/*
 * Decides by what a path leads to, not by its name, whether it can be read as a file. The opening
 * functions share one route: open without waiting, check the type on the descriptor itself, then
 * wrap it in a stdio stream that the caller must close. The other checks look at the path by stat,
 * so their answer holds only for that moment.
 */
#include "platform/files/file_checks.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a path is when it is not a plain file, for the messages.
std::string not_plain(mode_t mode)
{
    const char* kind = S_ISDIR(mode)                    ? "a folder"
                       : S_ISFIFO(mode)                 ? "a FIFO"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISSOCK(mode)                 ? "a socket"
                                                        : nullptr;
    return kind ? std::string("not a plain file (it is ") + kind + ")" : "not a plain file";
}

}  // namespace

FILE* file_open_regular(const std::string& path, const char* mode, std::string* refusal)
{
    if (refusal) refusal->clear();
    // Not blocking, so a FIFO without a writer does not hold up the open.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // If fstat itself failed, st is still all zero, so the general wording is used and errno
        // becomes EINVAL.
        if (refusal) *refusal = not_plain(st.st_mode);
        close(fd);
        // Set after close, which may change errno itself.
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    // Only the open had to be non-blocking; the flag is cleared so that the stream reads normally.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From here the stream owns fd, and fclose closes both; on failure fd is still ours to close.
    FILE* file = fdopen(fd, mode);
    if (!file) {
        const int reason = errno;
        close(fd);
        errno = reason;
    }
    return file;
}

FILE* input_file_open(const std::string& path, std::string* error)
{
    FILE* file = file_open_regular(path, "rb", error);
    // An empty error means that no refusal was written, so errno tells the reason. error must not
    // be null here.
    if (!file && error->empty()) *error = std::strerror(errno);
    return file;
}

FileKind file_kind(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return FileKind::Missing;
    if (S_ISREG(st.st_mode)) return FileKind::Regular;
    if (S_ISDIR(st.st_mode)) return FileKind::Folder;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return FileKind::Device;
    if (S_ISFIFO(st.st_mode)) return FileKind::Fifo;
    return FileKind::Other;
}

std::string file_head(const std::string& path, size_t n)
{
    FILE* file = file_open_regular(path, "rb");
    if (!file) return {};
    std::string head(n, '\0');
    // Cuts the buffer to the bytes read: a file of 3 bytes asked for 16 gives 3.
    head.resize(fread(head.data(), 1, n, file));
    fclose(file);
    return head;
}

bool file_same(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty()) return false;
    struct stat sa, sb;
    // Device and inode together identify a file, so hard links and symbolic links to it count as
    // the same.
    if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::error_code ignored;
    return std::filesystem::weakly_canonical(std::filesystem::absolute(a, ignored), ignored) ==
           std::filesystem::weakly_canonical(std::filesystem::absolute(b, ignored), ignored);
}
