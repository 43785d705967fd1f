// Opening, syncing and replacing files on POSIX systems.
#include "platform/system/file_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/system/file_stream_record.h"
#include "platform/system/posix/regular_file.h"
#include "platform/system/temporary_files.h"

namespace platform {

namespace {

struct OpenMode {
    const char* name;
    int flags;
    const char* streamMode;
    bool text;
};

// clang-format off
constexpr OpenMode kOpenModes[] = {
    {"rb",  O_RDONLY,                      "rb",  false},
    {"wb",  O_WRONLY | O_CREAT | O_TRUNC,  "wb",  false},
    {"ab",  O_WRONLY | O_CREAT | O_APPEND, "ab",  false},
    {"r+b", O_RDWR,                        "r+b", false},
    {"w",   O_WRONLY | O_CREAT | O_TRUNC,  "wb",  true},
};
// clang-format on

bool WriteAll(int fd, const char* p, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = pwrite(fd, p + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads up to `size` bytes at `offset`; the count read, short only at the end
// of the file, or -1 on an error.
ssize_t ReadUpTo(int fd, char* p, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = pread(fd, p + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

int OpenRegularFile(const char* path, int flags, mode_t mode) {
    // Without O_NONBLOCK, opening a FIFO waits for its other end forever.
    int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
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

CStream* FOpen(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    const OpenMode* m = nullptr;
    for (const OpenMode& candidate : kOpenModes)
        if (std::strcmp(candidate.name, mode) == 0) m = &candidate;
    if (m == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    int fd = OpenRegularFile(path, m->flags, 0666);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, m->streamMode);
    if (f == nullptr) {
        close(fd);
        return nullptr;
    }
    return new CStream{f, m->text};
}

bool FSync(CStream* stream) {
    if (stream == nullptr) return false;
    if (std::fflush(stream->file) != 0) return false;
    return fsync(fileno(stream->file)) == 0;
}

bool PathExists(const char* path) {
    struct stat st {};
    return path != nullptr && lstat(path, &st) == 0;
}

bool ReplaceFileContents(const char* path, const void* data, std::size_t size, ReplaceFailure* failure) {
    ReplaceFailure why = ReplaceFailure::Other;
    auto fail = [&] {
        if (failure != nullptr) *failure = why;
        return false;
    };
    char resolved[PATH_MAX];
    if (realpath(path, resolved) == nullptr) return fail();
    struct stat st {};
    if (stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) return fail();
    std::string tmp;
    int fd = CreateTemporaryBeside(resolved, &tmp);
    if (fd < 0) {
        // Only a refusal to create the file: a full disk (ENOSPC, EDQUOT) is
        // no reason to write over the only copy.
        if (errno == EACCES || errno == EPERM || errno == EROFS) why = ReplaceFailure::FolderRefused;
        return fail();
    }
    bool ok = WriteAll(fd, static_cast<const char*>(data), size, 0);
    if (ok) ok = fsync(fd) == 0;
    if (ok) ok = fchmod(fd, st.st_mode & 07777) == 0;
    if (close(fd) != 0) ok = false;
    if (ok) ok = MoveTemporaryOver(tmp, resolved);
    if (!ok) {
        unlink(tmp.c_str());
        return fail();
    }
    if (failure != nullptr) *failure = ReplaceFailure::None;
    return true;
}

bool OverwriteChangedBlocks(const char* path, const void* data, std::size_t size, std::size_t blockSize) {
    if (blockSize == 0) return false;
    int fd = OpenRegularFile(path, O_RDWR, 0);
    if (fd < 0) return false;
    const auto* want = static_cast<const char*>(data);
    // Compared a run of blocks at a time: a whole file in memory is not needed.
    const std::size_t blocksPerRead = std::max<std::size_t>(1, (std::size_t{1} << 16) / blockSize);
    std::string have(blocksPerRead * blockSize, '\0');
    bool ok = true;
    for (std::size_t at = 0; ok && at < size;) {
        const std::size_t span = std::min(have.size(), size - at);
        ssize_t got = ReadUpTo(fd, have.data(), span, static_cast<off_t>(at));
        if (got < 0) {
            ok = false;
            break;
        }
        for (std::size_t block = 0; ok && block < span; block += blockSize) {
            const std::size_t length = std::min(blockSize, span - block);
            const bool same = static_cast<std::size_t>(got) >= block + length &&
                              std::memcmp(have.data() + block, want + at + block, length) == 0;
            if (!same) ok = WriteAll(fd, want + at + block, length, static_cast<off_t>(at + block));
        }
        at += span;
    }
    if (ok) ok = fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    return ok;
}

bool TruncateFile(const char* path, long length) { return truncate(path, static_cast<off_t>(length)) == 0; }

long FileSize(const char* path) {
    struct stat st {};
    if (stat(path, &st) != 0) return errno == ENOENT ? 0 : -1;
    return S_ISREG(st.st_mode) ? static_cast<long>(st.st_size) : -1;
}

CStream* FOpenTemporaryBeside(const char* path, const char* mode, std::string* tmpPath) {
    if (path == nullptr || mode == nullptr) return nullptr;
    const bool text = std::strcmp(mode, "w") == 0;
    if (!text && std::strcmp(mode, "wb") != 0) return nullptr;
    std::string tmp;
    const int fd = CreateTemporaryBeside(path, &tmp);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "wb");
    if (f == nullptr) {
        close(fd);
        unlink(tmp.c_str());
        return nullptr;
    }
    if (tmpPath != nullptr) *tmpPath = tmp;
    return new CStream{f, text};
}

}  // namespace platform
