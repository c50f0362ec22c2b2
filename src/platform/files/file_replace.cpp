#include "platform/files/file_replace.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporaries being written, for a signal handler to remove. A handler
// cannot reach the replacement records (they live on the writers' stacks),
// so this is a table of the file's own: plain bytes, a slot marked used
// only once its name is whole. More files than this are never written at
// once; one beyond them is written all the same, only not removed by a
// signal (its name says what it was, and the next write of the file removes
// it).
struct LiveTemporary {
    volatile sig_atomic_t used;
    char path[PATH_MAX];
};
LiveTemporary liveTemporaries[8];

int claim_slot(const std::string& temporary)
{
    if (temporary.size() >= PATH_MAX) return -1;
    for (int i = 0; i < static_cast<int>(std::size(liveTemporaries)); ++i) {
        LiveTemporary& t = liveTemporaries[i];
        if (t.used) continue;
        memcpy(t.path, temporary.c_str(), temporary.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        t.used = 1;
        return i;
    }
    return -1;
}

void release_slot(FileReplacement* r)
{
    if (r->slot >= 0) liveTemporaries[r->slot].used = 0;
    r->slot = -1;
}

// mkstemp's six characters.
bool random_part(const char* text)
{
    for (int i = 0; i < 6; ++i)
        if (!((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z') ||
              (text[i] >= '0' && text[i] <= '9')))
            return false;
    return text[6] == '\0';
}

// Temporaries of this file's name that a killed run left: ".NAME.XXXXXX"
// exactly, regular files of this user's that no live writer holds (a
// writer keeps a lock on its temporary for as long as it writes it).
void remove_stale_temporaries(const std::string& folder, const std::string& name)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const std::string prefix = "." + name + ".";
    const int dirFd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0 || !random_part(entry->d_name + prefix.size()))
            continue;
        const int fd = openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(dirFd, entry->d_name, 0);
        close(fd);
    }
    closedir(dir);
}

void on_end_signal(int signo)
{
    file_replace_remove_temporaries();
    signal(signo, SIG_DFL);
    raise(signo);
}

}  // namespace

std::string file_folder_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string file_link_target(std::string path)
{
    for (int depth = 0; depth < 40; ++depth) {
        char target[PATH_MAX];
        ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0) break;
        target[n] = '\0';
        path = target[0] == '/' ? std::string(target) : file_folder_of(path) + "/" + target;
    }
    if (char* real = realpath(path.c_str(), nullptr)) {
        path = real;
        free(real);
    }
    return path;
}

// A rename would put the new file in place of anything: a device node or a
// FIFO would become a plain file, and a file the user may not write would be
// replaced all the same. A file without any write permission bit is marked
// read-only by its owner: that holds for root too, who passes every access
// check.
bool file_may_replace(const std::string& target, std::string* reason)
{
    struct stat st;
    if (stat(target.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        *reason = strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) *reason = strerror(EISDIR);
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) *reason = "it is a device, not a file to write";
    else if (S_ISFIFO(st.st_mode)) *reason = "it is a FIFO, not a file to write";
    else if (S_ISSOCK(st.st_mode)) *reason = "it is a socket, not a file to write";
    else if (!S_ISREG(st.st_mode)) *reason = "it is not a regular file";
    else if ((st.st_mode & 0222) == 0) *reason = "the file is read-only";
    else if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) *reason = strerror(errno);
    else return true;
    return false;
}

bool file_replace_begin(const std::string& path, FileReplacement* r)
{
    *r = FileReplacement{};
    r->path = path;
    r->target = file_link_target(path);
    if (!file_may_replace(r->target, &r->refusal)) {
        errno = EPERM;
        return false;
    }
    const std::string folder = file_folder_of(r->target);
    const size_t slash = r->target.rfind('/');
    const std::string name = r->target.substr(slash == std::string::npos ? 0 : slash + 1);
    remove_stale_temporaries(folder, name);
    // Hidden, and named after the file, so a leftover says what it was.
    r->temporary = (folder == "/" ? "" : folder) + "/." + name + ".XXXXXX";
    // A signal between the making and the listing would leave the file:
    // the ending signals wait until it is listed.
    sigset_t ending, before;
    sigemptyset(&ending);
    for (int signo : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signo);
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    const int fd = mkostemp(r->temporary.data(), O_CLOEXEC);
    const int made = errno;
    if (fd >= 0) r->slot = claim_slot(r->temporary);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (fd < 0) {
        r->temporary.clear();
        errno = made;
        return false;
    }
    // Held while the file is written: the next writer of the same file
    // tells a live temporary from one a killed run left.
    flock(fd, LOCK_EX | LOCK_NB);
    struct stat old;
    if (stat(r->target.c_str(), &old) == 0) {
        fchmod(fd, old.st_mode & 07777);
        if (fchown(fd, old.st_uid, old.st_gid) != 0) errno = 0;
    } else {
        // mkstemp makes the file private; these are ordinary files.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    r->file = fdopen(fd, "wb");
    if (!r->file) {
        const int reason = errno;
        close(fd);
        unlink(r->temporary.c_str());
        release_slot(r);
        r->temporary.clear();
        errno = reason;
        return false;
    }
    return true;
}

bool file_replace_finish(FileReplacement* r)
{
    if (!r->file) {
        errno = r->temporary.empty() ? EBADF : 0;
        return !r->temporary.empty();
    }
    bool ok = fflush(r->file) == 0 && fsync(fileno(r->file)) == 0;
    int reason = errno;
    if (fclose(r->file) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    r->file = nullptr;
    if (!ok) {
        unlink(r->temporary.c_str());
        release_slot(r);
        r->temporary.clear();
        errno = reason ? reason : EIO;
    }
    return ok;
}

bool file_replace_commit(FileReplacement* r)
{
    if (!file_replace_finish(r)) return false;
    if (rename(r->temporary.c_str(), r->target.c_str()) != 0) {
        const int reason = errno;
        unlink(r->temporary.c_str());
        release_slot(r);
        r->temporary.clear();
        errno = reason;
        return false;
    }
    release_slot(r);
    r->temporary.clear();
    // The rename itself is on disk only once the folder is.
    if (int dirfd = open(file_folder_of(r->target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirfd >= 0) {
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
    release_slot(r);
    r->temporary.clear();
}

std::string file_replace_reason(const FileReplacement& r, int errnoValue)
{
    if (!r.refusal.empty()) return r.refusal;
    return strerror(errnoValue ? errnoValue : EIO);
}

void file_replace_remove_temporaries()
{
    for (LiveTemporary& t : liveTemporaries) {
        if (!t.used) continue;
        unlink(t.path);
        t.used = 0;
    }
}

void file_replace_end_on_signals()
{
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    for (int signo : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signo);
    for (int signo : {SIGINT, SIGTERM, SIGHUP}) sigaction(signo, &action, nullptr);
    // An end through exit() that skipped a writer's own clean-up.
    atexit(file_replace_remove_temporaries);
}
