// A small file system of a test's own, mounted on a folder for one test and
// gone after it: a full disk, or a folder made read-only while the program
// runs. The tests run as root, for whom a folder's permissions stop nothing,
// so read-only is the mount's. Where nothing can be mounted, `mounted` is
// false and the test skips.
#pragma once

#include <string>

struct SmallDisk {
    std::string folder;
    bool mounted = false;
    explicit SmallDisk(const std::string& at);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    // Takes every block that is left.
    void fill() const;
    // Remounts the disk read-only; false with errno set when the kernel
    // refuses (EBUSY while a file on it is open for writing).
    bool make_read_only() const;
};
