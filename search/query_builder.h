// Keywords percent-encoded once per run, and the request URL of each page.
#pragma once
#include <array>
#include <string>

#include "items/item_record.h"
#include "search/engines.h"

struct PreparedKeyword {
    char copy[kItemTextSize];  // the keyword as stored, Shift-JIS
    bool present;              // the copy is not empty
    // Percent-encoded UTF-8 form, kept whole however long it grows: it is
    // never cut to the size of the keyword field.
    std::string encoded;
};

struct PreparedKeywords {
    PreparedKeyword keyword[3];
};

// Copies and encodes keyword1..3 of `item` (the item a run works on).
PreparedKeywords PrepareKeywords(const ItemRecord& item);
// Whether keyword k (0 to 2) goes out in the requests: a present keyword,
// keyword 3 only behind keyword 2.
bool KeywordGoesOut(const PreparedKeywords& keywords, int k);
// The keywords a run of `item` searches, as stored (Shift-JIS): a keyword
// that does not go out is empty. What the history records of a run.
std::array<std::string, 3> SearchedKeywords(const ItemRecord& item);
// Every byte of the keyword's UTF-8 form as "%XX" with upper-case hex digits.
std::string EncodeKeyword(const char* sjisKeyword);
// "http://" + host + request + keywords joined by "+" + paging parameter.
std::string BuildQueryUrl(Engine engine, int pageOffset, const PreparedKeywords& keywords);
