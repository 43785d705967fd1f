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

// A start that found the guard `name` taken asks its owner, a process of the
// same login, to come forward; false when the request could not be left.
// The owner sees it at its next TakeKnock (true once for any number of
// requests since the last look); a handle without ownership sees none.
bool KnockOnOwner(const char* name);
bool TakeKnock(NamedMutex* handle);

// A lock on a folder, held by one process at a time whichever login it runs
// under, and released by the kernel when the process dies.
struct FolderLock;
enum class FolderLockResult { Taken, HeldElsewhere, Unavailable };
// Takes the lock on the folder `dir` (empty: the current folder). On POSIX
// systems the lock is on the file `lockFileName` in it, made when missing and
// opened read-only (never replaced), so that every login that can reach the
// folder takes the same lock even where it may not list the folder; the
// folder itself is locked when that file can be neither made nor opened. On
// Windows the folder itself is held. *handle is set only when Taken;
// Unavailable means no lock can be had at all (a file system without locks).
FolderLockResult LockFolder(const char* dir, const char* lockFileName, FolderLock** handle);
// For tests: every LockFolder call answers `result` without locking (a
// file system without locks); Taken undoes it.
void SetFolderLockResultForTesting(FolderLockResult result);
void UnlockFolder(FolderLock* handle);

}  // namespace platform
