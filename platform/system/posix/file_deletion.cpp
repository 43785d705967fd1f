#include "platform/system/file_deletion.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool DeleteFileByPath(const char* path) {
    struct stat st {};
    if (lstat(path, &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return unlink(path) == 0;
}

}  // namespace platform
