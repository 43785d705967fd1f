#include "platform/system/instance_guard.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

struct NamedMutex {
    int fd = -1;
    bool owned = false;
    int knocks = -1;        // the owner's socket that second starts write to
    std::string knockPath;  // its name in the guard's folder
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

// The socket beside the guard's lock; false when its name does not fit.
bool KnockAddress(const std::string& folder, const char* name, sockaddr_un& address, std::string& path) {
    path = folder + "/" + name + ".knock";
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The owner's end: a datagram socket that tells it each sender's login.
void ListenForKnocks(NamedMutex& m, const std::string& folder, const char* name) {
    sockaddr_un address;
    if (!KnockAddress(folder, name, address, m.knockPath)) return;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    // A socket left by an owner that was killed: the lock is ours now.
    unlink(m.knockPath.c_str());
    const int on = 1;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
        close(fd);
        return;
    }
    m.knocks = fd;
}

void StopListening(NamedMutex& m) {
    if (m.knocks < 0) return;
    close(m.knocks);
    m.knocks = -1;
    unlink(m.knockPath.c_str());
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
    auto* m = new NamedMutex;
    m->fd = fd;
    *handle = m;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m->owned = true;
        ListenForKnocks(*m, folder, name);
        return MutexResult::Created;
    }
    if (errno == EWOULDBLOCK) return MutexResult::AlreadyExists;
    return MutexResult::Created;  // locking unsupported: go on without the guard
}

void ReleaseNamedMutex(NamedMutex* handle) {
    if (handle && handle->owned) {
        StopListening(*handle);
        flock(handle->fd, LOCK_UN);
        handle->owned = false;
    }
}

void CloseNamedMutex(NamedMutex* handle) {
    if (!handle) return;
    if (handle->owned) StopListening(*handle);
    if (handle->fd >= 0) close(handle->fd);
    delete handle;
}

bool KnockOnOwner(const char* name) {
    const std::string folder = GuardFolder();
    sockaddr_un address;
    std::string path;
    if (folder.empty() || !KnockAddress(folder, name, address, path)) return false;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    static constexpr char kWord[] = "show";
    const bool sent = sendto(fd, kWord, sizeof kWord - 1, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                             sizeof address) == static_cast<ssize_t>(sizeof kWord - 1);
    close(fd);
    return sent;
}

bool TakeKnock(NamedMutex* handle) {
    if (handle == nullptr || handle->knocks < 0) return false;
    bool knocked = false;
    for (;;) {
        char word[16];
        iovec part{word, sizeof word};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        if (recvmsg(handle->knocks, &message, MSG_DONTWAIT) < 0) break;
        // Only a process of this login may call the window forward.
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_CREDENTIALS) continue;
            ucred sender;
            std::memcpy(&sender, CMSG_DATA(c), sizeof sender);
            if (sender.uid == getuid()) knocked = true;
        }
    }
    return knocked;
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
