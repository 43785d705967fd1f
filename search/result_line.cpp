/*
 * Formats a numbered entry as one comma-separated line in a stack buffer, then hands it to the
 * stream in one write.
 */
#include "search/result_line.h"

#include <cstdio>

namespace {
constexpr std::size_t kLineSize = 2048;
}  // namespace

void WriteResultLine(platform::CStream* resultCsv, std::int32_t number, const char* entryText) {
    char line[kLineSize];
    int written = std::snprintf(line, sizeof line, "%d,%s\n", number, entryText);
    if (written > 0) platform::FWrite(line, 1, static_cast<std::size_t>(written), resultCsv);
}
