#include "search/query_builder.h"

#include <cstdint>
#include <cstdio>

#include "platform/base/codepage932.h"

namespace {

// What the system's code page 932 conversion gives where iconv's table has no
// entry: the undefined single bytes map to U+0080 and the private-use units
// U+F8F0..U+F8F3, and a lead byte whose pair is undefined (or that stands
// before the terminator) gives the code page's default character U+30FB.
constexpr char16_t kDefaultUnit = 0x30FB;

char16_t UndefinedSingleByte(unsigned char b) {
    switch (b) {
        case 0xA0:
            return 0xF8F0;
        case 0xFD:
            return 0xF8F1;
        case 0xFE:
            return 0xF8F2;
        case 0xFF:
            return 0xF8F3;
        default:
            return b;  // 0x80
    }
}

// Shift-JIS up to its terminator, as UTF-16 units.
std::u16string SjisToWide(const char* sjis) {
    const std::uint16_t* table = platform::cp932::SjisToWideTable();
    std::u16string wide;
    for (std::size_t i = 0; sjis[i] != 0;) {
        auto b = static_cast<unsigned char>(sjis[i]);
        if (b < 0x80) {
            wide.push_back(b);
            i += 1;
        } else if (platform::cp932::IsLeadByte(b)) {
            auto trail = static_cast<unsigned char>(sjis[i + 1]);
            if (trail == 0) {
                // A lead byte cut off by the terminator: the terminator stays.
                wide.push_back(kDefaultUnit);
                i += 1;
            } else {
                std::uint16_t u = table[(static_cast<unsigned>(b) << 8) | trail];
                wide.push_back(u != 0 ? u : kDefaultUnit);
                i += 2;
            }
        } else {
            std::uint16_t u = table[b];
            wide.push_back(u != 0 ? u : UndefinedSingleByte(b));
            i += 1;
        }
    }
    return wide;
}

}  // namespace

std::string EncodeKeyword(const char* sjisKeyword) {
    std::string encoded;
    if (sjisKeyword == nullptr) return encoded;
    std::string utf8;
    // Code page 932 holds no surrogates, so every unit is one, two or three bytes.
    for (char16_t u : SjisToWide(sjisKeyword)) platform::cp932::AppendUtf8(utf8, u);
    // A fixed digit table: the result must not depend on the process locale.
    static constexpr char kHex[] = "0123456789ABCDEF";
    encoded.reserve(utf8.size() * 3);
    for (char c : utf8) {
        auto b = static_cast<unsigned char>(c);
        encoded.push_back('%');
        encoded.push_back(kHex[b >> 4]);
        encoded.push_back(kHex[b & 0x0F]);
    }
    return encoded;
}

PreparedKeywords PrepareKeywords(const ItemRecord& item) {
    PreparedKeywords prepared{};
    const char(*fields[3])[kItemTextSize] = {&item.keyword1, &item.keyword2, &item.keyword3};
    for (int k = 0; k < 3; ++k) {
        PreparedKeyword& kw = prepared.keyword[k];
        CopyField(kw.copy, sizeof kw.copy, *fields[k]);
        kw.present = kw.copy[0] != 0;
        if (kw.present) kw.encoded = EncodeKeyword(kw.copy);
    }
    return prepared;
}

namespace {

bool GoesOut(const bool (&present)[3], int k) {
    if (k < 0 || k > 2 || !present[k]) return false;
    // Keyword 3 goes out only behind keyword 2.
    return k != 2 || present[1];
}

}  // namespace

bool KeywordGoesOut(const PreparedKeywords& keywords, int k) {
    const bool present[3] = {keywords.keyword[0].present, keywords.keyword[1].present, keywords.keyword[2].present};
    return GoesOut(present, k);
}

std::array<std::string, 3> SearchedKeywords(const ItemRecord& item) {
    const char(*fields[3])[kItemTextSize] = {&item.keyword1, &item.keyword2, &item.keyword3};
    bool present[3];
    for (int k = 0; k < 3; ++k) present[k] = FieldLength(*fields[k]) > 0;
    std::array<std::string, 3> searched;
    for (int k = 0; k < 3; ++k)
        if (GoesOut(present, k)) searched[k].assign(*fields[k], FieldLength(*fields[k]));
    return searched;
}

std::string BuildQueryUrl(Engine engine, int pageOffset, const PreparedKeywords& keywords) {
    const EngineRow& row = EngineRowOf(engine);
    const PreparedKeyword* kw = keywords.keyword;
    std::string url = "http://";
    url += row.searchHost;
    url += row.requestPrefix;
    if (KeywordGoesOut(keywords, 0)) url += kw[0].encoded;
    for (int k = 1; k < 3; ++k) {
        if (!KeywordGoesOut(keywords, k)) continue;
        url += '+';
        url += kw[k].encoded;
    }
    if (row.pagingOnFirstPage || pageOffset != 0) {
        char paging[64];
        int n = std::snprintf(paging, sizeof paging, row.pagingFormat, pageOffset + row.pagingAdd);
        if (n > 0) url.append(paging, static_cast<std::size_t>(n) < sizeof paging ? n : sizeof paging - 1);
    }
    return url;
}
