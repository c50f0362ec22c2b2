/*
 * Asks Linux's /proc/self/exe link for the running program, then tries to resolve argv0, and last
 * returns argv0 as it was given.
 */
#include "platform/files/program_path.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

std::string program_path(const char* argv0)
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) return std::string(buf, static_cast<size_t>(n));
    if (char* resolved = realpath(argv0, nullptr)) {
        std::string path = resolved;
        free(resolved);
        return path;
    }
    return argv0;
}
