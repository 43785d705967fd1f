#include "platform/system/data_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

constexpr const char* kItemFileName = "KOVANTIS.bin";
constexpr const char* kFolderName = "Kovantis";

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

bool LiesUnderUsr(const std::string& dir) { return dir.compare(0, 5, "/usr/") == 0; }

bool HoldsItemFile(const std::string& dir) {
    struct stat st {};
    // Any entry of that name counts, even one that is not a readable file: the
    // program reports on it where it is rather than starting afresh elsewhere.
    return lstat((dir + kItemFileName).c_str(), &st) == 0;
}

// Whether a new file can be made in `dir`, as this process (root included).
bool CanTakeNewFile(const std::string& dir) {
    const std::string path = dir.empty() ? std::string(".") : dir;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// The folders of `dir` ("/a/b/c/") from the top down, each created with mode
// 0700 when missing; existing ones keep their modes.
void CreateFolders(const std::string& dir) {
    for (std::size_t slash = dir.find('/', 1); slash != std::string::npos; slash = dir.find('/', slash + 1)) {
        const std::string folder = dir.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

std::string WithSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir != "/") dir += '/';
    return dir;
}

}  // namespace

DataFolderEnvironment CurrentDataFolderEnvironment() {
    DataFolderEnvironment env;
    env.xdgDataHome = std::getenv("XDG_DATA_HOME");
    env.home = std::getenv("HOME");
    if (env.home == nullptr) {
        // Copied: the entry itself is overwritten by the next lookup.
        static std::string accountHome;
        const passwd* pw = getpwuid(geteuid());
        if (pw != nullptr && pw->pw_dir != nullptr) {
            accountHome = pw->pw_dir;
            env.home = accountHome.c_str();
        }
    }
    return env;
}

std::string PrepareDataFolder(const std::string& exeDir, const DataFolderEnvironment& env) {
    if (HoldsItemFile(exeDir)) return exeDir;
    if (!LiesUnderUsr(exeDir) && CanTakeNewFile(exeDir)) return exeDir;

    std::string base;
    if (IsAbsolute(env.xdgDataHome)) {
        base = WithSlash(env.xdgDataHome);
    } else if (IsAbsolute(env.home)) {
        base = WithSlash(env.home) + ".local/share/";
    } else {
        return exeDir;
    }
    const std::string dir = base + kFolderName + "/";
    CreateFolders(dir);
    return dir;
}

}  // namespace platform
