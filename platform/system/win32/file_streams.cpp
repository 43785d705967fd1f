// Opening, syncing and replacing files on Windows.
#include "platform/system/file_streams.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/system/file_stream_record.h"
#include "platform/system/temporary_files.h"

namespace platform {

namespace {

struct OpenMode {
    const char* name;
    int flags;
    const char* streamMode;
    bool text;
};

// Every stream is binary underneath: text mode writes its own CR LF.
// clang-format off
constexpr OpenMode kOpenModes[] = {
    {"rb",  _O_RDONLY,                          "rb",  false},
    {"wb",  _O_WRONLY | _O_CREAT | _O_TRUNC,    "wb",  false},
    {"ab",  _O_WRONLY | _O_CREAT | _O_APPEND,   "ab",  false},
    {"r+b", _O_RDWR,                            "r+b", false},
    {"w",   _O_WRONLY | _O_CREAT | _O_TRUNC,    "wb",  true},
};
// clang-format on

// _open with `flags` that succeeds only on a file on a disk: a folder, a
// device (CON, NUL, COM1) or a pipe is no file of ours. Not inherited by a
// child process. Returns -1 with errno set (EINVAL for what is no file).
int OpenRegularFile(const char* path, int flags) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = EINVAL;
        return -1;
    }
    int fd = _open(path, flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) return -1;
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != FILE_TYPE_DISK) {
        _close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, const char* p, std::size_t size, long long offset) {
    if (_lseeki64(fd, offset, SEEK_SET) != offset) return false;
    std::size_t done = 0;
    while (done < size) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(size - done, 1u << 30));
        const int n = _write(fd, p + done, chunk);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads up to `size` bytes at `offset`; the count read, short only at the end
// of the file, or -1 on an error.
long long ReadUpTo(int fd, char* p, std::size_t size, long long offset) {
    if (_lseeki64(fd, offset, SEEK_SET) != offset) return -1;
    std::size_t done = 0;
    while (done < size) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(size - done, 1u << 30));
        const int n = _read(fd, p + done, chunk);
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

bool IsFileOnDisk(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

CStream* FOpen(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    const OpenMode* m = nullptr;
    for (const OpenMode& candidate : kOpenModes)
        if (std::strcmp(candidate.name, mode) == 0) m = &candidate;
    if (m == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    int fd = OpenRegularFile(path, m->flags);
    if (fd < 0) return nullptr;
    FILE* f = _fdopen(fd, m->streamMode);
    if (f == nullptr) {
        _close(fd);
        return nullptr;
    }
    return new CStream{f, m->text};
}

bool FSync(CStream* stream) {
    if (stream == nullptr) return false;
    if (std::fflush(stream->file) != 0) return false;
    return _commit(_fileno(stream->file)) == 0;
}

bool PathExists(const char* path) { return path != nullptr && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

bool ReplaceFileContents(const char* path, const void* data, std::size_t size, ReplaceFailure* failure) {
    ReplaceFailure why = ReplaceFailure::Other;
    auto fail = [&] {
        if (failure != nullptr) *failure = why;
        return false;
    };
    if (path == nullptr || !IsFileOnDisk(path)) return fail();
    const DWORD attributes = GetFileAttributesA(path);
    std::string tmp;
    int fd = CreateTemporaryBeside(path, &tmp);
    if (fd < 0) {
        // Only a refusal to create the file: a full disk is no reason to
        // write over the only copy.
        if (errno == EACCES || errno == EPERM || errno == EROFS) why = ReplaceFailure::FolderRefused;
        return fail();
    }
    bool ok = WriteAll(fd, static_cast<const char*>(data), size, 0);
    if (ok) ok = _commit(fd) == 0;
    if (_close(fd) != 0) ok = false;
    // The file's own attributes (hidden, archive) go with its new bytes.
    if (ok) SetFileAttributesA(tmp.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (ok) ok = MoveTemporaryOver(tmp, path);
    if (!ok) {
        DeleteFileA(tmp.c_str());
        return fail();
    }
    if (failure != nullptr) *failure = ReplaceFailure::None;
    return true;
}

bool OverwriteChangedBlocks(const char* path, const void* data, std::size_t size, std::size_t blockSize) {
    if (blockSize == 0) return false;
    int fd = OpenRegularFile(path, _O_RDWR);
    if (fd < 0) return false;
    const auto* want = static_cast<const char*>(data);
    // Compared a run of blocks at a time: a whole file in memory is not needed.
    const std::size_t blocksPerRead = std::max<std::size_t>(1, (std::size_t{1} << 16) / blockSize);
    std::string have(blocksPerRead * blockSize, '\0');
    bool ok = true;
    for (std::size_t at = 0; ok && at < size;) {
        const std::size_t span = std::min(have.size(), size - at);
        long long got = ReadUpTo(fd, have.data(), span, static_cast<long long>(at));
        if (got < 0) {
            ok = false;
            break;
        }
        for (std::size_t block = 0; ok && block < span; block += blockSize) {
            const std::size_t length = std::min(blockSize, span - block);
            const bool same = static_cast<std::size_t>(got) >= block + length &&
                              std::memcmp(have.data() + block, want + at + block, length) == 0;
            if (!same) ok = WriteAll(fd, want + at + block, length, static_cast<long long>(at + block));
        }
        at += span;
    }
    if (ok) ok = _commit(fd) == 0;
    if (_close(fd) != 0) ok = false;
    return ok;
}

bool TruncateFile(const char* path, long length) {
    int fd = OpenRegularFile(path, _O_RDWR);
    if (fd < 0) return false;
    bool ok = _chsize_s(fd, length) == 0;
    if (_close(fd) != 0) ok = false;
    return ok;
}

long FileSize(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : -1;
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
    const unsigned long long size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return size > 0x7FFFFFFFull ? -1 : static_cast<long>(size);
}

CStream* FOpenTemporaryBeside(const char* path, const char* mode, std::string* tmpPath) {
    if (path == nullptr || mode == nullptr) return nullptr;
    const bool text = std::strcmp(mode, "w") == 0;
    if (!text && std::strcmp(mode, "wb") != 0) return nullptr;
    std::string tmp;
    const int fd = CreateTemporaryBeside(path, &tmp);
    if (fd < 0) return nullptr;
    FILE* f = _fdopen(fd, "wb");
    if (f == nullptr) {
        _close(fd);
        DeleteFileA(tmp.c_str());
        return nullptr;
    }
    if (tmpPath != nullptr) *tmpPath = tmp;
    return new CStream{f, text};
}

}  // namespace platform
