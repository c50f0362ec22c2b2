// Serial devices on Linux: termios raw mode, mark and space parity through
// CMSPAR, the modem lines through TIOCMBIS/TIOCMBIC.
#include "platform/io/serial_device.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/io/receiver_source.h"

namespace {

// Sets up a Linux serial line and presents it as a ReceiverSource. serial_source_open gets a
// descriptor from serial_device_open, which lays the requested settings over the current termios
// through serial_line_termios, and keeps it in a heap int as the source's state. The four
// callbacks receive that state as a void pointer and take the descriptor from it. device_close
// closes the descriptor and frees the int, so the state must not be used after it.
struct BaudRate {
    int baud;
    speed_t code;
};
const BaudRate BaudRates[] = {
    {1200, B1200},   {2400, B2400},   {4800, B4800},   {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
    {230400, B230400},
};

bool speed_code(int baud, speed_t* code)
{
    for (const BaudRate& rate : BaudRates)
        if (rate.baud == baud) {
            *code = rate.code;
            return true;
        }
    return false;
}

}  // namespace

bool serial_line_termios(const SerialLine& line, struct termios* tio)
{
    speed_t speed = B4800;
    // Checked before tio is touched, so an unknown speed leaves the caller's settings as they
    // were.
    if (!speed_code(line.baud, &speed)) {
        errno = EINVAL;
        return false;
    }
    cfmakeraw(tio);
    // Clears what an earlier user of the device may have left, such as two stop bits or hardware
    // flow control, because the lines below only set bits.
    tio->c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio->c_cflag |= CREAD | CLOCAL | HUPCL | (line.dataBits == 7 ? CS7 : CS8);
    switch (line.parity) {
    case 'O': tio->c_cflag |= PARENB | PARODD; break;
    case 'E': tio->c_cflag |= PARENB; break;
    // CMSPAR makes the parity bit constant: 1 (mark) with PARODD set, 0 (space) without it.
    case 'M': tio->c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 'S': tio->c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    if (line.stopBits == 2) tio->c_cflag |= CSTOPB;
    // With VMIN and VTIME both 0 a read returns at once, giving 0 bytes when nothing has arrived;
    // device_read relies on this.
    tio->c_cc[VMIN] = 0;
    tio->c_cc[VTIME] = 0;
    cfsetispeed(tio, speed);
    cfsetospeed(tio, speed);
    return true;
}

int serial_device_open(const char* path, const SerialLine& line, std::string* reason)
{
    const int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (reason) *reason = strerror(errno);
        return -1;
    }
    // Another program that holds the device exclusively makes it busy.
    struct termios tio {};
    // The chain stops at the first failure, so errno still belongs to that step when the reason is
    // made, before close can change it.
    if (ioctl(fd, TIOCEXCL) != 0 || tcgetattr(fd, &tio) != 0 || !serial_line_termios(line, &tio) ||
        tcsetattr(fd, TCSANOW, &tio) != 0) {
        if (reason) *reason = strerror(errno);
        close(fd);
        return -1;
    }
    // Drops bytes received before the new settings took effect.
    tcflush(fd, TCIOFLUSH);
    // Devices without modem lines (a pseudo-terminal) refuse this; harmless.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &lines);
    return fd;
}

void serial_device_close(int fd)
{
    if (fd < 0) return;
    // Discarded first, since closing a serial port can wait for pending output to drain.
    tcflush(fd, TCOFLUSH);
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);
    ioctl(fd, TIOCNXCL);
    close(fd);
}

// An error also returns 0, so a caller can't tell a full device from a lost one by this result.
size_t serial_device_write(int fd, const void* bytes, size_t size)
{
    if (size == 0) return 0;
    ssize_t put;
    do put = write(fd, bytes, size);
    while (put < 0 && errno == EINTR);
    return put > 0 ? static_cast<size_t>(put) : 0;
}

bool serial_device_hung_up(int fd)
{
    pollfd p{fd, POLLIN, 0};
    // The zero timeout makes this a check without waiting. poll reports these three conditions
    // even though only POLLIN is requested.
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

SerialDeviceAccess serial_device_access(const std::string& path)
{
    SerialDeviceAccess access;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return access;
    access.known = true;
    const passwd* user = getpwuid(info.st_uid);
    const group* owner = getgrgid(info.st_gid);
    access.owner = user ? user->pw_name : std::to_string(info.st_uid);
    access.group = owner ? owner->gr_name : std::to_string(info.st_gid);
    access.mode = info.st_mode;
    // Both bits are required: mode 0660 gives true, 0640 false.
    access.groupMayUse = (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    return access;
}

// ---- The serial device as a receiver source ------------------------------------

namespace {

int device_descriptor(void* state)
{
    const int fd = *static_cast<int*>(state);
    // Reporting -1 after a hang-up keeps a caller from polling a descriptor that stays readable
    // without data.
    return serial_device_hung_up(fd) ? -1 : fd;
}

long device_read(void* state, void* buffer, size_t size, std::string* reason)
{
    const int fd = *static_cast<int*>(state);
    if (size == 0) return 0;
    ssize_t got;
    do got = read(fd, buffer, size);
    while (got < 0 && errno == EINTR);
    // Received bytes are handed over before the hang-up check, so the last data isn't lost.
    if (got > 0) return static_cast<long>(got);
    // A raw line with nothing to give reads as 0 bytes or EAGAIN; only a
    // hang-up or an I/O error (the device is gone) ends it.
    if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        *reason = strerror(errno);
        return -1;
    }
    if (serial_device_hung_up(fd)) {
        *reason = "the device hung up";
        return -1;
    }
    return 0;
}

size_t device_write(void* state, const void* bytes, size_t size)
{
    return serial_device_write(*static_cast<int*>(state), bytes, size);
}

void device_close(void* state)
{
    int* fd = static_cast<int*>(state);
    serial_device_close(*fd);
    delete fd;
}

}  // namespace

bool serial_source_open(const std::string& path, const SerialLine& line, ReceiverSource* out, std::string* reason)
{
    const int fd = serial_device_open(path.c_str(), line, reason);
    // On failure out is left unchanged and nothing needs closing.
    if (fd < 0) return false;
    out->state = new int(fd);
    out->descriptor = device_descriptor;
    out->read = device_read;
    out->write = device_write;
    out->close = device_close;
    return true;
}
