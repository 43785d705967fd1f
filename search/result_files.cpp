#include "search/result_files.h"

#include <cstdio>

#include "platform/base/clock.h"
#include "platform/system/executable_path.h"
#include "platform/system/file_deletion.h"
#include "platform/system/instance_guard.h"
#include "platform/system/libraries.h"
#include "platform/system/temporary_files.h"

namespace {

std::string DatedPath(const char* programDir, std::int64_t runDate, const char* yahooFormat, const char* googleFormat,
                      Engine engine) {
    platform::LocalDate d = platform::LocalDateOf(runDate);
    char path[2048];
    const char* format = EngineRowOf(engine).resultFileLetter == 'g' ? googleFormat : yahooFormat;
    std::snprintf(path, sizeof path, format, programDir, d.year, d.month, d.day);
    return path;
}

std::string ItemDatedPath(const char* programDir, std::int64_t runDate, std::int32_t itemNumber, const char* suffix,
                          Engine engine) {
    platform::LocalDate d = platform::LocalDateOf(runDate);
    char path[2048];
    std::snprintf(path, sizeof path, "%s%04d%02d%02d_%07d_%c%s", programDir, d.year, d.month, d.day,
                  static_cast<int>(itemNumber), EngineRowOf(engine).resultFileLetter, suffix);
    return path;
}

}  // namespace

std::string ItemResultCsvPath(const char* programDir, std::int64_t runDate, std::int32_t itemNumber, Engine engine) {
    return ItemDatedPath(programDir, runDate, itemNumber, ".csv", engine);
}

std::string ItemPartialResultCsvPath(const char* programDir, std::int64_t runDate, std::int32_t itemNumber,
                                     Engine engine) {
    return ItemDatedPath(programDir, runDate, itemNumber, "_partial.csv", engine);
}

ResultFileNames DayResultFiles(const char* programDir, std::int64_t runDate) {
    ResultFileNames names;
    for (int e = 0; e < kEngineCount; ++e) {
        names.day[e] = ResultCsvPath(programDir, runDate, static_cast<Engine>(e));
        names.partial[e] = PartialResultCsvPath(programDir, runDate, static_cast<Engine>(e));
    }
    return names;
}

ResultFileNames ItemResultFiles(const char* programDir, std::int64_t runDate, std::int32_t itemNumber) {
    ResultFileNames names;
    for (int e = 0; e < kEngineCount; ++e) {
        names.day[e] = ItemResultCsvPath(programDir, runDate, itemNumber, static_cast<Engine>(e));
        names.partial[e] = ItemPartialResultCsvPath(programDir, runDate, itemNumber, static_cast<Engine>(e));
    }
    return names;
}

std::string ResultCsvPath(const char* programDir, std::int64_t runDate, Engine engine) {
    return DatedPath(programDir, runDate, "%s%04d%02d%02d_y.csv", "%s%04d%02d%02d_g.csv", engine);
}

std::string PartialResultCsvPath(const char* programDir, std::int64_t runDate, Engine engine) {
    return DatedPath(programDir, runDate, "%s%04d%02d%02d_y_partial.csv", "%s%04d%02d%02d_g_partial.csv", engine);
}

ResultCsv OpenResultCsv(const std::string& dayPath, const std::string& partialPath) {
    ResultCsv file;
    file.dayPath = dayPath;
    file.partialPath = partialPath;
    file.stream = platform::FOpenTemporaryBeside(dayPath.c_str(), "w", &file.tmpPath);
    if (file.stream == nullptr) {
        // The folder takes no new file: the lines wait in memory, and the
        // day's file is touched only once the engine's run is known complete.
        file.tmpPath.clear();
        file.stream = platform::OpenMemoryStream("w");
    }
    return file;
}

ResultCsv OpenResultCsv(const ResultFileNames& names, Engine engine) {
    ResultCsv file = OpenResultCsv(names.day[engine], names.partial[engine]);
    file.folderSyncedByCaller = names.folderSyncedByCaller;
    return file;
}

namespace {

// The lines kept in memory take their name in place (no temporary file can be
// made beside it): the day's file for a complete run, or one that holds
// nothing yet; otherwise the partial file, the day's file kept as it is.
ResultCsvEnd CloseInMemory(ResultCsv& file, bool incomplete) {
    ResultCsvEnd end;
    end.path = file.dayPath;
    const std::string lines = platform::MemoryStreamBytes(file.stream);
    platform::FClose(file.stream);
    file.stream = nullptr;
    if (incomplete && platform::FileSize(file.dayPath.c_str()) > 0) {
        end.keptPrevious = true;
        end.path = file.partialPath;
    }
    end.written = platform::OverwriteInPlace(end.path.c_str(), lines.data(), lines.size());
    if (end.keptPrevious && !end.written) end.lost = true;
    if (end.written && !incomplete) platform::DeleteFileByPath(file.partialPath.c_str());
    return end;
}

}  // namespace

ResultCsvEnd CloseResultCsv(ResultCsv& file, bool incomplete) {
    ResultCsvEnd end;
    end.path = file.dayPath;
    if (file.stream == nullptr) return end;
    if (file.tmpPath.empty()) return CloseInMemory(file, incomplete);
    // Forced to the disk before the rename, so that no crash can leave the name on a file without its lines.
    bool ok = platform::FSync(file.stream);
    if (platform::FClose(file.stream) != 0) ok = false;
    file.stream = nullptr;
    if (incomplete && platform::FileSize(file.dayPath.c_str()) > 0) {
        end.keptPrevious = true;
        end.path = file.partialPath;
    }
    if (ok)
        ok = platform::MoveTemporaryOver(
            file.tmpPath, end.path,
            file.folderSyncedByCaller ? platform::FolderSync::Later : platform::FolderSync::Now);
    if (!ok) platform::DeleteFileByPath(file.tmpPath.c_str());
    // The day's file now holds a complete run: an earlier run's partial lines are stale.
    if (ok && !incomplete) platform::DeleteFileByPath(file.partialPath.c_str());
    end.written = ok;
    file.tmpPath.clear();
    return end;
}

void AbandonResultCsv(ResultCsv& file) {
    if (file.stream == nullptr) return;
    platform::FClose(file.stream);
    file.stream = nullptr;
    // Lines kept in memory go with the stream; the day's file was never touched.
    if (!file.tmpPath.empty()) platform::DeleteFileByPath(file.tmpPath.c_str());
    file.tmpPath.clear();
}
