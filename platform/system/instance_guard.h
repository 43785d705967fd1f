// Guards that keep a second copy of the program from working beside the first:
// one per login, one per folder.
#pragma once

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

}  // namespace platform
