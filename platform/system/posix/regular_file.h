// Opening only regular files, for the POSIX bodies of the file calls.
#pragma once
#include <sys/types.h>

namespace platform {

// open(2) with `flags` that succeeds only on a regular file, never blocking on
// the way; the descriptor is close-on-exec and blocks as usual once open.
// Returns -1 with errno set (EINVAL for a file that is not regular).
int OpenRegularFile(const char* path, int flags, mode_t mode);

}  // namespace platform
