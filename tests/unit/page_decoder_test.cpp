#include "search/page_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/codepage932.h"
#include "search/avx2_paths.h"
#include "search/codepage_converter.h"
#include "search/text_buffer_pool.h"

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
    const std::uint16_t* table = platform::cp932::WideToSjisBestFitTable();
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
    {"no form: one space", u"\u0100\u07D8\u0F30>", "   >"},
    {"best fit as the platform converts", u"\u00E9\u00A9\u00AB\u00BB", "ec\x81\xE1\x81\xE2"},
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

// A text held by its owner is released when the owner goes, once, whichever
// owner it was moved to last.
TEST(PageDecoderTest, OwnedTextsReleaseThemselves) {
    std::vector<char> buffer = PageBufferOf("\xE3\x81\x82z");
    int count = 0;
    const char16_t* wideSeen = nullptr;
    const char* sjisSeen = nullptr;
    SjisText kept;
    {
        const WideText wide(DecodeUtf8(buffer.data(), &count));
        wideSeen = wide.get();
        SjisText sjis(WideToShiftJis(wide.get(), &count));
        sjisSeen = sjis.get();
        EXPECT_NE(page_text::LiveSize(wideSeen), 0u);
        EXPECT_NE(page_text::LiveSize(sjisSeen), 0u);
        kept = std::move(sjis);
    }
    EXPECT_EQ(page_text::LiveSize(wideSeen), 0u);
    EXPECT_NE(page_text::LiveSize(sjisSeen), 0u);
    EXPECT_EQ(std::string(kept.get()), "\x82\xA0z");
    kept.reset();
    EXPECT_EQ(page_text::LiveSize(sjisSeen), 0u);
}

// ---- Block paths against the plain rules ----
//
// Decoding and conversion go through blocks of bytes and units, with wider
// vector instructions where the machine has them. Each case runs with those
// allowed and with the plain paths only.

class PageDecoderPathsTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { AllowWideDecoderPaths(GetParam()); }
    void TearDown() override { AllowWideDecoderPaths(true); }
};

