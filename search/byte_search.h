// Finding a byte string in page text. A page is searched for its markers at
// every start position; this gives the same first position as trying each one
// in turn, without comparing at every position.
#pragma once
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace search_text {

// Index of the first position in [0, length) at which all `needleLength` bytes
// of `needle` stand inside `text`, or `length` when there is none. An empty
// needle stands at 0. Reads nothing outside text[0, length).
inline std::size_t Find(const char* text, std::size_t length, const char* needle, std::size_t needleLength) {
    if (needleLength == 0) return 0;
    if (needleLength > length) return length;
    if (needleLength == 1) {
        const void* hit = std::memchr(text, needle[0], length);
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text) : length;
    }
    const std::size_t last = needleLength - 1;
    const std::size_t positions = length - last;  // start positions where the needle fits
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen start positions at a time: a candidate needs the needle's first
    // and last bytes in place; only candidates are compared in full.
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i tail = _mm_set1_epi8(needle[last]);
    for (; i + 16 <= positions; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + last));
        unsigned mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, tail))));
        while (mask != 0) {
            unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
            if (std::memcmp(text + i + bit + 1, needle + 1, last - 1) == 0) return i + bit;
            mask &= mask - 1;
        }
    }
#endif
    for (; i < positions; ++i) {
        if (text[i] == needle[0] && text[i + last] == needle[last] &&
            std::memcmp(text + i + 1, needle + 1, last - 1) == 0)
            return i;
    }
    return length;
}

}  // namespace search_text
