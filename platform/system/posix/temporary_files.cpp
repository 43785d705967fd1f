// Temporary files beside a file on POSIX systems.
#include "platform/system/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace platform {
namespace {

constexpr char kSuffixLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kSuffixLetterCount = sizeof kSuffixLetters - 1;

}  // namespace

int CreateTemporaryBeside(const std::string& path, std::string* tmpPath) {
    static std::minstd_rand generator{std::random_device{}()};
    std::uniform_int_distribution<int> letter(0, kSuffixLetterCount - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = path + kTemporaryMark;
        for (int i = 0; i < kTemporarySuffixLength; ++i) candidate += kSuffixLetters[letter(generator)];
        int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (tmpPath != nullptr) *tmpPath = candidate;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

bool MoveTemporaryOver(const std::string& tmpPath, const std::string& path, FolderSync sync) {
    if (std::rename(tmpPath.c_str(), path.c_str()) != 0) return false;
    if (sync == FolderSync::Now) SyncFolderOf(path);
    return true;
}

void SyncFolderOf(const std::string& path) {
    std::string dir(path);
    const std::size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "." : dir.substr(0, slash + 1);
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
}

int RemoveTemporaryFiles(const std::string& dir) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return 0;
    const int dfd = dirfd(d);
    int removed = 0;
    while (dirent* entry = readdir(d)) {
        if (!IsTemporaryName(entry->d_name)) continue;
        struct stat st {};
        // The entry itself, never what a link points to.
        if (fstatat(dfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        // unlinkat without AT_REMOVEDIR never removes a directory, and removes
        // a link itself rather than its target, should the entry change meanwhile.
        if (unlinkat(dfd, entry->d_name, 0) == 0) ++removed;
    }
    closedir(d);
    return removed;
}

}  // namespace platform
