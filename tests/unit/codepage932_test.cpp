#include "platform/base/codepage932.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using platform::cp932::SjisToWideTable;
using platform::cp932::WideToSjisTable;

// Where the code page 932 tables of different vendors disagree, the tool
// follows the system's own choices: NEC/IBM duplicates encode to the FA-FC
// rows, and the best-fit forms of the yen sign, overline and em dash are used.
struct WideCase {
    std::uint16_t unit;
    std::uint16_t sjis;  // 0: no form
};

const WideCase kWideCases[] = {
    {0x0041, 0x41},   {0x005C, 0x5C},   {0x007E, 0x7E},   {0x00A5, 0x5C},   {0x203E, 0x7E},   {0x2014, 0x815C},
    {0x2015, 0x815C}, {0x301C, 0x8160}, {0xFF5E, 0x8160}, {0x2016, 0x8161}, {0x2225, 0x8161}, {0x2212, 0x817C},
    {0xFF0D, 0x817C}, {0x00A2, 0x8191}, {0xFFE0, 0x8191}, {0x00A3, 0x8192}, {0xFFE1, 0x8192}, {0x00AC, 0x81CA},
    {0xFFE2, 0x81CA}, {0xFF3C, 0x815F}, {0x2170, 0xFA40}, {0x7E8A, 0xFA5C}, {0xFFE4, 0xFA55}, {0x2160, 0x8754},
    {0x2252, 0x81E0}, {0x2235, 0x81E6}, {0x3042, 0x82A0}, {0x691C, 0x8C9F}, {0xFF71, 0xB1},   {0xFF61, 0xA1},
    {0xFF9F, 0xDF},   {0xE000, 0xF040}, {0x30FB, 0x8145}, {0x00A6, 0},      {0x00B7, 0},      {0x00E9, 0},
    {0x0080, 0},      {0xF8F0, 0},      {0xFEFF, 0},      {0xFFFE, 0},      {0xFFFD, 0},      {0x3094, 0},
    {0xD83D, 0},      {0x0000, 0},
};

TEST(Codepage932Test, WideToSjisPinsTheChoicesWhereTablesDiffer) {
    const std::uint16_t* table = WideToSjisTable();
    for (const WideCase& c : kWideCases) {
        EXPECT_EQ(table[c.unit], c.sjis) << std::hex << "U+" << c.unit;
    }
}

TEST(Codepage932Test, AsciiAndHalfWidthKatakanaAreSingleBytes) {
    const std::uint16_t* toSjis = WideToSjisTable();
    const std::uint16_t* toWide = SjisToWideTable();
    for (unsigned u = 1; u < 0x80; ++u) {
        EXPECT_EQ(toSjis[u], u) << u;
        EXPECT_EQ(toWide[u], u) << u;
    }
    for (unsigned b = 0xA1; b <= 0xDF; ++b) {
        EXPECT_EQ(toWide[b], 0xFF61 + (b - 0xA1)) << b;
        EXPECT_EQ(toSjis[0xFF61 + (b - 0xA1)], b) << b;
    }
}

struct SjisCase {
    std::uint16_t code;  // byte, or (lead << 8) | trail
    std::uint16_t unit;  // 0: not defined
};

const SjisCase kSjisCases[] = {
    {0x5C, 0x005C},   {0x7E, 0x007E},   {0x815C, 0x2015}, {0x815F, 0xFF3C}, {0x8160, 0xFF5E},
    {0x8161, 0x2225}, {0x817C, 0xFF0D}, {0x8191, 0xFFE0}, {0x81CA, 0xFFE2}, {0x8754, 0x2160},
    {0xED40, 0x7E8A}, {0xFA40, 0x2170}, {0xFA5C, 0x7E8A}, {0xF040, 0xE000}, {0x8C9F, 0x691C},
    {0x80, 0},        {0xA0, 0},        {0xFD, 0},        {0x8540, 0},      {0x81AD, 0},
};

TEST(Codepage932Test, SjisToWideDecodesEachCode) {
    const std::uint16_t* table = SjisToWideTable();
    for (const SjisCase& c : kSjisCases) {
        EXPECT_EQ(table[c.code], c.unit) << std::hex << c.code;
    }
}

TEST(Codepage932Test, SjisLiteralsAreTheirShiftJisBytes) {
    EXPECT_EQ(std::string(platform::Sjis("検索")), "\x8C\x9F\x8D\xF5");
    EXPECT_EQ(std::string(platform::Sjis("で検索した結果")).size(), 14u);
    EXPECT_EQ(std::string(platform::Sjis("の検索結果")).size(), 10u);
    EXPECT_EQ(std::string(platform::Sjis("<h2>ウェブ</h2>")).size(), 15u);
    EXPECT_EQ(std::string(platform::Sjis("<h2 class=hd>検索結果</h2>")).size(), 26u);
    EXPECT_EQ(std::string(platform::Sjis("１回目にhitしないように入れた")).size(), 29u);
    EXPECT_EQ(std::string(platform::Sjis("約件")), "\x96\xF1\x8C\x8F");
}

}  // namespace
