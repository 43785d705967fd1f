// Where the running executable lies: the program keeps its files beside it.
#pragma once
#include <string>

namespace platform {

// Full path of the running executable in file-system bytes; empty when unknown.
std::string ExecutablePath();
// Tests run the program as if its executable lay at `path` (empty: the real one).
void SetExecutablePathForTesting(const std::string& path);
// The path separator at which ProgramDir is cut.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

}  // namespace platform
