/*
 * Checks how keywords stored as Shift-JIS bytes become search URLs. EncodeKeyword converts a
 * keyword to UTF-8 and writes each byte as a percent sign and two hex digits, letters and digits
 * included. PrepareKeywords applies it to the three keyword fields of an item and keeps a copy and
 * a present mark for each; BuildQueryUrl joins the result and adds the engine's paging. The tests
 * follow that order, with tables for the encoding and the URLs.
 */
#include "search/query_builder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "platform/base/codepage932.h"

namespace {

struct EncodeCase {
    const char* name;
    std::string sjis;
    std::string encoded;
};

// A lead byte takes the next byte as its partner even when that is no valid trail byte: 0x81 0x20
// becomes one default character, %E3%83%BB, and only the z after it stands alone. The terminator
// is not taken that way, so a lead byte at the end gives the default character and the text stops.
const EncodeCase kEncodeCases[] = {
    {"ascii letters", "abc", "%61%62%63"},
    {"kanji", "\x8C\x9F\x8D\xF5", "%E6%A4%9C%E7%B4%A2"},
    {"half-width katakana", "\xB1", "%EF%BD%B1"},
    {"space", "a b", "%61%20%62"},
    {"tab below 0x10", "\t", "%09"},
    {"plus and percent", "+%", "%2B%25"},
    {"backslash byte", "\x5C", "%5C"},
    {"tilde byte", "~", "%7E"},
    {"empty", "", ""},
    {"wave dash code", "\x81\x60", "%EF%BD%9E"},
    {"NEC/IBM row", "\xFA\x40", "%E2%85%B0"},
    {"user-defined area", "\xF0\x40", "%EE%80%80"},
    {"undefined pair gives the default character", "\x85\x40", "%E3%83%BB"},
    {"invalid trail byte is taken into the pair", "\x81\x20z", "%E3%83%BB%7A"},
    {"lead byte before the terminator", "a\x81", "%61%E3%83%BB"},
    {"undefined byte 0x80", "\x80", "%C2%80"},
    {"undefined byte 0xA0", "\xA0", "%EF%A3%B0"},
    {"undefined bytes 0xFD to 0xFF", "\xFD\xFE\xFF", "%EF%A3%B1%EF%A3%B2%EF%A3%B3"},
};

TEST(QueryBuilderTest, EncodeKeywordWritesEveryUtf8Byte) {
    for (const EncodeCase& c : kEncodeCases) {
        EXPECT_EQ(EncodeKeyword(c.sjis.c_str()), c.encoded) << c.name;
    }
}

TEST(QueryBuilderTest, HexDigitsAreUpperCaseUnderAnyLocale) {
    // Every single byte and a sample of pairs, before and after the locale changes.
    std::string all;
    // Starts at 1 because a zero byte would end the C string. Lead bytes meet their successor
    // here, 0x81 with 0x82, which gives the pairs.
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    std::string before = EncodeKeyword(all.c_str());
    // Copied into a string because the next setlocale call may overwrite the buffer the pointer
    // refers to.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C.UTF-8");
    std::string after = EncodeKeyword(all.c_str());
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(before, after);
    // The loop below reads two characters past each k, so the length has to be a multiple of
    // three.
    ASSERT_EQ(before.size() % 3, 0u);
    for (std::size_t k = 0; k < before.size(); k += 3) {
        ASSERT_EQ(before[k], '%') << k;
        for (int d = 1; d <= 2; ++d) {
            char c = before[k + d];
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << k;
        }
    }
}

TEST(QueryBuilderTest, LongKeywordIsEncodedWhole) {
    // 85 kanji of three UTF-8 bytes each: 765 characters, past the 511 a field once held.
    std::string kw;
    for (int k = 0; k < 85; ++k) kw += "\x8C\x9F";
    std::string encoded = EncodeKeyword(kw.c_str());
    ASSERT_EQ(encoded.size(), 85u * 9);
    for (int k = 0; k < 85; ++k) EXPECT_EQ(encoded.substr(k * 9, 9), "%E6%A4%9C");

    ItemRecord item{};
    // Copies 170 bytes without a terminator; the zeroed record supplies it.
    std::memcpy(item.keyword1, kw.data(), kw.size());
    std::strcpy(item.keyword2, "x");
    // Yahoo counts from one, so offset 90 becomes b=91.
    std::string url = BuildQueryUrl(EngineYahoo, 90, PrepareKeywords(item));
    EXPECT_EQ(url, "http://search.yahoo.co.jp/search?p=" + encoded + "+%78&b=91&n=100");
}

TEST(QueryBuilderTest, PrepareKeywordsCopiesMarksAndEncodes) {
    ItemRecord item{};
    std::strcpy(item.keyword1, "abc");
    std::strcpy(item.keyword3, "\x8C\x9F\x8D\xF5");
    std::memset(item.keyword2, 0, sizeof item.keyword2);
    PreparedKeywords p = PrepareKeywords(item);
    EXPECT_STREQ(p.keyword[0].copy, "abc");
    EXPECT_TRUE(p.keyword[0].present);
    EXPECT_EQ(p.keyword[0].encoded, "%61%62%63");
    EXPECT_FALSE(p.keyword[1].present);
    EXPECT_EQ(p.keyword[1].encoded, "");
    // Keyword 3 is prepared although keyword 2 is empty; leaving it out is decided when the URL is
    // built.
    EXPECT_TRUE(p.keyword[2].present);
    EXPECT_EQ(p.keyword[2].encoded, "%E6%A4%9C%E7%B4%A2");

    // A field from a damaged file without a terminator: 255 bytes are taken.
    std::memset(item.keyword1, 'k', sizeof item.keyword1);
    p = PrepareKeywords(item);
    // strlen finds an end here only because the copy gets a terminator of its own.
    EXPECT_EQ(std::strlen(p.keyword[0].copy), 255u);
    EXPECT_EQ(p.keyword[0].encoded.size(), 255u * 3);
}

struct UrlCase {
    const char* k1;
    const char* k2;
    const char* k3;
    Engine engine;
    int offset;
    const char* url;
};

// Google's start and sa appear only from the second page on; the Yahoo rows carry b and n at
// offset 0 too.
const UrlCase kUrlCases[] = {
    {"abc", "\x8C\x9F\x8D\xF5", "", EngineYahoo, 0,
     "http://search.yahoo.co.jp/search?p=%61%62%63+%E6%A4%9C%E7%B4%A2&b=1&n=100"},
    {"abc", "\x8C\x9F\x8D\xF5", "", EngineYahoo, 10,
     "http://search.yahoo.co.jp/search?p=%61%62%63+%E6%A4%9C%E7%B4%A2&b=11&n=100"},
    {"abc", "\x8C\x9F\x8D\xF5", "", EngineYahoo, 20,
     "http://search.yahoo.co.jp/search?p=%61%62%63+%E6%A4%9C%E7%B4%A2&b=21&n=100"},
    {"abc", "\x8C\x9F\x8D\xF5", "", EngineGoogle, 0,
     "http://www.google.co.jp/search?hl=ja&q=%61%62%63+%E6%A4%9C%E7%B4%A2"},
    {"abc", "\x8C\x9F\x8D\xF5", "", EngineGoogle, 10,
     "http://www.google.co.jp/search?hl=ja&q=%61%62%63+%E6%A4%9C%E7%B4%A2&start=10&sa=N"},
    {"abc", "\x8C\x9F\x8D\xF5", "", EngineGoogle, 20,
     "http://www.google.co.jp/search?hl=ja&q=%61%62%63+%E6%A4%9C%E7%B4%A2&start=20&sa=N"},
    // Keyword 3 goes out only behind keyword 2.
    {"a", "", "c", EngineGoogle, 0, "http://www.google.co.jp/search?hl=ja&q=%61"},
    {"a", "b", "c", EngineGoogle, 90, "http://www.google.co.jp/search?hl=ja&q=%61+%62+%63&start=90&sa=N"},
    {"a", "b", "c", EngineYahoo, 90, "http://search.yahoo.co.jp/search?p=%61+%62+%63&b=91&n=100"},
    {"a b", "", "", EngineYahoo, 0, "http://search.yahoo.co.jp/search?p=%61%20%62&b=1&n=100"},
};

TEST(QueryBuilderTest, BuildQueryUrlJoinsKeywordsAndPaging) {
    for (const UrlCase& c : kUrlCases) {
        // A new zeroed record for each row, so nothing is left from the row before.
        ItemRecord item{};
        std::strcpy(item.keyword1, c.k1);
        std::strcpy(item.keyword2, c.k2);
        std::strcpy(item.keyword3, c.k3);
        EXPECT_EQ(BuildQueryUrl(c.engine, c.offset, PrepareKeywords(item)), c.url);
    }
}

}  // namespace
