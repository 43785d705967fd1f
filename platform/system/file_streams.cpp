// The stream calls that are the same on every platform; opening, syncing and
// replacing files live in each platform's body (posix/, win32/).
#include "platform/system/file_streams.h"

#include <cstring>

#include "platform/system/file_stream_record.h"

namespace platform {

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

int FClose(CStream* stream) {
    if (stream == nullptr) return EOF;
    int rc = std::fclose(stream->file);
    delete stream;
    return rc;
}

bool FError(CStream* stream) { return stream == nullptr || std::ferror(stream->file) != 0; }

long FTell(CStream* stream) { return stream ? std::ftell(stream->file) : -1; }

}  // namespace platform
