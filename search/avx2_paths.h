// The AVX2 tier of the page decoder and the code page converter: the same
// texts as the plain paths, on machines that have the instructions.
#pragma once
#include <cstddef>

namespace page_text {

// Whether this machine has the instructions and the tier is allowed.
bool UseWidePaths();
// Like CountUnits.
std::size_t CountUnitsWide(const unsigned char* p, std::size_t length);
// Like DecodeUnits.
std::size_t DecodeUnitsWide(const unsigned char* p, std::size_t length, char16_t* out, std::size_t capacity);
// Like ConvertUnits.
std::size_t ConvertUnitsWide(const char16_t* s, std::size_t limit, char* out);
// Like ConvertPage.
std::size_t ConvertPageWide(const unsigned char* p, std::size_t size, char* out);

// The tier for machines with SSSE3 but without AVX2 (or with AVX2 not
// allowed): whether this machine has the instructions, and ConvertPage on it.
bool HasSsse3();
std::size_t ConvertPageSsse3(const unsigned char* p, std::size_t size, char* out);

}  // namespace page_text
