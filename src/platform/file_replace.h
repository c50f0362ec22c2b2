// Files replaced whole: the new contents go to a temporary file beside the
// old one, which takes the old one's place only once it is complete on disk,
// so a failure at any point (a full disk, a signal, a crash) leaves the old
// file as it was. The settings, GPX exports and made maps are written so.
#pragma once

#include <cstdio>
#include <string>

struct FileReplacement {
    std::string path;        // the file replaced
    std::string temporary;   // holds the new contents until committed
    FILE* file = nullptr;    // open on the temporary file
};

// The folder a path names its file in: "." for a bare name.
std::string file_folder_of(const std::string& path);

// Makes the temporary file beside path, with the old file's mode and, where
// allowed, its owner; a new file gets an ordinary file's mode. False, with
// errno set, when the folder takes no file.
bool file_replace_begin(const std::string& path, FileReplacement* r);
// Puts the written contents on disk and in path's place, then syncs the
// folder. False, with errno set and the temporary file removed, when any
// step fails: path is then untouched.
bool file_replace_commit(FileReplacement* r);
// Drops the new contents: the temporary file is closed and removed.
void file_replace_abandon(FileReplacement* r);
