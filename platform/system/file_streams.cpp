// The streams and the flows that write over a file, the same on every system;
// they are written over the per-system file calls (posix/, win32/ file_calls.cpp).
#include "platform/system/file_streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/system/file_bytes.h"
#include "platform/system/file_calls.h"
#include "platform/system/file_deletion.h"
#include "platform/system/file_stream_record.h"
#include "platform/system/temporary_files.h"

namespace platform {

namespace {

struct OpenMode {
    const char* name;
    OpenFor how;
    const char* streamMode;
    bool text;
};

// Every stream is binary underneath: text mode writes its own CR LF.
// clang-format off
constexpr OpenMode kOpenModes[] = {
    {"rb",  OpenFor::Read,     "rb",  false},
    {"wb",  OpenFor::Truncate, "wb",  false},
    {"ab",  OpenFor::Append,   "ab",  false},
    {"r+b", OpenFor::Update,   "r+b", false},
    {"w",   OpenFor::Truncate, "wb",  true},
};
// clang-format on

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
    const int fd = OpenRegularFile(path, m->how);
    if (fd < 0) return nullptr;
    FILE* f = StreamOnDescriptor(fd, m->streamMode);
    if (f == nullptr) {
        CloseDescriptor(fd);
        return nullptr;
    }
    return new CStream{f, m->text, nullptr};
}

bool FSync(CStream* stream) {
    if (stream == nullptr) return false;
    if (stream->memory) return true;
    if (std::fflush(stream->file) != 0) return false;
    return SyncDescriptor(DescriptorOf(stream->file));
}

bool ReplaceFileContents(const char* path, const void* data, std::size_t size, ReplaceFailure* failure) {
    ReplaceFailure why = ReplaceFailure::Other;
    auto fail = [&] {
        if (failure != nullptr) *failure = why;
        return false;
    };
    ReplaceTarget target;
    if (path == nullptr || !ResolveReplaceTarget(path, &target)) return fail();
    std::string tmp;
    const int fd = CreateTemporaryBeside(target.path, &tmp);
    if (fd < 0) {
        // Only a refusal to create the file: a full disk (ENOSPC, EDQUOT) is
        // no reason to write over the only copy.
        if (errno == EACCES || errno == EPERM || errno == EROFS) why = ReplaceFailure::FolderRefused;
        return fail();
    }
    bool ok = WriteAllAt(fd, static_cast<const char*>(data), size, 0);
    if (ok) ok = SyncDescriptor(fd);
    if (!CloseDescriptor(fd)) ok = false;
    if (ok) ok = CarryOverKept(tmp, target);
    if (ok) ok = MoveTemporaryOver(tmp, target.path);
    if (!ok) {
        RemoveTemporary(tmp);
        return fail();
    }
    if (failure != nullptr) *failure = ReplaceFailure::None;
    return true;
}

bool WriteNewFile(const char* path, const void* data, std::size_t size) {
    if (path == nullptr) return false;
    std::string tmp;
    const int fd = CreateTemporaryBeside(path, &tmp);
    if (fd < 0) return false;
    bool ok = size == 0 || WriteAllAt(fd, static_cast<const char*>(data), size, 0);
    if (ok) ok = SyncDescriptor(fd);
    if (!CloseDescriptor(fd)) ok = false;
    if (ok) ok = MoveTemporaryOver(tmp, path);
    if (!ok) RemoveTemporary(tmp);
    return ok;
}

bool OverwriteChangedBlocks(const char* path, const void* data, std::size_t size, std::size_t blockSize) {
    if (blockSize == 0 || path == nullptr) return false;
    const int fd = OpenRegularFile(path, OpenFor::Update);
    if (fd < 0) return false;
    const auto* want = static_cast<const char*>(data);
    // Compared a run of blocks at a time: a whole file in memory is not needed.
    const std::size_t blocksPerRead = std::max<std::size_t>(1, (std::size_t{1} << 16) / blockSize);
    std::string have(blocksPerRead * blockSize, '\0');
    bool ok = true;
    for (std::size_t at = 0; ok && at < size;) {
        const std::size_t span = std::min(have.size(), size - at);
        const long long got = ReadUpToAt(fd, have.data(), span, static_cast<long long>(at));
        if (got < 0) {
            ok = false;
            break;
        }
        for (std::size_t block = 0; ok && block < span; block += blockSize) {
            const std::size_t length = std::min(blockSize, span - block);
            const bool same = static_cast<std::size_t>(got) >= block + length &&
                              std::memcmp(have.data() + block, want + at + block, length) == 0;
            if (!same) ok = WriteAllAt(fd, want + at + block, length, static_cast<long long>(at + block));
        }
        at += span;
    }
    if (ok) ok = SyncDescriptor(fd);
    if (!CloseDescriptor(fd)) ok = false;
    return ok;
}

CStream* FOpenTemporaryBeside(const char* path, const char* mode, std::string* tmpPath) {
    if (path == nullptr || mode == nullptr) return nullptr;
    const bool text = std::strcmp(mode, "w") == 0;
    if (!text && std::strcmp(mode, "wb") != 0) return nullptr;
    std::string tmp;
    const int fd = CreateTemporaryBeside(path, &tmp);
    if (fd < 0) return nullptr;
    FILE* f = StreamOnDescriptor(fd, "wb");
    if (f == nullptr) {
        CloseDescriptor(fd);
        RemoveTemporary(tmp);
        return nullptr;
    }
    if (tmpPath != nullptr) *tmpPath = tmp;
    return new CStream{f, text, nullptr};
}

std::size_t FRead(void* buffer, std::size_t size, std::size_t count, CStream* stream) {
    if (stream == nullptr || stream->file == nullptr) return 0;
    return std::fread(buffer, size, count, stream->file);
}

namespace {

bool PutBytes(CStream* stream, const char* p, std::size_t n) {
    if (stream->memory) {
        stream->memory->append(p, n);
        return true;
    }
    return std::fwrite(p, 1, n, stream->file) == n;
}

}  // namespace

std::size_t FWrite(const void* buffer, std::size_t size, std::size_t count, CStream* stream) {
    if (stream == nullptr || size == 0) return 0;
    const auto* p = static_cast<const char*>(buffer);
    std::size_t total = size * count;
    if (!stream->text) return PutBytes(stream, p, total) ? count : 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < total; ++i) {
        if (p[i] != '\n') continue;
        if (i > start && !PutBytes(stream, p + start, i - start)) return i / size;
        if (!PutBytes(stream, "\r\n", 2)) return i / size;
        start = i + 1;
    }
    if (total > start && !PutBytes(stream, p + start, total - start)) return start / size;
    return count;
}

