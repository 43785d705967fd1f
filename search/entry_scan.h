// The result entries of one page: cut out, stripped of tags, counted with the
// repeat rule, written as CSV lines, and compared with the item's URL.
#pragma once
#include <cstdint>

#include "platform/system/file_streams.h"
#include "search/engines.h"
#include "search/rival_places.h"

// Scans one page. `resultCsv` may be null (the file could not be created):
// entries are then counted but not written.
// `rivals`, when given, has each counted entry's host noted at its place.
void ScanResultHosts(Engine engine, const char* pageText, int length, platform::CStream* resultCsv, const char* itemUrl,
                     std::int32_t& resultCounter, std::int32_t& foundRank, search::RivalTally* rivals = nullptr);

// In place on a zero-terminated text shorter than 512 bytes; return the new length.
int StripTags(char* text);
int HostOfUrl(char* text);
