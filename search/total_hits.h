// The total hit count on an engine's first result page.
#pragma once
#include <cstdint>

#include "search/engines.h"

struct TotalHitsResult {
    bool found = false;
    char digits[512] = {};    // the figure's ASCII digits, possibly empty
    std::int32_t number = 0;  // their value, at most 2,147,483,647
};

TotalHitsResult ExtractTotalHits(Engine engine, const char* pageText, int length);
// Keeps only the ASCII digits of a zero-terminated text shorter than 512 bytes,
// in place; returns how many.
int KeepDigits(char* text);
