// Files replaced whole: the new contents go to a temporary file beside the
// old one, which takes the old one's place only once it is complete on disk,
// so a failure at any point (a full disk, a signal, a crash) leaves the old
// file as it was. The settings, GPX exports, made maps, their row indexes
// and GeoTIFF exports are written so, by the same rules: a symbolic link is
// written through (the link stays, the file it names gets the new
// contents), and a device, a FIFO, a socket, a folder or a file the user may
// not write is refused before anything is written.
#pragma once

#include <cstdio>
#include <string>

struct FileReplacement {
    std::string path;        // the file as it was named
    std::string target;      // the file replaced: path with its symbolic links followed
    std::string temporary;   // holds the new contents until committed
    FILE* file = nullptr;    // open on the temporary file, until finished
    std::string refusal;     // why begin refused the file, when it did
    int slot = -1;           // in the table of live temporaries
};

// The folder a path names its file in: "." for a bare name.
std::string file_folder_of(const std::string& path);
// The file a path ends at after following its symbolic links, even when the
// last one points at a file that does not exist yet.
std::string file_link_target(std::string path);
// Whether the file at target (links already followed) may be replaced by
// new contents: true when it does not exist yet or is a regular file the
// user may write; otherwise false with the reason.
bool file_may_replace(const std::string& target, std::string* reason);

// Makes the temporary file beside the file path names (its links followed),
// with the old file's mode and, where allowed, its owner; a new file gets an
// ordinary file's mode. Temporaries of this file's name that an earlier run
// left when it was killed are removed first. False, with errno set (and
// refusal when the file is not one to replace), when the file may not be
// replaced or the folder takes no file.
bool file_replace_begin(const std::string& path, FileReplacement* r);
// Puts the written contents on disk and closes the temporary file, which is
// not yet in path's place: for files that must change together, each is
// finished before any is committed. False, with errno set, when the disk
// does not take them all.
bool file_replace_finish(FileReplacement* r);
// Finishes the file if it is not yet, puts it in path's place and syncs the
// folder. False, with errno set and the temporary file removed, when any
// step fails: path is then untouched.
bool file_replace_commit(FileReplacement* r);
// Drops the new contents: the temporary file is closed and removed.
void file_replace_abandon(FileReplacement* r);
// The reason of a failed step for a message: the refusal, else errno's text.
std::string file_replace_reason(const FileReplacement& r, int errnoValue);

// Removes every temporary file still being written; safe in a signal handler.
void file_replace_remove_temporaries();
// For the tools, which have no loop to end on: Ctrl+C, a termination
// request and a hang-up remove the temporaries and end the program by the
// signal (a non-zero status).
void file_replace_end_on_signals();
