// Where the running executable lies, from the system's module file name.
#include "platform/system/executable_path.h"

#include <windows.h>

#include <string>

namespace platform {

namespace {
std::string gExecutableOverride;
}
void SetExecutablePathForTesting(const std::string& path) { gExecutableOverride = path; }

std::string ExecutablePath() {
    if (!gExecutableOverride.empty()) return gExecutableOverride;
    // Long paths exceed MAX_PATH: the buffer grows until the name fits.
    std::string buf(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        if (n < buf.size()) {
            buf.resize(n);
            return buf;
        }
        if (buf.size() >= 32768) return {};
        buf.resize(buf.size() * 2);
    }
}

}  // namespace platform
