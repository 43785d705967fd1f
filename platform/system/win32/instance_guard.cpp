// The single-instance guards on Windows: a named mutex in the session's
// namespace, and the folder held open in a way a second holder is refused.
#include "platform/system/instance_guard.h"

#include <windows.h>

#include <string>

namespace platform {

struct NamedMutex {
    HANDLE handle;
    bool owned;
    HANDLE knocks;  // the owner's event that second starts set; null otherwise
};

namespace {

// An event of the session's namespace beside the guard, reset as it is seen.
HANDLE KnockEvent(const char* name, bool create) {
    const std::string eventName = std::string(name) + ".knock";
    return create ? CreateEventA(nullptr, FALSE, FALSE, eventName.c_str())
                  : OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName.c_str());
}

void StopListening(NamedMutex& m) {
    if (m.knocks == nullptr) return;
    CloseHandle(m.knocks);
    m.knocks = nullptr;
}

}  // namespace

MutexResult CreateNamedMutex(const char* name, NamedMutex** handle) {
    *handle = nullptr;
    HANDLE h = CreateMutexA(nullptr, TRUE, name);
    if (h == nullptr) return MutexResult::Failed;
    // The system hands out the existing mutex without ownership.
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    *handle = new NamedMutex{h, !existed, existed ? nullptr : KnockEvent(name, true)};
    return existed ? MutexResult::AlreadyExists : MutexResult::Created;
}

void ReleaseNamedMutex(NamedMutex* handle) {
    if (handle && handle->owned) {
        StopListening(*handle);
        ReleaseMutex(handle->handle);
        handle->owned = false;
    }
}

void CloseNamedMutex(NamedMutex* handle) {
    if (!handle) return;
    StopListening(*handle);
    CloseHandle(handle->handle);
    delete handle;
}

bool KnockOnOwner(const char* name) {
    HANDLE event = KnockEvent(name, false);
    if (event == nullptr) return false;
    // The program that was started last may hand the foreground on: the
    // owner's window then comes to the front, not only flashes.
    AllowSetForegroundWindow(ASFW_ANY);
    const bool set = SetEvent(event) != 0;
    CloseHandle(event);
    return set;
}

bool TakeKnock(NamedMutex* handle) {
    return handle != nullptr && handle->knocks != nullptr && WaitForSingleObject(handle->knocks, 0) == WAIT_OBJECT_0;
}

struct FolderLock {
    HANDLE handle;
};

namespace {
FolderLockResult forcedFolderLock = FolderLockResult::Taken;
}  // namespace

void SetFolderLockResultForTesting(FolderLockResult result) { forcedFolderLock = result; }

// Listing a folder needs no right here that locking it does, so no lock file.
FolderLockResult LockFolder(const char* dir, const char* /*lockFileName*/, FolderLock** handle) {
    *handle = nullptr;
    if (forcedFolderLock != FolderLockResult::Taken) return forcedFolderLock;
    // The folder itself, opened for adding subfolders while sharing every
    // access but that one: a second holder asks for the same and is refused,
    // whichever login or path it comes by. Listing the folder, reading and
    // writing its files, and holding it as a current folder (as a program
    // started from it does) ask for no such access and stay open to all. The
    // system closes the handle when the process dies.
    HANDLE h =
        CreateFileA(dir != nullptr && *dir ? dir : ".", FILE_ADD_SUBDIRECTORY, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION ? FolderLockResult::HeldElsewhere
                                                         : FolderLockResult::Unavailable;
    *handle = new FolderLock{h};
    return FolderLockResult::Taken;
}

void UnlockFolder(FolderLock* handle) {
    if (handle == nullptr) return;
    CloseHandle(handle->handle);
    delete handle;
}

}  // namespace platform
