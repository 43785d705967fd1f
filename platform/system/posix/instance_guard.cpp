#include "platform/system/instance_guard.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace platform {

struct NamedMutex {
    int fd = -1;
    bool owned = false;
};

namespace {

bool IsOwnFolder(const std::string& dir, bool followLink) {
    struct stat st {};
    const int rc = followLink ? stat(dir.c_str(), &st) : lstat(dir.c_str(), &st);
    return rc == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

// A folder of this login's own for the guard: the session's runtime folder,
// else "Kovantis" in the cache folder ($XDG_CACHE_HOME, ~/.cache), made 0700.
// A shared folder such as /tmp would let another login take the guard's name
// first. Empty when there is no such folder.
std::string GuardFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime == '/' && IsOwnFolder(runtime, true)) return runtime;
    std::string cache;
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    if (cacheHome != nullptr && *cacheHome == '/') {
        cache = cacheHome;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home != '/') {
            const passwd* user = getpwuid(getuid());
            home = user != nullptr ? user->pw_dir : nullptr;
        }
        if (home == nullptr || *home != '/') return std::string();
        cache = std::string(home) + "/.cache";
    }
    mkdir(cache.c_str(), 0700);
    const std::string folder = cache + "/Kovantis";
    mkdir(folder.c_str(), 0700);
    return IsOwnFolder(folder, false) ? folder : std::string();
}

}  // namespace

MutexResult CreateNamedMutex(const char* name, NamedMutex** handle) {
    *handle = nullptr;
    const std::string folder = GuardFolder();
    if (folder.empty()) return MutexResult::Failed;
    const std::string path = folder + "/" + name + ".lock";
    // O_CLOEXEC so that no child process inherits the lock.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return MutexResult::Failed;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        // Another login's file: holding it or not says nothing of this login.
        close(fd);
        return MutexResult::Failed;
    }
    auto* m = new NamedMutex{fd, false};
    *handle = m;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m->owned = true;
        return MutexResult::Created;
    }
    if (errno == EWOULDBLOCK) return MutexResult::AlreadyExists;
    return MutexResult::Created;  // locking unsupported: go on without the guard
}

void ReleaseNamedMutex(NamedMutex* handle) {
    if (handle && handle->owned) {
        flock(handle->fd, LOCK_UN);
        handle->owned = false;
    }
}

void CloseNamedMutex(NamedMutex* handle) {
    if (!handle) return;
    if (handle->fd >= 0) close(handle->fd);
    delete handle;
}

struct FolderLock {
    int file;    // the lock file, -1 when it could not be had
    int folder;  // the folder itself, -1 likewise
};

namespace {

FolderLockResult forcedFolderLock = FolderLockResult::Taken;

// The lock file, opened read-only: created when missing (never replaced, so a
// file another login made stays the one every login locks). -1 when it can be
// neither made nor opened, or is no regular file.
int OpenLockFile(const std::string& path) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0 && errno == ENOENT)
            fd = open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;  // made by another process meanwhile
            return -1;
        }
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fd);
            return -1;
        }
        return fd;
    }
    return -1;
}

}  // namespace

void SetFolderLockResultForTesting(FolderLockResult result) { forcedFolderLock = result; }

// Both the lock file and the folder itself are locked where they can be
// opened: a login that may not list the folder reaches the file, and a copy
// that could make no file holds the folder.
FolderLockResult LockFolder(const char* dir, const char* lockFileName, FolderLock** handle) {
    *handle = nullptr;
    if (forcedFolderLock != FolderLockResult::Taken) return forcedFolderLock;
    const std::string folder = dir != nullptr && *dir ? dir : "./";
    std::string lockPath = folder;
    if (lockPath.back() != '/') lockPath += '/';
    lockPath += lockFileName;
    // O_CLOEXEC so that no child process inherits a lock.
    auto* lock = new FolderLock{OpenLockFile(lockPath), open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    bool held = false;
    bool taken = false;
    for (int* fd : {&lock->file, &lock->folder}) {
        if (*fd < 0) continue;
        if (flock(*fd, LOCK_EX | LOCK_NB) == 0) {
            taken = true;
            continue;
        }
        if (errno == EWOULDBLOCK) held = true;
        close(*fd);  // a file system without locks
        *fd = -1;
    }
    if (held || !taken) {
        UnlockFolder(lock);
        return held ? FolderLockResult::HeldElsewhere : FolderLockResult::Unavailable;
    }
    *handle = lock;
    return FolderLockResult::Taken;
}

void UnlockFolder(FolderLock* handle) {
    if (handle == nullptr) return;
    // Each lock goes with its last descriptor.
    if (handle->file >= 0) close(handle->file);
    if (handle->folder >= 0) close(handle->folder);
    delete handle;
}

}  // namespace platform
