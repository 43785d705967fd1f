// A file's bytes as one piece: read whole, or added to at its end in one write.
#pragma once
#include <functional>
#include <string>

namespace platform {

// Reads the whole regular file at `path` into *out. A missing file reads as
// empty; false when the file cannot be read (a directory, a device, an error).
bool ReadFileBytes(const char* path, std::string* out);

// What an append sees of the file before it writes.
struct AppendContext {
    long formerLength;  // 0 for a file created by the append
    int lastByte;       // the file's last byte, or -1 when it is empty
};

// Adds the bytes `compose` returns to the end of the regular file at `path`
// (created when missing) with one write in append mode. Written whole or not
// at all: after a short write the file is cut back to its former length.
// False when the file cannot be opened or the bytes were not all written.
bool AppendWhole(const char* path, const std::function<std::string(const AppendContext&)>& compose);

}  // namespace platform
