#include "platform/system/executable_path.h"

#include <unistd.h>

#include <climits>
#include <string>

namespace platform {

namespace {
std::string gExecutableOverride;
}
void SetExecutablePathForTesting(const std::string& path) { gExecutableOverride = path; }

std::string ExecutablePath() {
    if (!gExecutableOverride.empty()) return gExecutableOverride;
    char buf[PATH_MAX + 1];
    ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0) return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace platform
