#include "search/result_files.h"

#include <cstdio>

#include "platform/system_services.h"

std::string ResultCsvPath(const char* programDir, std::int64_t runDate, Engine engine) {
    platform::LocalDate d = platform::LocalDateOf(runDate);
    char path[2048];
    const char* format = EngineRowOf(engine).resultFileLetter == 'g' ? "%s%04d%02d%02d_g.csv" : "%s%04d%02d%02d_y.csv";
    std::snprintf(path, sizeof path, format, programDir, d.year, d.month, d.day);
    return path;
}

platform::CStream* OpenResultCsv(const std::string& path) { return platform::FOpen(path.c_str(), "w"); }
