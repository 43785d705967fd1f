// Temporary files beside a file on Windows: created exclusively, moved over
// their target with MoveFileExA, and cleared away from the program's folder.
#include "platform/system/temporary_files.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <random>

#include "platform/system/path_text.h"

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
        // Binary, and not inherited by a child process.
        int fd =
            _open(candidate.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            if (tmpPath != nullptr) *tmpPath = candidate;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

bool MoveTemporaryOver(const std::string& tmpPath, const std::string& path, FolderSync) {
    // Replaces the target in one step, and returns only once the move is on
    // disk: the system has no folder of its own to sync later.
    return MoveFileExA(tmpPath.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void SyncFolderOf(const std::string&) {}

int RemoveTemporaryFiles(const std::string& dir) {
    std::string folder = dir.empty() ? std::string(".\\") : dir;
    if (!EndsWithSeparator(folder)) folder += '\\';
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int removed = 0;
    do {
        if (!IsTemporaryName(entry.cFileName)) continue;
        // Plain files only: never a folder, and never what a link or junction points to.
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        if (DeleteFileA((folder + entry.cFileName).c_str())) ++removed;
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return removed;
}

}  // namespace platform
