#include "platform/io/pseudo_terminal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

bool pseudo_terminal_open(PseudoTerminal* pt, std::string* reason)
{
    char name[256] = {};
    struct termios raw {};
    cfmakeraw(&raw);
    if (openpty(&pt->master, &pt->slave, name, &raw, nullptr) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    fcntl(pt->master, F_SETFL, fcntl(pt->master, F_GETFL) | O_NONBLOCK);
    fcntl(pt->master, F_SETFD, FD_CLOEXEC);
    fcntl(pt->slave, F_SETFD, FD_CLOEXEC);
    pt->device = name;
    return true;
}

void pseudo_terminal_close(PseudoTerminal* pt)
{
    if (pt->master >= 0) close(pt->master);
    if (pt->slave >= 0) close(pt->slave);
    pt->master = pt->slave = -1;
}

namespace {

// Writes all of a text, waiting for room once some of it is on the line.
void finish_write(int fd, const char* data, size_t size)
{
    size_t at = 0;
    while (at < size) {
        const ssize_t n = write(fd, data + at, size - at);
        if (n > 0) {
            at += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            struct pollfd out = {fd, POLLOUT, 0};
            if (poll(&out, 1, 1000) <= 0) return;
        } else {
            return;
        }
    }
}

}  // namespace

void pseudo_terminal_send(PseudoTerminal* pt, const std::string& bytes)
{
    // Whole sentences or none: what the line cannot take now is lost, but a
    // sentence once begun is finished, so the reader never sees half a line
    // joined to the next.
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = std::min(bytes.find('\n', at), bytes.size() - 1) + 1;
        ssize_t n;
        do n = write(pt->master, bytes.data() + at, end - at);
        while (n < 0 && errno == EINTR);
        if (n <= 0) return;
        finish_write(pt->master, bytes.data() + at + n, end - at - static_cast<size_t>(n));
        at = end;
    }
}

void pseudo_terminal_discard_input(PseudoTerminal* pt)
{
    char buf[4096];
    while (read(pt->master, buf, sizeof buf) > 0) {
    }
}

int pseudo_terminal_unread(const PseudoTerminal* pt)
{
    int n = 0;
    if (ioctl(pt->slave, FIONREAD, &n) != 0) return 0;
    return n;
}
