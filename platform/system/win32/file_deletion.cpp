/*
 * Deletes one file by its path and reports whether it went.
 */
#include "platform/system/file_deletion.h"

#include <windows.h>

namespace platform {

bool DeleteFileByPath(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    // A path already gone counts as failure, like a folder.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    return DeleteFileA(path) != 0;
}

}  // namespace platform
