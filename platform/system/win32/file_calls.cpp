// The file calls on Windows.
#include "platform/system/file_calls.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/system/file_streams.h"

namespace platform {

namespace {

int FlagsFor(OpenFor how) {
    switch (how) {
        case OpenFor::Read:
            return _O_RDONLY;
        case OpenFor::Update:
            return _O_RDWR;
        case OpenFor::Truncate:
            return _O_WRONLY | _O_CREAT | _O_TRUNC;
        case OpenFor::Append:
            return _O_WRONLY | _O_CREAT | _O_APPEND;
        case OpenFor::ReadAppend:
            return _O_RDWR | _O_CREAT | _O_APPEND;
    }
    return _O_RDONLY;
}

bool IsFileOnDisk(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// A device (CON, NUL, COM1) or a pipe is no file of ours either.
int OpenRegularFile(const char* path, OpenFor how) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = EINVAL;
        return -1;
    }
    const int fd = _open(path, FlagsFor(how) | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) return -1;
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != FILE_TYPE_DISK) {
        _close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

bool WriteAllAt(int fd, const char* data, std::size_t size, long long offset) {
    if (_lseeki64(fd, offset, SEEK_SET) != offset) return false;
    std::size_t done = 0;
    while (done < size) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(size - done, 1u << 30));
        const int n = _write(fd, data + done, chunk);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

long long ReadUpToAt(int fd, char* buffer, std::size_t size, long long offset) {
    if (_lseeki64(fd, offset, SEEK_SET) != offset) return -1;
    std::size_t done = 0;
    while (done < size) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(size - done, 1u << 30));
        const int n = _read(fd, buffer + done, chunk);
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

bool SyncDescriptor(int fd) { return _commit(fd) == 0; }

bool CloseDescriptor(int fd) { return _close(fd) == 0; }

FILE* StreamOnDescriptor(int fd, const char* streamMode) { return _fdopen(fd, streamMode); }

int DescriptorOf(FILE* file) { return _fileno(file); }

bool ResolveReplaceTarget(const char* path, ReplaceTarget* target) {
    if (!IsFileOnDisk(path)) return false;
    target->path = path;
    target->kept = GetFileAttributesA(path);
    return true;
}

// The file's own attributes (hidden, archive) go with its new bytes; a file
// that keeps none of them is still replaced.
bool CarryOverKept(const std::string& tmpPath, const ReplaceTarget& target) {
    SetFileAttributesA(tmpPath.c_str(), static_cast<DWORD>(target.kept) & ~FILE_ATTRIBUTE_READONLY);
    return true;
}

void RemoveTemporary(const std::string& tmpPath) { DeleteFileA(tmpPath.c_str()); }

bool PathExists(const char* path) { return path != nullptr && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

bool TruncateFile(const char* path, long length) {
    const int fd = OpenRegularFile(path, OpenFor::Update);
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

}  // namespace platform
