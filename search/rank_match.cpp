#include "search/rank_match.h"

#include <cstring>

bool EntryNamesItem(const char* entryText, std::size_t entryLength, const char* itemUrl) {
    return entryLength > 0 && itemUrl != nullptr && std::strstr(entryText, itemUrl) != nullptr;
}
