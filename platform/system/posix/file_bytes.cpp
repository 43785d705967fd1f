// Whole-file reads and appends on POSIX systems.
#include "platform/system/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/file_calls.h"

namespace platform {

bool ReadFileBytes(const char* path, std::string* out) {
    out->clear();
    if (path == nullptr) return false;
    const int fd = OpenRegularFile(path, OpenFor::Read);
    if (fd < 0) return errno == ENOENT;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    if (ok) out->reserve(static_cast<std::size_t>(st.st_size));
    char block[1 << 16];
    while (ok) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            out->append(block, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    if (!ok) out->clear();
    return ok;
}

bool AppendWhole(const char* path, const std::function<std::string(const AppendContext&)>& compose) {
    if (path == nullptr) return false;
    const int fd = OpenRegularFile(path, OpenFor::Append);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return false;
    }
    AppendContext context{static_cast<long>(st.st_size), -1};
    if (st.st_size > 0) {
        // The descriptor is write-only: the last byte is read through a second one.
        const int reader = OpenRegularFile(path, OpenFor::Read);
        unsigned char last = 0;
        if (reader >= 0 && pread(reader, &last, 1, st.st_size - 1) == 1) context.lastByte = last;
        if (reader >= 0) close(reader);
    }
    const std::string bytes = compose(context);
    ssize_t written;
    do {
        written = write(fd, bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    bool ok = written >= 0 && static_cast<std::size_t>(written) == bytes.size();
    if (!ok) {
        // Some of the bytes may have reached the file (a full disk, a size
        // limit): the file goes back to what it was.
        const int cut = ftruncate(fd, st.st_size);
        (void)cut;
    }
    if (close(fd) != 0) ok = false;
    return ok;
}

}  // namespace platform