int FPuts(const char* text, CStream* stream) {
    std::size_t len = std::strlen(text);
    if (len == 0) return 0;
    return FWrite(text, 1, len, stream) == len ? 0 : -1;
}

int FClose(CStream* stream) {
    if (stream == nullptr) return EOF;
    const int rc = stream->file ? std::fclose(stream->file) : 0;
    delete stream;
    return rc;
}

bool FError(CStream* stream) { return stream == nullptr || (stream->file && std::ferror(stream->file) != 0); }

CStream* OpenMemoryStream(const char* mode) {
    if (mode == nullptr || (std::strcmp(mode, "w") != 0 && std::strcmp(mode, "wb") != 0)) return nullptr;
    return new CStream{nullptr, std::strcmp(mode, "w") == 0, std::make_unique<std::string>()};
}

const std::string& MemoryStreamBytes(const CStream* stream) { return *stream->memory; }

bool OverwriteInPlace(const char* path, const void* data, std::size_t size) {
    if (path == nullptr) return false;
    std::string before;
    if (!ReadFileBytes(path, &before)) return false;
    const bool existed = PathExists(path);
    if (!existed) {
        // A new file, written straight under its name: gone again if it fails.
        CStream* f = FOpen(path, "wb");
        if (f == nullptr) return false;
        bool ok = size == 0 || FWrite(data, size, 1, f) == 1;
        ok = FSync(f) && ok;
        ok = FClose(f) == 0 && ok;
        if (!ok) DeleteFileByPath(path);
        return ok;
    }
    constexpr std::size_t kBlock = 4096;
    bool ok = OverwriteChangedBlocks(path, data, size, kBlock);
    if (ok && size < before.size()) ok = TruncateFile(path, static_cast<long>(size));
    if (!ok) {
        // Part of the new bytes may be in: the earlier ones go back.
        OverwriteChangedBlocks(path, before.data(), before.size(), kBlock);
        TruncateFile(path, static_cast<long>(before.size()));
    }
    return ok;
}

}  // namespace platform
