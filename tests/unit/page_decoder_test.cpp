#include "search/page_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/codepage932.h"

namespace {

// The page as PageBuffer holds it: the bytes, the terminator, and left-overs
// of an older page behind it that must never reach the result.
std::vector<char> PageBufferOf(const std::string& bytes) {
    std::vector<char> buffer(bytes.begin(), bytes.end());
    buffer.push_back(0);
    buffer.insert(buffer.end(), {'\xBF', '\xBF', '\xBF'});
    return buffer;
}

std::u16string ReferenceDecode(const std::string& s);

std::u16string Decode(const std::string& bytes, int* count) {
    std::vector<char> buffer = PageBufferOf(bytes);
    char16_t* units = DecodeUtf8(buffer.data(), count);
    EXPECT_NE(units, nullptr);
    // The count comes from the counting pass; it must match what was written.
    EXPECT_EQ(*count, static_cast<int>(ReferenceDecode(bytes).size())) << "count";
    std::u16string out(units, static_cast<std::size_t>(*count));
    EXPECT_EQ(units[*count], 0);
    ReleaseText(units);
    return out;
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u16string units;
};

const DecodeCase kDecodeCases[] = {
    {"empty page", "", u""},
    {"ascii", "A", u"\u0041"},
    {"two bytes", "\xC3\xA9", u"\u00E9"},
    {"hiragana", "\xE3\x81\x82", u"\u3042"},
    {"byte order mark", "\xEF\xBB\xBF", u"\uFEFF"},
    {"continuation not tested", "\xC3\x41", u"\u00C1"},
    {"four-byte sequence splits", "\xF0\x9F\x98\x80\x3C\x70\x3E", u"\u07D8\u0F30\u003E"},
    {"stray continuation starts a group", "\x80\x41\x42", u"\u0042"},
    {"0xFF starts a group", "\xFF\x80\x80", u"\uF000"},
    {"C0 80 gives a zero unit", "\xC0\x80z", std::u16string(u"\0z", 2)},
    {"two-byte group cut by the end", "a\xC3", u"a\u00C0"},
    {"three-byte group cut after one byte", "a\xE3", u"a\u3000"},
    {"three-byte group cut after two bytes", "a\xE3\x81", u"a\u3040"},
    {"sixteen ascii then a kanji", "0123456789abcdef\xE6\xA4\x9C", u"0123456789abcdef\u691C"},
    {"group cut after a long ascii run", "0123456789abcdefg\xE3\x81", u"0123456789abcdefg\u3040"},
};

TEST(PageDecoderTest, DecodeUtf8FollowsItsOwnRules) {
    for (const DecodeCase& c : kDecodeCases) {
        int count = -1;
        EXPECT_EQ(Decode(c.bytes, &count), c.units) << c.name;
        EXPECT_EQ(count, static_cast<int>(c.units.size())) << c.name;
    }
}

// The decoder written as plainly as its rules read, to check the fast paths.
std::u16string ReferenceDecode(const std::string& s) {
    std::u16string out;
    auto at = [&](std::size_t k) -> unsigned { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    for (std::size_t i = 0; i < s.size();) {
        unsigned b = at(i);
        if (b < 0x80) {
            out.push_back(static_cast<char16_t>(b));
            i += 1;
        } else if ((b & 0xE0) == 0xC0) {
            out.push_back(static_cast<char16_t>(((b & 0x1F) << 6) | (at(i + 1) & 0x3F)));
            i += 2;
        } else {
            out.push_back(static_cast<char16_t>(((b & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F)));
            i += 3;
        }
    }
    return out;
}

std::string ReferenceToSjis(const std::u16string& units) {
    const std::uint16_t* table = platform::cp932::WideToSjisTable();
    std::string out;
    std::size_t k = 0;
    if (!units.empty() && (units[0] == 0xFEFF || units[0] == 0xFFFE)) k = 1;
    for (; k < units.size() && units[k] != 0; ++k) {
        std::uint16_t v = table[units[k]];
        if (v == 0) {
            out.push_back(' ');
        } else if (v < 0x100) {
            out.push_back(static_cast<char>(v));
        } else {
            out.push_back(static_cast<char>(v >> 8));
            out.push_back(static_cast<char>(v & 0xFF));
        }
    }
    return out;
}

// Random pages mixing ASCII runs of every length, Japanese text, stray and
// cut groups: both steps must agree with the plain rules everywhere.
TEST(PageDecoderTest, RandomPagesMatchThePlainRules) {
    std::mt19937 rng(932);
    const char* pieces[] = {"<a href=\"x\">", "\xE6\xA4\x9C\xE7\xB4\xA2",
                            "\xEF\xBD\xB1",   "\xC3\xA9",
                            "\x80",           "\xF0\x9F\x98\x80",
                            "\xC0\x80",       "\xEF\xBB\xBF",
                            "\xE2\x80\x94",   "\xFF",
                            "\xC2\xA5"};
    for (int round = 0; round < 400; ++round) {
        std::string page;
        int parts = static_cast<int>(rng() % 120);
        bool plainText = round % 2 == 0;  // Japanese runs without the odd bytes
        for (int p = 0; p < parts; ++p) {
            unsigned r = rng() % 4;
            if (r == 0) {
                page.append(rng() % 40, static_cast<char>('a' + rng() % 26));
            } else {
                page += pieces[rng() % (plainText ? 4 : sizeof pieces / sizeof pieces[0])];
            }
        }
        if (round % 7 == 0 && !page.empty()) page.pop_back();  // cut the last group
        int count = -1;
        std::u16string units = Decode(page, &count);
        ASSERT_EQ(units, ReferenceDecode(page)) << round;

        // The decoder's own buffer and a copy made elsewhere convert alike.
        std::string expected = ReferenceToSjis(units);
        std::vector<char> buffer = PageBufferOf(page);
        char16_t* own = DecodeUtf8(buffer.data(), &count);
        std::u16string copy = units + u'\0';
        for (const char16_t* wide : {static_cast<const char16_t*>(own), copy.c_str()}) {
            int bytes = -1;
            char* sjis = WideToShiftJis(wide, &bytes);
            ASSERT_NE(sjis, nullptr);
            EXPECT_EQ(std::string(sjis, static_cast<std::size_t>(bytes)), expected) << round;
            EXPECT_EQ(sjis[bytes], 0);
            EXPECT_EQ(std::strlen(sjis), static_cast<std::size_t>(bytes));
            ReleaseText(sjis);
        }
        ReleaseText(own);
    }
}

struct ConvertCase {
    const char* name;
    std::u16string units;
    std::string sjis;
};

const ConvertCase kConvertCases[] = {
    {"empty text", u"", ""},
    {"ascii unchanged", u"<a href=\"/x\">A~\\</a>", "<a href=\"/x\">A~\\</a>"},
    {"byte order mark dropped", u"\uFEFFA", "A"},
    {"swapped byte order mark dropped", u"\uFFFEA", "A"},
    {"only the first unit is a mark", u"\uFEFF\uFEFFA", " A"},
    {"mark not first becomes a space", u"A\uFEFF", "A "},
    {"hiragana", u"\u3042", "\x82\xA0"},
    {"half-width katakana", u"\uFF71", "\xB1"},
    {"no form: one space", u"\u00E9\u07D8\u0F30>", "   >"},
    {"lone surrogate", u"\xD83D", " "},
    {"zero unit ends the text", std::u16string(u"ab\0cd", 5), "ab"},
    {"yen sign best fit", u"\u00A5", "\x5C"},
    {"overline best fit", u"\u203E", "\x7E"},
    {"em dash best fit", u"\u2014", "\x81\x5C"},
    {"horizontal bar", u"\u2015", "\x81\x5C"},
    {"wave dash", u"\u301C", "\x81\x60"},
    {"fullwidth tilde", u"\uFF5E", "\x81\x60"},
    {"double vertical line", u"\u2016", "\x81\x61"},
    {"parallel to", u"\u2225", "\x81\x61"},
    {"minus sign", u"\u2212", "\x81\x7C"},
    {"cent sign", u"\u00A2", "\x81\x91"},
    {"pound sign", u"\u00A3", "\x81\x92"},
    {"not sign", u"\u00AC", "\x81\xCA"},
    {"small roman numeral one", u"\u2170", "\xFA\x40"},
    {"NEC/IBM kanji", u"\u7E8A", "\xFA\x5C"},
    {"sixteen ascii then kanji", u"0123456789abcdef\u691C", "0123456789abcdef\x8C\x9F"},
};

TEST(PageDecoderTest, WideToShiftJisConvertsEachUnit) {
    for (const ConvertCase& c : kConvertCases) {
        std::u16string text = c.units + u'\0';
        int count = -1;
        char* sjis = WideToShiftJis(text.c_str(), &count);
        ASSERT_NE(sjis, nullptr) << c.name;
        EXPECT_EQ(std::string(sjis, static_cast<std::size_t>(count)), c.sjis) << c.name;
        EXPECT_EQ(sjis[count], 0) << c.name;
        ReleaseText(sjis);
    }
}

TEST(PageDecoderTest, NoTextGivesNoTextAndKeepsTheCount) {
    int count = 77;
    EXPECT_EQ(WideToShiftJis(nullptr, &count), nullptr);
    EXPECT_EQ(count, 77);
    ReleaseText(nullptr);
}

TEST(PageDecoderTest, PagesFromUtf8ToShiftJis) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string sjis;
    } cases[] = {
        {"mark at the start", "\xEF\xBB\xBF<html>", "<html>"},
        {"kanji and katakana", "\xE6\xA4\x9C\xE7\xB4\xA2\xEF\xBD\xB1", "\x8C\x9F\x8D\xF5\xB1"},
        {"four-byte sequence", "\xF0\x9F\x98\x80\x3C\x70\x3E", "  >"},
        {"zero unit from C0 80",
         "ab\xC0\x80"
         "cd",
         "ab"},
    };
    for (const Case& c : cases) {
        std::vector<char> buffer = PageBufferOf(c.utf8);
        int units = 0;
        char16_t* wide = DecodeUtf8(buffer.data(), &units);
        int bytes = -1;
        char* sjis = WideToShiftJis(wide, &bytes);
        ReleaseText(wide);
        ASSERT_NE(sjis, nullptr) << c.name;
        EXPECT_EQ(std::string(sjis, static_cast<std::size_t>(bytes)), c.sjis) << c.name;
        EXPECT_LE(bytes, 2 * units) << c.name;
        ReleaseText(sjis);
    }
}

// Buffers are handed out again after release: a shorter page must not show
// anything of a longer one, and two texts held at once stay apart.
TEST(PageDecoderTest, ReusedBuffersHoldOnlyTheirOwnText) {
    std::string longPage(100000, 'x');
    std::vector<char> longBuffer = PageBufferOf(longPage);
    int count = 0;
    char16_t* a = DecodeUtf8(longBuffer.data(), &count);
    ASSERT_EQ(count, 100000);
    char* sa = WideToShiftJis(a, &count);
    ASSERT_EQ(count, 100000);
    ReleaseText(a);
    ReleaseText(sa);

    std::vector<char> shortBuffer = PageBufferOf("\xE3\x81\x82z");
    char16_t* b = DecodeUtf8(shortBuffer.data(), &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::u16string(b), u"\u3042z");
    char* sb = WideToShiftJis(b, &count);
    char16_t* c = DecodeUtf8(longBuffer.data(), &count);
    EXPECT_EQ(std::string(sb), "\x82\xA0z");
    EXPECT_EQ(std::u16string(b), u"\u3042z");
    EXPECT_EQ(count, 100000);
    ReleaseText(b);
    ReleaseText(sb);
    ReleaseText(c);
}

}  // namespace
