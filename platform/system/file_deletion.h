// Deleting a file by its path.
#pragma once

namespace platform {

// Deletes a file by path; false when it did not exist or could not be deleted.
bool DeleteFileByPath(const char* path);

}  // namespace platform