INSTANTIATE_TEST_SUITE_P(Paths, PageDecoderPathsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Wide" : "Plain"; });

// A page in a heap area of exactly its bytes and terminator, so that the
// address sanitizer sees any read past the terminator.
std::unique_ptr<char[]> ExactPage(const std::string& bytes) {
    auto page = std::make_unique<char[]>(bytes.size() + 1);
    std::memcpy(page.get(), bytes.data(), bytes.size());
    page[bytes.size()] = 0;
    return page;
}

// Decodes `bytes` and converts the result, both from the decoder's own
// buffer and from an exact copy of its units; all must agree with the plain
// rules. Returns false (after reporting) at the first difference.
bool MatchesThePlainRules(const std::string& bytes) {
    auto page = ExactPage(bytes);
    int count = -1;
    char16_t* wide = DecodeUtf8(page.get(), &count);
    if (wide == nullptr) {
        ADD_FAILURE() << "no text";
        return false;
    }
    const std::u16string expected = ReferenceDecode(bytes);
    bool same = count == static_cast<int>(expected.size()) &&
                std::u16string(wide, static_cast<std::size_t>(count)) == expected && wide[count] == 0;
    EXPECT_TRUE(same) << "decoding of " << ::testing::PrintToString(bytes);

    const std::string sjis = ReferenceToSjis(expected);
    auto copy = std::make_unique<char16_t[]>(expected.size() + 1);
    std::memcpy(copy.get(), expected.data(), expected.size() * sizeof(char16_t));
    copy[expected.size()] = 0;
    for (const char16_t* text : {static_cast<const char16_t*>(wide), static_cast<const char16_t*>(copy.get())}) {
        int length = -1;
        char* converted = WideToShiftJis(text, &length);
        bool ok = converted != nullptr && length == static_cast<int>(sjis.size()) &&
                  std::string(converted, static_cast<std::size_t>(length)) == sjis && converted[length] == 0;
        EXPECT_TRUE(ok) << "conversion of " << ::testing::PrintToString(bytes)
                        << (text == wide ? " (decoder's buffer)" : " (copy)");
        same = same && ok;
        ReleaseText(converted);
    }
    ReleaseText(wide);
    return same;
}

// Pieces that pages are made of, the odd ones included: each piece's bytes,
// whatever groups they form with their neighbours.
constexpr std::size_t kTextPieces = 8;
const char* const kPieces[] = {
    "\xE6\xA4\x9C",      // kanji
    "\xE3\x81\xAE",      // hiragana
    "\xEF\xBD\xB1",      // half-width katakana: one byte in code page 932
    "\xC3\xA9",          // two-byte group, no form
    "\xC2\xA5",          // two-byte group with a best fit
    "\xCE\xB1",          // Greek and Cyrillic: two-byte groups, two bytes in code page 932
    "\xD0\x96",          //
    "\xDF\xBF",          // the last two-byte group; the pieces above are well-formed text
    "\xEF\xBB\xBF",      // byte order mark
    "\xEF\xBF\xBE",      // swapped byte order mark
    "\xF0\x9F\x98\x80",  // four-byte sequence: groups out of step
    "\x80",              // stray continuation byte
    "\xBF\xBF",          //
    "\xF8",              // leads that no UTF-8 has
    "\xFF",              //
    "\xC0\x80",          // a zero unit: the conversion ends there
    "\xE0\x80\x80",      // the same as a three-byte group
    "\xC3",              // two-byte lead taking in whatever follows
    "\xE3",              // three-byte lead taking in whatever follows
    "\xED\xA0\xBD",      // a lone surrogate unit
    "\xF5\x81\x81",      // leads from 0xF0 with two continuation bytes: three-byte groups by the plain rules
    "\xFF\xBF\xBF",      //
};

TEST_P(PageDecoderPathsTest, FuzzedPagesMatchThePlainRules) {
    std::mt19937 rng(20240932);
    for (int round = 0; round < 1500; ++round) {
        std::string page;
        const std::size_t target = rng() % 400;
        const unsigned kind = round % 4;
        while (page.size() < target) {
            const unsigned r = rng() % 10;
            if (kind == 3) {
                page.push_back(static_cast<char>(1 + rng() % 255));  // any bytes at all
            } else if (r < 3) {
                page.append(rng() % 70, static_cast<char>('!' + rng() % 90));  // markup
            } else if (r < 8 || kind == 0) {
                for (unsigned n = 1 + rng() % 12; n > 0; --n) page += kPieces[rng() % kTextPieces];  // Japanese run
            } else {
                page += kPieces[rng() % std::size(kPieces)];
            }
        }
        if (kind == 1 && rng() % 2 == 0) page.insert(0, "\xEF\xBB\xBF");
        ASSERT_TRUE(MatchesThePlainRules(page)) << "round " << round;
    }
}

// Every end of a page that mixes ASCII and Japanese runs, the odd groups
// among them, moved across block boundaries byte by byte: cut groups at the
// end, and carries from block to block in every position.
TEST_P(PageDecoderPathsTest, EveryCutAndEveryShiftMatchesThePlainRules) {
    for (const char* odd : kPieces) {
        for (std::size_t shift = 0; shift < 36; ++shift) {
            std::string page(shift, 'a');
            page += "\xE6\xA4\x9C\xE7\xB4\xA2\xE7\xB5\x90\xE6\x9E\x9C";
            page += odd;
            page += "<b>\xE6\x9D\xB1\xE4\xBA\xAC</b>";
            page += odd;
            page += odd;
            page += std::string(40, 'z') + "\xEF\xBD\xB1";
            for (int n = 0; n < 24; ++n) page += "\xE6\xA4\x9C";  // two bytes each up to the end
            for (std::size_t length = 0; length <= page.size(); ++length) {
                ASSERT_TRUE(MatchesThePlainRules(page.substr(0, length))) << "shift " << shift << " length " << length;
            }
        }
    }
}

// A page of the size the buffer holds: blocks after blocks keep their step.
TEST_P(PageDecoderPathsTest, LargePageMatchesThePlainRules) {
    std::mt19937 rng(5);
    std::string page;
    while (page.size() < 300000) {
        page.append(rng() % 90, 'x');
        for (unsigned n = rng() % 10; n > 0; --n) page += kPieces[rng() % kTextPieces];
        if (rng() % 50 == 0) page += kPieces[kTextPieces + rng() % (std::size(kPieces) - kTextPieces)];
    }
    EXPECT_TRUE(MatchesThePlainRules(page));
}

// Units of every kind, a zero among them now and then, converted from the
// decoder's own buffer (which is read in blocks up to its end) and from a
// copy. Each unit reaches the decoder as a three-byte group of its own.
TEST_P(PageDecoderPathsTest, RandomUnitsConvertAsThePlainRules) {
    std::mt19937 rng(77);
    for (int round = 0; round < 600; ++round) {
        std::string page;
        const unsigned units = rng() % 90;
        for (unsigned k = 0; k < units; ++k) {
            unsigned u = 0;
            const unsigned r = rng() % 4;
            if (r == 0) {
                u = 1 + rng() % 0x7F;  // ASCII
            } else if (r == 1) {
                u = 0x3000 + rng() % 0x6000;  // kana and kanji
            } else if (r == 2) {
                u = rng() % 0x10000;  // anything: surrogates, units without a form, zero
            } else {
                u = rng() % 40 == 0 ? 0 : 0xFF61 + rng() % 0x3F;  // half-width katakana, or the end
            }
            if (k == 0 && rng() % 4 == 0) u = rng() % 2 ? 0xFEFF : 0xFFFE;
            page.push_back(static_cast<char>(0xE0 | (u >> 12)));
            page.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            page.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
        ASSERT_TRUE(MatchesThePlainRules(page)) << "round " << round;
    }
}

// ---- The one pass against the two steps ----
//
// PageToShiftJis must give, byte for byte, what DecodeUtf8 and then
// WideToShiftJis give: the two steps are the reference. Each case runs on the
// wide and on the plain paths.

// The text of the two steps for the page `bytes` (its terminator added).
std::string TwoStepText(const std::string& bytes) {
    std::vector<char> buffer = PageBufferOf(bytes);
    int units = 0;
    const WideText wide(DecodeUtf8(buffer.data(), &units));
    int length = -1;
    const SjisText sjis(WideToShiftJis(wide.get(), &length));
    if (!sjis) {
        ADD_FAILURE() << "no two-step text";
        return {};
    }
    return std::string(sjis.get(), static_cast<std::size_t>(length));
}

// The one pass over `size` bytes of a heap area of exactly that size, so that
// the address sanitizer sees any read past it.
std::string OnePassText(const std::string& area, std::size_t size) {
    auto page = std::make_unique<char[]>(size);
    std::memcpy(page.get(), area.data(), size);
    int length = -1;
    const SjisText sjis(PageToShiftJis(page.get(), size, &length));
    if (!sjis) {
        ADD_FAILURE() << "no one-pass text";
        return {};
    }
    const std::string text(sjis.get(), static_cast<std::size_t>(length));
    EXPECT_EQ(sjis.get()[length], 0);
    EXPECT_EQ(std::strlen(sjis.get()), static_cast<std::size_t>(length));
    return text;
}

// The one pass over the page with its terminator, with left-overs of an older
// page behind it, and without a terminator at all (the area ends with the
// page) must all give the two steps' text.
bool OnePassMatchesTwoSteps(const std::string& bytes) {
    const std::string expected = TwoStepText(bytes);
    const std::string terminated = bytes + '\0';
    const std::string leftOvers = terminated + std::string(70, '\xBF') + "\xE6\xA4\x9C";
    bool same = true;
    for (const auto& [area, size, what] :
         {std::tuple{terminated, terminated.size(), "terminated"},
          std::tuple{leftOvers, leftOvers.size(), "left-overs"}, std::tuple{bytes, bytes.size(), "no terminator"}}) {
        const std::string got = OnePassText(area, size);
        EXPECT_EQ(got, expected) << what << ": " << ::testing::PrintToString(bytes);
        same = same && got == expected;
    }
    return same;
}

using OnePassTest = PageDecoderPathsTest;

TEST_P(OnePassTest, GivesTheTextOfTheTwoSteps) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string sjis;
    } cases[] = {
        {"empty page", "", ""},
        {"ascii unchanged", "<a href=\"/x\">A~\\</a>", "<a href=\"/x\">A~\\</a>"},
        {"mark at the start dropped", "\xEF\xBB\xBF<html>", "<html>"},
        {"swapped mark at the start dropped",
         "\xEF\xBF\xBE"
         "a",
         "a"},
        {"mark alone", "\xEF\xBB\xBF", ""},
        {"only the first mark dropped", "\xEF\xBB\xBF\xEF\xBB\xBF", " "},
        {"mark later becomes a space", "a\xEF\xBB\xBF", "a "},
        {"kanji and katakana", "\xE6\xA4\x9C\xE7\xB4\xA2\xEF\xBD\xB1", "\x8C\x9F\x8D\xF5\xB1"},
        {"four-byte sequence", "\xF0\x9F\x98\x80\x3C\x70\x3E", "  >"},
        {"zero unit from C0 80",
         "ab\xC0\x80"
         "cd",
         "ab"},
        {"zero unit inside Japanese text",
         "0123456789abcdefghijklmnopqrstuvwxyz\xE6\xA4\x9C\xE0\x80\x80\xE6\xA4\x9C" + std::string(40, 'z'),
         "0123456789abcdefghijklmnopqrstuvwxyz\x8C\x9F"},
        {"a lead takes in ASCII bytes", "\xE3\x41\x42" + std::string(40, 'z'), "\x82\xA0" + std::string(40, 'z')},
        {"two-byte group with a best fit", "\xC2\xA5" + std::string(40, 'z'), "\x5C" + std::string(40, 'z')},
        {"group cut by the end after two bytes", "a\xE3\x81", "a "},
        {"two-byte group cut by the end", "a\xC3", "aA"},
        {"eight and more characters in a row",
         std::string(33, '<') +
             "\xE6\xA4\x9C\xE7\xB4\xA2\xE7\xB5\x90\xE6\x9E\x9C\xE6\xA4\x9C\xE7\xB4\xA2"
             "\xE7\xB5\x90\xE6\x9E\x9C\xEF\xBD\xB1\xE3\x81\x82>" +
             std::string(40, '>'),
         std::string(33, '<') + "\x8C\x9F\x8D\xF5\x8C\x8B\x89\xCA\x8C\x9F\x8D\xF5\x8C\x8B\x89\xCA\xB1\x82\xA0>" +
             std::string(40, '>')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TwoStepText(c.utf8), c.sjis) << c.name;
        EXPECT_TRUE(OnePassMatchesTwoSteps(c.utf8)) << c.name;
    }
}

