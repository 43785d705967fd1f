// C streams as the tool uses them. Modes "rb", "wb", "ab", "r+b" are binary;
// "w" is text mode, which writes every line feed as CR LF on every platform.
// Only regular files open (a link to one counts as that file): a directory,
// FIFO or device is refused at once, without waiting for a FIFO's other end.
#pragma once
#include <cstddef>
#include <cstdio>

namespace platform {

struct CStream;

CStream* FOpen(const char* path, const char* mode);
std::size_t FRead(void* buffer, std::size_t size, std::size_t count, CStream* stream);
std::size_t FWrite(const void* buffer, std::size_t size, std::size_t count, CStream* stream);
// Writes a zero-terminated text; returns a negative value on failure.
int FPuts(const char* text, CStream* stream);
// Flushes and forces the data to the disk; false on failure.
bool FSync(CStream* stream);
// Returns 0 on success, EOF when a buffered write could not be completed.
int FClose(CStream* stream);
bool FError(CStream* stream);

// True when `path` names an existing entry (of any kind).
bool PathExists(const char* path);

}  // namespace platform

namespace platform {
// Why ReplaceFileContents failed: the folder refused to hold the temporary
// file (no permission to create it there, or a read-only file system), or
// anything else (a full disk among them).
enum class ReplaceFailure { None, FolderRefused, Other };
// Replaces the file at `path` (following symbolic links) with `size` bytes:
// written to a temporary file beside it, forced to disk, given the file's mode
// and renamed over it. On any failure the file keeps its former bytes and the
// temporary file is removed; *failure (when given) tells why.
bool ReplaceFileContents(const char* path, const void* data, std::size_t size, ReplaceFailure* failure = nullptr);

// Writes a new file at `path` (replacing whatever file has the name) with
// `size` bytes: written to a temporary file beside it, forced to disk and
// renamed to the name, so no half-written file is ever seen under it.
bool WriteNewFile(const char* path, const void* data, std::size_t size);

// Writes the file at `path` in place with `size` bytes, for a folder that takes
// no temporary file: a missing file is created, an existing one gets the
// blocks that differ and is cut to the new size. On failure the file is as it
// was (its earlier bytes written back, a file it created removed), as far as
// the disk allows. Follows a link to its file.
bool OverwriteInPlace(const char* path, const void* data, std::size_t size);

// Makes the first `size` bytes of the regular file at `path` equal `data`,
// block by block of `blockSize` bytes: only a block whose bytes differ from
// the file's (or lie past its end) is written, at its own offset; then the
// file is forced to disk. The file is never cut: bytes past `size` stay. For
// a file whose folder takes no temporary file. False on failure, when some
// blocks may already be written.
bool OverwriteChangedBlocks(const char* path, const void* data, std::size_t size, std::size_t blockSize);
}  // namespace platform

namespace platform {
// Cuts the file back to `length` bytes; false on failure.
bool TruncateFile(const char* path, long length);
}  // namespace platform

namespace platform {
// Size in bytes of a regular file, 0 when it does not exist, -1 on error.
long FileSize(const char* path);
}  // namespace platform

#include <string>

namespace platform {
// A stream that keeps what is written in memory ("w" or "wb", as FOpen), for
// lines that have no file to go to yet; FClose lets them go.
CStream* OpenMemoryStream(const char* mode);
const std::string& MemoryStreamBytes(const CStream* stream);

// Opens a new file "<path>.kovantis-tmp-XXXXXX" for writing in `mode` ("w" or
// "wb"), to be moved over `path` once it is complete (MoveTemporaryOver).
// Sets *tmpPath; null when the folder refuses the file.
CStream* FOpenTemporaryBeside(const char* path, const char* mode, std::string* tmpPath);
}  // namespace platform
