// Folders as the file picker browses them: the process's current directory,
// the entries of a folder, what a path names, and file patterns, which match
// without regard to case.
#pragma once

#include <string>
#include <vector>

struct DirEntry {
    std::string name;
    bool isDirectory = false;   // a folder, or a link to one
};

enum class PathKind { Missing, File, Directory, Other };

// The current directory as an absolute path; empty when the host cannot tell
// (the directory was removed meanwhile).
std::string dir_current();
// Makes path the current directory; false (and nothing changed) when it
// cannot be entered.
bool dir_change(const std::string& path);
// The regular files and folders in path, "." and ".." included, in no
// particular order. Devices, sockets and pipes are left out; so is a link
// that leads nowhere. Empty when the folder cannot be read.
std::vector<DirEntry> dir_read(const std::string& path);
// What path names, links followed.
PathKind path_kind(const std::string& path);

// '*' any run of characters, '?' any one; letters match either case. A
// pattern ending in ".*" also takes a name without a dot, so "*.*" takes
// every name, as the picker's users expect.
bool pattern_match(const std::string& pattern, const std::string& name);

// Notes the current directory and goes back to it when it goes, whatever
// was entered or removed in between.
struct DirectoryKeeper {
    DirectoryKeeper();
    ~DirectoryKeeper();
    DirectoryKeeper(const DirectoryKeeper&) = delete;
    DirectoryKeeper& operator=(const DirectoryKeeper&) = delete;

private:
    int fd = -1;        // a handle on the directory itself, so a rename cannot lose it
    std::string path;   // used when the handle cannot be gone back to
};
