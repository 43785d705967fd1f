#include "platform/c_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

struct CStream {
    FILE* file;
    bool text;
};

CStream* FOpen(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    bool text = std::strcmp(mode, "w") == 0;
    const char* cmode = mode;
    if (text) cmode = "wb";
    FILE* f = std::fopen(path, cmode);
    if (f == nullptr) return nullptr;
    struct stat st {};
    if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return new CStream{f, text};
}

std::size_t FRead(void* buffer, std::size_t size, std::size_t count, CStream* stream) {
    if (stream == nullptr) return 0;
    return std::fread(buffer, size, count, stream->file);
}

std::size_t FWrite(const void* buffer, std::size_t size, std::size_t count, CStream* stream) {
    if (stream == nullptr || size == 0) return 0;
    if (!stream->text) return std::fwrite(buffer, size, count, stream->file);
    const auto* p = static_cast<const char*>(buffer);
    std::size_t total = size * count;
    std::size_t start = 0;
    for (std::size_t i = 0; i < total; ++i) {
        if (p[i] != '\n') continue;
        if (i > start && std::fwrite(p + start, 1, i - start, stream->file) != i - start) return i / size;
        if (std::fwrite("\r\n", 1, 2, stream->file) != 2) return i / size;
        start = i + 1;
    }
    if (total > start && std::fwrite(p + start, 1, total - start, stream->file) != total - start) return start / size;
    return count;
}

int FPuts(const char* text, CStream* stream) {
    std::size_t len = std::strlen(text);
    if (len == 0) return 0;
    return FWrite(text, 1, len, stream) == len ? 0 : -1;
}

int FFlush(CStream* stream) { return stream ? std::fflush(stream->file) : EOF; }

bool FSync(CStream* stream) {
    if (stream == nullptr) return false;
    if (std::fflush(stream->file) != 0) return false;
    return fsync(fileno(stream->file)) == 0;
}

int FClose(CStream* stream) {
    if (stream == nullptr) return EOF;
    int rc = std::fclose(stream->file);
    delete stream;
    return rc;
}

bool FError(CStream* stream) { return stream == nullptr || std::ferror(stream->file) != 0; }

long FTell(CStream* stream) { return stream ? std::ftell(stream->file) : -1; }

bool PathExists(const char* path) {
    struct stat st {};
    return path != nullptr && lstat(path, &st) == 0;
}

}  // namespace platform

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/temporary_files.h"

namespace platform {

bool ReplaceFileContents(const char* path, const void* data, std::size_t size) {
    char resolved[PATH_MAX];
    if (realpath(path, resolved) == nullptr) return false;
    struct stat st {};
    if (stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::string tmp;
    int fd = CreateTemporaryBeside(resolved, &tmp);
    if (fd < 0) return false;
    bool ok = true;
    const auto* p = static_cast<const char*>(data);
    std::size_t done = 0;
    while (ok && done < size) {
        ssize_t n = write(fd, p + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    if (ok) ok = fsync(fd) == 0;
    if (ok) ok = fchmod(fd, st.st_mode & 07777) == 0;
    if (close(fd) != 0) ok = false;
    if (ok) ok = MoveTemporaryOver(tmp, resolved);
    if (!ok) {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace platform

namespace platform {
bool TruncateFile(const char* path, long length) { return truncate(path, static_cast<off_t>(length)) == 0; }
}  // namespace platform

namespace platform {
long FileSize(const char* path) {
    struct stat st {};
    if (stat(path, &st) != 0) return errno == ENOENT ? 0 : -1;
    return S_ISREG(st.st_mode) ? static_cast<long>(st.st_size) : -1;
}
}  // namespace platform

namespace platform {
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
