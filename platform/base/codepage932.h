// Code page 932 (Shift-JIS, Microsoft's variant) both ways, through tables built
// once from iconv's CP932. All text inside the tool is in this encoding.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::cp932 {

// One entry per UTF-16 unit: 0 when the unit has no form in code page 932,
// a value below 0x100 for a single byte, (lead << 8) | trail for two bytes.
// U+0000 has entry 0 as well: a zero unit ends a text and is never converted.
const std::uint16_t* WideToSjisTable();
// The same with the forms the platform's conversion gives by best fit to units
// without a character of their own (é gives e, « gives ≪): what a page's text
// becomes, as the platform converts it.
const std::uint16_t* WideToSjisBestFitTable();

// One entry per single byte (index = byte) and per two-byte code (index =
// (lead << 8) | trail): the UTF-16 unit, or 0 when the code is not defined.
const std::uint16_t* SjisToWideTable();

// True for a byte that starts a two-byte character.
inline bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Whole-text conversions for the widget boundary and for messages.
// Undefined codes become U+FFFD (to Unicode) or '?' (to code page 932).
std::u16string ToUtf16(std::string_view sjis);
std::string FromUtf16(std::u16string_view text);
std::string ToUtf8(std::string_view sjis);
std::string FromUtf8(std::string_view utf8);
// Appends the UTF-8 form of one unit of the basic plane (one to three bytes).
void AppendUtf8(std::string& out, char16_t unit);

// Length in bytes of the longest prefix of `sjis` of at most `maxBytes` bytes
// that does not split a two-byte character.
std::size_t WholeCharPrefix(std::string_view sjis, std::size_t maxBytes);

}  // namespace platform::cp932

namespace platform {
// The Shift-JIS form of a UTF-8 literal from our sources, converted once and
// kept for the life of the process.
const char* Sjis(const char* utf8Literal);
}  // namespace platform
