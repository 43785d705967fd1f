// Whether a result entry is the item's own page.
#pragma once
#include <cstddef>

// True when the entry (its text, `entryLength` bytes) is not empty and holds
// the item's URL anywhere in it; never for an item without a URL. A URL typed
// with "http://" or "https://" is compared without it: the engines show the
// address without its scheme.
bool EntryNamesItem(const char* entryText, std::size_t entryLength, const char* itemUrl);
