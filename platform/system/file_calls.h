// The per-system file calls that the portable file code (the streams, the
// replace and block-overwrite flows, whole-file reads and appends) is written
// over. A descriptor is the C runtime's int on every system.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

enum class OpenFor {
    Read,        // an existing file
    Update,      // an existing file, read and written in place
    Truncate,    // written from the start: created when missing, emptied when not
    Append,      // written at the end: created when missing
    ReadAppend,  // read anywhere, written at the end: created when missing
};

// Opens only a regular file on a disk (a link to one counts as that file): a
// folder, FIFO or device is refused at once (errno EINVAL), without waiting
// for a FIFO's other end. Binary, and not inherited by a child process.
// Returns -1 with errno set.
int OpenRegularFile(const char* path, OpenFor how);
// Writes all `size` bytes at `offset`; false on failure.
bool WriteAllAt(int fd, const char* data, std::size_t size, long long offset);
// Reads up to `size` bytes at `offset` (fewer at the end of the file); -1 on failure.
long long ReadUpToAt(int fd, char* buffer, std::size_t size, long long offset);
// Forces the file's data to the disk.
bool SyncDescriptor(int fd);
// False when a write could not be completed.
bool CloseDescriptor(int fd);
// A C stream over the descriptor, which it then owns; null on failure.
FILE* StreamOnDescriptor(int fd, const char* streamMode);
// The descriptor under a C stream.
int DescriptorOf(FILE* file);

// What a replace keeps of the file it writes over: where it really is (links
// followed) and what the new bytes carry over (the mode here, the attributes
// on Windows).
struct ReplaceTarget {
    std::string path;
    unsigned long kept = 0;
};
// False when `path` is no regular file.
bool ResolveReplaceTarget(const char* path, ReplaceTarget* target);
// Gives the complete, closed temporary file what the target keeps.
bool CarryOverKept(const std::string& tmpPath, const ReplaceTarget& target);
// A temporary file that will not be moved over its target.
void RemoveTemporary(const std::string& tmpPath);

}  // namespace platform