TEST_P(OnePassTest, NoPageGivesAnEmptyText) {
    int length = -1;
    const SjisText none(PageToShiftJis(nullptr, 100, &length));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(none.get()[0], 0);
    const SjisText empty(PageToShiftJis("abc", 0, &length));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(length, 0);
}

TEST_P(OnePassTest, FuzzedPagesMatchTheTwoSteps) {
    std::mt19937 rng(3393);
    for (int round = 0; round < 1500; ++round) {
        std::string page;
        const std::size_t target = rng() % 400;
        const unsigned kind = round % 4;
        while (page.size() < target) {
            const unsigned r = rng() % 10;
            if (kind == 3) {
                page.push_back(static_cast<char>(1 + rng() % 255));  // any bytes at all
            } else if (r < 3) {
                page.append(rng() % 70, static_cast<char>('!' + rng() % 90));  // markup
            } else if (r < 8 || kind == 0) {
                for (unsigned n = 1 + rng() % 12; n > 0; --n) page += kPieces[rng() % kTextPieces];  // Japanese run
            } else {
                page += kPieces[rng() % std::size(kPieces)];
            }
        }
        if (kind == 1 && rng() % 2 == 0) page.insert(0, "\xEF\xBB\xBF");
        ASSERT_TRUE(OnePassMatchesTwoSteps(page)) << "round " << round;
    }
}

