// Services without a window: single-instance guard, libraries, the
// executable's path, the clock.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

namespace platform {

// Per-user-session named guard. Released by the kernel when the process dies.
struct NamedMutex;
enum class MutexResult { Created, AlreadyExists, Failed };
// Creates the guard named `name` asking for ownership; *handle is set in every case
// except Failed.
MutexResult CreateNamedMutex(const char* name, NamedMutex** handle);
void ReleaseNamedMutex(NamedMutex* handle);  // gives up ownership
void CloseNamedMutex(NamedMutex* handle);    // drops this process's handle

// A lock on a folder itself, held by one process at a time whichever login it
// runs under, and released by the kernel when the process dies.
struct FolderLock;
enum class FolderLockResult { Taken, HeldElsewhere, Unavailable };
// Takes the lock on the folder `dir` (empty: the current folder). *handle is
// set only when Taken; Unavailable means the folder cannot be locked at all
// (not readable, or a file system without locks).
FolderLockResult LockFolder(const char* dir, FolderLock** handle);
void UnlockFolder(FolderLock* handle);

// Libraries by name.
using LibraryHandle = void*;
LibraryHandle LoadLibraryByName(const char* name);
void* GetProcByName(LibraryHandle library, const char* name);
void FreeLibraryHandle(LibraryHandle library);
// The internet client library this platform loads at start-up.
const char* InternetLibraryName();

// Full path of the running executable in file-system bytes; empty when unknown.
std::string ExecutablePath();
// Tests run the program as if its executable lay at `path` (empty: the real one).
void SetExecutablePathForTesting(const std::string& path);
// The path separator at which ProgramDir is cut.
constexpr char kPathSeparator = '/';

// Clock: seconds since 1970-01-01 UTC. Tests may replace it.
std::int64_t CurrentTime();
void SetClockForTesting(std::int64_t (*clock)());
// Local calendar date of a time.
struct LocalDate {
    int year, month, day;
};
LocalDate LocalDateOf(std::int64_t time);

// Deletes a file by path; false when it did not exist or could not be deleted.
bool DeleteFileByPath(const char* path);

}  // namespace platform
