#include "search/rank_match.h"

#include <cstring>
#include <initializer_list>

namespace {

// Whether `text` begins with `prefix` (lower-case ASCII), in any case.
bool StartsWithFolded(const char* text, const char* prefix) {
    for (; *prefix != '\0'; ++text, ++prefix) {
        char c = *text;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *prefix) return false;
    }
    return true;
}

// The part of the item's URL that an entry must hold.
const char* ComparedUrl(const char* itemUrl) {
    if (itemUrl == nullptr) return nullptr;
    for (const char* scheme : {"http://", "https://"}) {
        // A scheme with nothing behind it would match every entry.
        if (StartsWithFolded(itemUrl, scheme) && itemUrl[std::strlen(scheme)] != '\0')
            return itemUrl + std::strlen(scheme);
    }
    return itemUrl;
}

}  // namespace

bool EntryNamesItem(const char* entryText, std::size_t entryLength, const char* itemUrl) {
    const char* url = ComparedUrl(itemUrl);
    return entryLength > 0 && url != nullptr && std::strstr(entryText, url) != nullptr;
}
