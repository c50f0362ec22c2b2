// Folders on the host: POSIX directory reading and the current directory.
#include "platform/files/directory.h"

#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The cast comes first because tolower is defined only for unsigned char values and EOF, and a
// signed char can be negative.
char folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Glob with backtracking on the last '*' only, which is enough for '*' and '?'.
bool glob_match(const char* p, const char* n)
{
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*n) {
        // Tested before the literal comparison, or a '*' in the name would use up the pattern's
        // star as a plain character.
        if (*p == '*') {
            star = p++;
            resume = n;
        } else if (*p == '?' || (*p && folded(*p) == folded(*n))) {
            ++p;
            ++n;
        } else if (star) {
            // On a mismatch the last star takes one more character and matching restarts behind
            // it: "*ab" against "aab" fails at the second 'a', resumes there and succeeds.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == '\0';
}

}  // namespace

std::string dir_current()
{
    // Given a null buffer, getcwd allocates one that fits, which has to be freed here.
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) return {};
    std::string path = cwd;
    std::free(cwd);
    return path;
}

bool dir_change(const std::string& path) { return !path.empty() && chdir(path.c_str()) == 0; }

std::vector<DirEntry> dir_read(const std::string& path)
{
    std::vector<DirEntry> entries;
    DIR* dir = opendir(path.c_str());
    if (!dir) return entries;
    while (dirent* e = readdir(dir)) {
        struct stat st {};
        // Flags of 0 follow links, so st describes what a link leads to; a failed look skips just
        // that entry.
        if (fstatat(dirfd(dir), e->d_name, &st, 0) != 0) continue;
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
        entries.push_back({e->d_name, S_ISDIR(st.st_mode)});
    }
    closedir(dir);
    return entries;
}

PathKind path_kind(const std::string& path)
{
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0) return PathKind::Missing;
    if (S_ISDIR(st.st_mode)) return PathKind::Directory;
    if (S_ISREG(st.st_mode)) return PathKind::File;
    return PathKind::Other;
}

bool pattern_match(const std::string& pattern, const std::string& name)
{
    if (glob_match(pattern.c_str(), name.c_str())) return true;
    const size_t n = pattern.size();
    // "*.*" against "README" finds no dot above, so it is tried again as "*", which matches.
    if (n >= 2 && pattern.compare(n - 2, 2, ".*") == 0 && name.find('.') == std::string::npos)
        return glob_match(pattern.substr(0, n - 2).c_str(), name.c_str());
    return false;
}

DirectoryKeeper::DirectoryKeeper()
{
    // O_PATH needs no read permission on the directory, and the handle still serves fchdir.
    fd = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    path = dir_current();
}

DirectoryKeeper::~DirectoryKeeper()
{
    bool back = fd >= 0 && fchdir(fd) == 0;
    if (fd >= 0) close(fd);
    if (!back) dir_change(path);
}
