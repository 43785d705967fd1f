/*
 * Checks how the number of hits is taken from a result page in code page 932. ExtractTotalHits
 * finds the engine's marker, then 約 within 128 positions of the marker's start, then 件 within 128
 * of the start of 約, and returns the digits between as text and as a number. When 約 is out of
 * reach, the figure runs from the marker to the first 件 instead. KeepDigits is tested by itself on
 * a text buffer.
 */
#include "search/total_hits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/base/codepage932.h"

namespace {

std::string S(const char* utf8) { return platform::cp932::FromUtf8(utf8); }
std::string Pad(std::size_t n) { return std::string(n, 'x'); }

const std::string kYahoo = S("で検索した結果");  // 14 bytes
const std::string kGoogle = S("の検索結果");     // 10 bytes
const std::string kAbout = S("約");
const std::string kItems = S("件");

// A null digits means that the text must come back unchanged; kept is the expected return value.
struct DigitsCase {
    std::string text;
    const char* digits;
    int kept;
};

TEST(TotalHitsTest, KeepDigitsKeepsOnlyAsciiDigits) {
    const DigitsCase cases[] = {
        {S("約1,234,000"), "1234000", 7},
        {"", "", 0},
        {S("約 <b>12</b> "), "12", 2},
        {"<span id=\"n5\">1,000</span>", "51000", 5},
        {S("約１２３"), "", 0},  // full-width digits are two-byte characters
        {std::string(511, '7'), nullptr, 511},
    };
    for (const DigitsCase& c : cases) {
        // KeepDigits works in place. The zeroed buffer ends each text with a NUL, and the longest
        // case fills it with 511 digits and that NUL.
        char text[512] = {};
        std::memcpy(text, c.text.data(), c.text.size());
        EXPECT_EQ(KeepDigits(text), c.kept) << c.text;
        EXPECT_EQ(std::string(text), c.digits ? std::string(c.digits) : c.text) << c.text;
    }
}

// digits keeps leading zeros and figures of any length shown here, while number stops at
// 2147483647: 12345678901 stays whole as text only. A figure without digits is found with an empty
// text and 0, so found alone tells it from a page without a figure.
struct TotalCase {
    const char* name;
    Engine engine;
    std::string page;
    bool found;
    const char* digits;
    std::int32_t number;
};

TEST(TotalHitsTest, ExtractTotalHitsReadsTheFigure) {
    // The marker's own bytes count: 14 for Yahoo and Pad(113) put 約 at offset 127, the last one
    // searched. One more byte makes it 128, and the search gives up on it.
    const TotalCase cases[] = {
        {"yahoo with separators", EngineYahoo, S("<p>「abc」で検索した結果　1～10件目/約1,234,000件 - 0.12秒</p>"),
         true, "1234000", 1234000},
        {"google", EngineGoogle, S("<div>abc の検索結果 約 12,300 件 (0.25 秒)</div>"), true, "12300", 12300},
        {"figure inside markup", EngineYahoo, kYahoo + kAbout + " <b>5,678</b> " + kItems, true, "5678", 5678},
        {"digits of a tag count", EngineYahoo, kYahoo + kAbout + "<span id=\"n5\">1,000</span>" + kItems, true, "51000",
         51000},
        {"largest number", EngineYahoo, kYahoo + kAbout + "2,147,483,647" + kItems, true, "2147483647", 2147483647},
        {"above the largest number", EngineYahoo, kYahoo + kAbout + "12,345,678,901" + kItems, true, "12345678901",
         2147483647},
        {"figure without digits", EngineYahoo, kYahoo + kAbout + kItems, true, "", 0},
        {"leading zeros", EngineGoogle, kGoogle + kAbout + "007" + kItems, true, "007", 7},
        {"no marker", EngineYahoo, kGoogle + kAbout + "12" + kItems, false, "", 0},
        {"the other engine's marker", EngineGoogle, kYahoo + kAbout + "12" + kItems, false, "", 0},
        {"no closing mark", EngineYahoo, kYahoo + kAbout + "12", false, "", 0},
        // "約" at the last of its 128 positions; "件" at the last of its own.
        {"about at offset 127", EngineYahoo, kYahoo + Pad(113) + kAbout + "3" + Pad(124) + kItems, true, "3", 3},
        // "約" one position too far: the figure runs from the marker to the first "件".
        {"about at offset 128", EngineYahoo, kYahoo + "1" + Pad(113) + kAbout + "3" + kItems, false, "", 0},
        {"about too far, items near", EngineYahoo, kYahoo + S("1～10件目") + Pad(120) + kAbout + "99" + kItems, true,
         "110", 110},
        {"items at offset 128", EngineYahoo, kYahoo + kAbout + "3" + Pad(125) + kItems, false, "", 0},
        {"first marker decides", EngineYahoo, kYahoo + Pad(200) + kYahoo + kAbout + "5" + kItems, false, "", 0},
        {"text ends with the closing mark", EngineGoogle, kGoogle + kAbout + "42" + kItems, true, "42", 42},
        {"text ends inside the closing mark", EngineGoogle, kGoogle + kAbout + "42" + kItems.substr(0, 1), false, "",
         0},
        {"text ends inside the marker", EngineGoogle, kGoogle.substr(0, 9), false, "", 0},
    };
    for (const TotalCase& c : cases) {
        TotalHitsResult r = ExtractTotalHits(c.engine, c.page.data(), static_cast<int>(c.page.size()));
        EXPECT_EQ(r.found, c.found) << c.name;
        EXPECT_STREQ(r.digits, c.digits) << c.name;
        EXPECT_EQ(r.number, c.number) << c.name;
    }
}

// The length bounds the search: bytes behind it take no part even when they
// would complete a mark.
TEST(TotalHitsTest, NothingPastTheLengthIsRead) {
    // The length is one byte short, which leaves only the first half of 件 inside it.
    std::string page = kYahoo + kAbout + "12" + kItems;
    TotalHitsResult r = ExtractTotalHits(EngineYahoo, page.data(), static_cast<int>(page.size()) - 1);
    EXPECT_FALSE(r.found);
    r = ExtractTotalHits(EngineYahoo, page.data(), 0);
    EXPECT_FALSE(r.found);
}

}  // namespace
