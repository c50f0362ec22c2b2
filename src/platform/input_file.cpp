#include "platform/input_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string not_plain(mode_t mode)
{
    const char* kind = S_ISDIR(mode)                   ? "a folder"
                       : S_ISFIFO(mode)                ? "a FIFO"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISSOCK(mode)                ? "a socket"
                                                       : nullptr;
    return kind ? std::string("not a plain file (it is ") + kind + ")" : "not a plain file";
}

}  // namespace

FILE* input_file_open(const std::string& path, std::string* error)
{
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer before
    // the file's kind could even be looked at.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *error = std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    FILE* f = nullptr;
    if (fstat(fd, &st) != 0) *error = std::strerror(errno);
    else if (!S_ISREG(st.st_mode)) {
        *error = not_plain(st.st_mode);
        errno = EINVAL;
    }
    // A plain file never blocks; its reads go on as without the flag.
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || !(f = fdopen(fd, "rb")))
        *error = std::strerror(errno);
    if (!f) {
        const int reason = errno;
        close(fd);
        errno = reason;
    }
    return f;
}
