#include "platform/system/instance_guard.h"

#include <fcntl.h>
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

std::string GuardPath(const char* name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string dir;
    struct stat st {};
    if (runtime && *runtime && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
        dir = runtime;
    } else {
        dir = "/tmp";
        std::string file = dir + "/" + name + "." + std::to_string(getuid()) + ".lock";
        return file;
    }
    return dir + "/" + name + ".lock";
}

}  // namespace

MutexResult CreateNamedMutex(const char* name, NamedMutex** handle) {
    *handle = nullptr;
    std::string path = GuardPath(name);
    // O_CLOEXEC so that no child process inherits the lock.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return MutexResult::Failed;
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
    int fd;
};

FolderLockResult LockFolder(const char* dir, FolderLock** handle) {
    *handle = nullptr;
    // The folder's own inode: the same for every path and every login that
    // reaches it, and no file of ours is left in it. O_CLOEXEC so that no
    // child process inherits the lock.
    int fd = open(dir != nullptr && *dir ? dir : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FolderLockResult::Unavailable;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        *handle = new FolderLock{fd};
        return FolderLockResult::Taken;
    }
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? FolderLockResult::HeldElsewhere : FolderLockResult::Unavailable;
}

void UnlockFolder(FolderLock* handle) {
    if (handle == nullptr) return;
    close(handle->fd);  // drops the lock with the last descriptor
    delete handle;
}

}  // namespace platform
