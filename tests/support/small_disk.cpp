/*
 * Mounts a 64 KB tmpfs for the object's lifetime; if the mount fails, the destructor has nothing
 * to unmount.
 */
#include "support/small_disk.h"

#include <sys/mount.h>

#include <filesystem>
#include <fstream>

SmallDisk::SmallDisk(const std::string& at) : folder(at)
{
    std::filesystem::create_directory(folder);
    mounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
}

SmallDisk::~SmallDisk()
{
    if (mounted) umount2(folder.c_str(), MNT_DETACH);
}

void SmallDisk::fill() const
{
    std::ofstream filler(folder + "/filler", std::ios::binary);
    const std::string block(4096, 'f');
    // Flushing every block makes a full disk fail the stream at once, which ends the loop.
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
}

bool SmallDisk::make_read_only() const
{
    return mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}
