// The host's serial devices: a termios character device in raw mode,
// opened non-blocking. The receiver's driver keeps its queues above this.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string>

struct SerialLine {
    int baud = 4800;
    int dataBits = 8;      // 7 or 8
    char parity = 'N';     // 'N'one, 'O'dd, 'E'ven, 'M'ark, 'S'pace
    int stopBits = 1;      // 1 or 2
};

// The raw-mode settings of a line, applied over the device's current ones.
// False (errno EINVAL) for a speed the device layer does not know.
bool serial_line_termios(const SerialLine& line, struct termios* tio);

// Opens the device for exclusive use in raw mode with the line's settings
// and raises DTR and RTS. Returns the descriptor, or -1 with the reason.
int serial_device_open(const char* path, const SerialLine& line, std::string* reason);
// Drops DTR and RTS, discards output not yet on the wire, and closes.
void serial_device_close(int fd);
// Writes what the device takes now, at most size bytes; 0 when it is full.
size_t serial_device_write(int fd, const void* bytes, size_t size);
// True once the device has hung up (a USB receiver unplugged): it then
// reads as readable for ever without giving a byte.
bool serial_device_hung_up(int fd);
// Who may use the device file: its owner, its group ("dialout" for most
// USB receivers), its mode, and whether the group may read and write it.
struct SerialDeviceAccess {
    bool known = false;        // the file could be looked at
    std::string owner, group;  // names, or numbers where the system has none
    unsigned mode = 0;
    bool groupMayUse = false;
};
SerialDeviceAccess serial_device_access(const std::string& path);
