// Whole-file reads and appends on Windows.
#include "platform/system/file_bytes.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "platform/system/file_calls.h"

namespace platform {

bool ReadFileBytes(const char* path, std::string* out) {
    out->clear();
    if (path == nullptr) return false;
    const int fd = OpenRegularFile(path, OpenFor::Read);
    if (fd < 0) return errno == ENOENT;
    const long long size = _filelengthi64(fd);
    if (size > 0) out->reserve(static_cast<std::size_t>(size));
    char block[1 << 16];
    bool ok = size >= 0;
    while (ok) {
        const int n = _read(fd, block, sizeof block);
        if (n < 0) {
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            out->append(block, static_cast<std::size_t>(n));
        }
    }
    _close(fd);
    if (!ok) out->clear();
    return ok;
}

bool AppendWhole(const char* path, const std::function<std::string(const AppendContext&)>& compose) {
    if (path == nullptr) return false;
    const int fd = OpenRegularFile(path, OpenFor::ReadAppend);
    if (fd < 0) return false;
    const long long size = _filelengthi64(fd);
    if (size < 0 || size > 0x7FFFFFFF) {
        _close(fd);
        return false;
    }
    AppendContext context{static_cast<long>(size), -1};
    unsigned char last = 0;
    if (size > 0 && _lseeki64(fd, size - 1, SEEK_SET) == size - 1 && _read(fd, &last, 1) == 1) context.lastByte = last;
    const std::string bytes = compose(context);
    // Append mode puts the write at the end, whatever the position.
    const int written = bytes.empty() ? 0 : _write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
    bool ok = written >= 0 && static_cast<std::size_t>(written) == bytes.size();
    if (!ok) {
        // Some of the bytes may have reached the file (a full disk): the file
        // goes back to what it was.
        (void)_chsize_s(fd, size);
    }
    if (_close(fd) != 0) ok = false;
    return ok;
}

}  // namespace platform
