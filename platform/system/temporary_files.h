// Temporary files written beside a file and then moved over it. Every one has
// the shape "<name>.kovantis-tmp-XXXXXX", which no file of the user has, so
// what a killed write left behind can be told apart and removed.
#pragma once
#include <string>

namespace platform {

constexpr char kTemporaryMark[] = ".kovantis-tmp-";
constexpr int kTemporarySuffixLength = 6;

// Creates "<path>.kovantis-tmp-XXXXXX" exclusively, for writing, with the
// mode a new file gets (0666 less the umask). Returns the descriptor and sets
// *tmpPath, or returns -1 with errno set.
int CreateTemporaryBeside(const std::string& path, std::string* tmpPath);

// True when `name` (a bare file name) is "<something>.kovantis-tmp-XXXXXX"
// with six letters or digits after the mark.
bool IsTemporaryName(const std::string& name);

// Whether a move is made durable at once, or by a later SyncFolderOf that
// covers several moves into one folder.
enum class FolderSync { Now, Later };

// Renames `tmpPath` over `path` and, with FolderSync::Now, makes the rename
// durable (the folder is synced). False, with the temporary file left in
// place, when the rename fails.
bool MoveTemporaryOver(const std::string& tmpPath, const std::string& path, FolderSync sync = FolderSync::Now);

// Makes the renames into the folder of `path` durable: the folder is synced.
// Where a move is durable on its own, nothing is done.
void SyncFolderOf(const std::string& path);

// Removes what killed writes left in the folder `dir` (empty: the current
// folder): each regular file whose name has the temporary shape. Links,
// directories and every other name are left alone; subfolders are not
// entered. Only for a folder no other copy of the program is writing in.
// Returns the number of files removed.
int RemoveTemporaryFiles(const std::string& dir);

}  // namespace platform
