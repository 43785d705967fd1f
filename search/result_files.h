// The dated result files of a run: one per engine and day, beside the program.
// The lines are written under a temporary name beside the day's file and moved
// over it when the engine's run ends, so a run that fails or is killed midway
// never costs the day's earlier results.
#pragma once
#include <cstdint>
#include <string>

#include "platform/system/file_streams.h"
#include "search/engines.h"

// ProgramDir + YYYYMMDD (local date of runDate) + "_y.csv" / "_g.csv".
std::string ResultCsvPath(const char* programDir, std::int64_t runDate, Engine engine);
// The same day and engine + "_partial.csv": where an incomplete run's lines go
// when the day's file already holds results.
std::string PartialResultCsvPath(const char* programDir, std::int64_t runDate, Engine engine);

// The files of the item numbered `itemNumber` in a run of several items:
// ProgramDir + YYYYMMDD_NNNNNNN + "_y.csv" / "_g.csv", and its partial file.
std::string ItemResultCsvPath(const char* programDir, std::int64_t runDate, std::int32_t itemNumber, Engine engine);
std::string ItemPartialResultCsvPath(const char* programDir, std::int64_t runDate, std::int32_t itemNumber,
                                     Engine engine);

// Where one search writes each engine's lines: the day's files, or an item's own.
struct ResultFileNames {
    std::string day[kEngineCount];
    std::string partial[kEngineCount];
    // The caller syncs the folder once all of the search's files are in
    // place (platform::SyncFolderOf); each file's own bytes are still forced
    // to the disk before it takes its name.
    bool folderSyncedByCaller = false;
};
ResultFileNames DayResultFiles(const char* programDir, std::int64_t runDate);
ResultFileNames ItemResultFiles(const char* programDir, std::int64_t runDate, std::int32_t itemNumber);

// One engine's result file while the run writes it.
struct ResultCsv {
    platform::CStream* stream = nullptr;  // text mode: every line ends with CR LF; null: not created
    std::string dayPath;
    std::string partialPath;
    std::string tmpPath;  // empty when the lines wait in memory
    bool folderSyncedByCaller = false;
};

// Opens the file's lines for writing: a new temporary file beside the day's
// file, or, when the folder refuses one, a stream in memory (the day's file is
// never emptied before the run's lines are known).
ResultCsv OpenResultCsv(const std::string& dayPath, const std::string& partialPath);
// The same for `engine`'s file of `names`.
ResultCsv OpenResultCsv(const ResultFileNames& names, Engine engine);

struct ResultCsvEnd {
    bool written = false;       // the lines are complete under `path`
    bool keptPrevious = false;  // the day's file was left as it was; the lines are in the partial file
    bool lost = false;          // the day's file was left as it was, and the lines could go nowhere
    std::string path;           // where the lines went, or were meant to go
};

// Closes the file and gives the lines their name. `incomplete`: the engine
// could not fetch every page it asked for; then a day's file that already holds
// results is kept and the lines take the partial name (replacing an earlier
// partial file). Otherwise they take the day's name, and a partial file an
// earlier run of the day left is removed. On failure the temporary file is
// removed and the day's file keeps its bytes. Lines kept in memory are
// written in place under the same rules; a failed write puts the earlier
// bytes back.
ResultCsvEnd CloseResultCsv(ResultCsv& file, bool incomplete);

// Closes the file of a search that was stopped: its lines are dropped, the
// temporary file removed, and neither the day's file nor the partial file is
// touched.
void AbandonResultCsv(ResultCsv& file);
