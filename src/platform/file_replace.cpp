/*
 * Replaces a file in three calls: begin opens a temporary file, the caller writes to its stream,
 * then commit or abandon ends the job. FileReplacement carries the state between them: a non-null
 * file is a stream still to close, a non-empty temporary a name still to unlink.
 */
#include "platform/file_replace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string file_folder_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool file_replace_begin(const std::string& path, FileReplacement* r)
{
    *r = FileReplacement{};
    r->path = path;
    const std::string folder = file_folder_of(path);
    const size_t slash = path.rfind('/');
    // For maps/a.gpx the temporary becomes maps/.a.gpx.XXXXXX; staying in the same folder keeps
    // the later rename within one file system, where it is atomic.
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    // Hidden, and named after the file, so a leftover says what it was.
    r->temporary = (folder == "/" ? "" : folder) + "/." + name + ".XXXXXX";
    const int fd = mkstemp(r->temporary.data());
    if (fd < 0) return false;
    struct stat old;
    if (stat(path.c_str(), &old) == 0) {
        fchmod(fd, old.st_mode & 07777);
        if (fchown(fd, old.st_uid, old.st_gid) != 0) errno = 0;
    } else {
        // mkstemp makes the file private; these are ordinary files.
        const mode_t mask = umask(0);
        // The mask can only be read by setting it, so it goes straight back; 022 gives the new
        // file 0644.
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    r->file = fdopen(fd, "wb");
    if (!r->file) {
        const int reason = errno;
        close(fd);
        unlink(r->temporary.c_str());
        errno = reason;
        return false;
    }
    return true;
}

bool file_replace_commit(FileReplacement* r)
{
    if (!r->file) {
        errno = EBADF;
        return false;
    }
    // The contents must reach the disk before the rename, or a crash could leave path naming an
    // incomplete file.
    bool ok = fflush(r->file) == 0 && fsync(fileno(r->file)) == 0;
    int reason = errno;
    // The stream is closed even after a failed flush, but the first error is the one reported.
    if (fclose(r->file) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    r->file = nullptr;
    if (ok && rename(r->temporary.c_str(), r->path.c_str()) != 0) {
        ok = false;
        reason = errno;
    }
    if (!ok) {
        unlink(r->temporary.c_str());
        r->temporary.clear();
        errno = reason ? reason : EIO;
        return false;
    }
    r->temporary.clear();
    // The rename itself is on disk only once the folder is.
    if (int dirfd = open(file_folder_of(r->path).c_str(), O_RDONLY | O_DIRECTORY); dirfd >= 0) {
        fsync(dirfd);
        close(dirfd);
    }
    return true;
}

void file_replace_abandon(FileReplacement* r)
{
    if (r->file) fclose(r->file);
    r->file = nullptr;
    if (!r->temporary.empty()) unlink(r->temporary.c_str());
    r->temporary.clear();
}