// Runs of Japanese text of every length, an odd group at every place in and
// after them, across the blocks of markup and of characters, and cut at every
// length.
TEST_P(OnePassTest, EveryCutAndEveryShiftMatchesTheTwoSteps) {
    for (const char* odd : kPieces) {
        for (std::size_t shift = 0; shift < 36; shift += 5) {
            for (std::size_t before = 0; before < 11; before += 3) {
                std::string page(shift, 'a');
                for (std::size_t n = 0; n < before; ++n) page += "\xE6\xA4\x9C";
                page += odd;
                page += "\xE7\xB4\xA2<b>\xE6\x9D\xB1\xE4\xBA\xAC</b>";
                page += odd;
                page += std::string(40, 'z') + "\xEF\xBD\xB1";
                for (int n = 0; n < 12; ++n) page += "\xE6\xA4\x9C";
                for (std::size_t length = 0; length <= page.size(); ++length) {
                    ASSERT_TRUE(OnePassMatchesTwoSteps(page.substr(0, length)))
                        << "shift " << shift << " before " << before << " length " << length;
                }
            }
        }
    }
}

// Every unit as a three-byte group, in runs long and short: each one's form
// (one byte, two bytes, the space, the end at the zero unit) in every lane.
TEST_P(OnePassTest, EveryUnitConvertsAsTheTwoSteps) {
    std::mt19937 rng(65536);
    std::string page;
    for (unsigned u = 1; u < 0x10000; ++u) {
        if (rng() % 9 == 0) page.append(rng() % 40, 'x');
        page.push_back(static_cast<char>(0xE0 | (u >> 12)));
        page.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        page.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
    EXPECT_TRUE(OnePassMatchesTwoSteps(page));
}

TEST_P(OnePassTest, LargePageMatchesTheTwoSteps) {
    std::mt19937 rng(6);
    std::string page;
    while (page.size() < 300000) {
        page.append(rng() % 90, 'x');
        for (unsigned n = rng() % 14; n > 0; --n) page += kPieces[rng() % kTextPieces];
        if (rng() % 50 == 0) page += kPieces[kTextPieces + rng() % (std::size(kPieces) - kTextPieces)];
    }
    EXPECT_TRUE(OnePassMatchesTwoSteps(page));
}

// Pages long enough to be taken in chunks of proper text, with an odd piece
// at every place across the end of the first chunk and the start of the next:
// the chunk it falls in must go by the plain rules and the chunks around it
// stay exact. Each tier is run directly, the one without SSSE3 included.
TEST(OnePassTiersTest, OddPiecesAcrossChunksMatchTheTwoSteps) {
    std::mt19937 rng(257);
    std::string base;
    while (base.size() < 900) {
        base.append(rng() % 7, 'x');
        for (unsigned n = rng() % 12; n > 0; --n) base += kPieces[rng() % 3];  // three-byte groups only
    }
    using Convert = std::size_t (*)(const unsigned char*, std::size_t, char*);
    std::vector<std::pair<Convert, const char*>> tiers = {{page_text::ConvertPage, "plain"}};
    if (page_text::HasSsse3()) tiers.emplace_back(page_text::ConvertPageSsse3, "ssse3");
    if (page_text::UseWidePaths()) tiers.emplace_back(page_text::ConvertPageWide, "wide");
    std::vector<std::string> odds(std::begin(kPieces), std::end(kPieces));
    odds.emplace_back(1, '\0');  // the terminator within the page
    for (const std::string& odd : odds) {
        for (std::size_t at = 200; at < 560; ++at) {
            std::string page = base;
            page.insert(at, odd);
            page.push_back('\0');
            const std::string expected = TwoStepText(page.substr(0, page.size() - 1));
            for (const auto& [convert, name] : tiers) {
                std::vector<char> out(page.size() + 2);
                const std::size_t n =
                    convert(reinterpret_cast<const unsigned char*>(page.data()), page.size(), out.data());
                ASSERT_EQ(std::string(out.data(), n), expected) << name << " odd piece at " << at;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, OnePassTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Wide" : "Plain"; });

}  // namespace
