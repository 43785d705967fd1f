// One line of an engine's result file: the entry's number and its text.
#pragma once
#include <cstdint>

#include "platform/system/file_streams.h"

// Writes "<number>,<entry text>" and a line end to `resultCsv`; the entry text
// is shorter than 512 bytes, as the scan cuts it.
void WriteResultLine(platform::CStream* resultCsv, std::int32_t number, const char* entryText);
