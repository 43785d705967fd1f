// The file calls on POSIX systems.
#include "platform/system/file_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/system/file_streams.h"

namespace platform {

namespace {

int FlagsFor(OpenFor how) {
    switch (how) {
        case OpenFor::Read:
            return O_RDONLY;
        case OpenFor::Update:
            return O_RDWR;
        case OpenFor::Truncate:
            return O_WRONLY | O_CREAT | O_TRUNC;
        case OpenFor::Append:
            return O_WRONLY | O_CREAT | O_APPEND;
        case OpenFor::ReadAppend:
            return O_RDWR | O_CREAT | O_APPEND;
    }
    return O_RDONLY;
}

}  // namespace

int OpenRegularFile(const char* path, OpenFor how) {
    // Without O_NONBLOCK, opening a FIFO waits for its other end forever.
    const int fd = open(path, FlagsFor(how) | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // A directory, FIFO or device is no file of ours: a device such as
        // /dev/zero would never end a read.
        close(fd);
        errno = EINVAL;
        return -1;
    }
    const int status = fcntl(fd, F_GETFL);
    if (status == -1 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        close(fd);
        return -1;
    }
    return fd;
}

bool WriteAllAt(int fd, const char* data, std::size_t size, long long offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

long long ReadUpToAt(int fd, char* buffer, std::size_t size, long long offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, buffer + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

bool SyncDescriptor(int fd) { return fsync(fd) == 0; }

bool CloseDescriptor(int fd) { return close(fd) == 0; }

FILE* StreamOnDescriptor(int fd, const char* streamMode) { return fdopen(fd, streamMode); }

int DescriptorOf(FILE* file) { return fileno(file); }

bool ResolveReplaceTarget(const char* path, ReplaceTarget* target) {
    char resolved[PATH_MAX];
    if (realpath(path, resolved) == nullptr) return false;
    struct stat st {};
    if (stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    target->path = resolved;
    target->kept = st.st_mode & 07777;
    return true;
}

bool CarryOverKept(const std::string& tmpPath, const ReplaceTarget& target) {
    return chmod(tmpPath.c_str(), static_cast<mode_t>(target.kept)) == 0;
}

void RemoveTemporary(const std::string& tmpPath) { unlink(tmpPath.c_str()); }

bool PathExists(const char* path) {
    struct stat st {};
    return path != nullptr && lstat(path, &st) == 0;
}

bool TruncateFile(const char* path, long length) { return truncate(path, static_cast<off_t>(length)) == 0; }

long FileSize(const char* path) {
    struct stat st {};
    if (stat(path, &st) != 0) return errno == ENOENT ? 0 : -1;
    return S_ISREG(st.st_mode) ? static_cast<long>(st.st_size) : -1;
}

}  // namespace platform
