// The dated result files of a run: one per engine and day, beside the program.
#pragma once
#include <cstdint>
#include <string>

#include "platform/c_stream.h"
#include "search/engines.h"

// ProgramDir + YYYYMMDD (local date of runDate) + "_y.csv" / "_g.csv".
std::string ResultCsvPath(const char* programDir, std::int64_t runDate, Engine engine);
// Created, or emptied when it exists; text mode, so every line ends with CR LF.
platform::CStream* OpenResultCsv(const std::string& path);
