#include "search/utf8_decoder.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace page_text {

#if defined(__SSE2__)
namespace {

inline unsigned Popcount16(unsigned x) {
    x = x - ((x >> 1) & 0x5555u);
    x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
    x = (x + (x >> 4)) & 0x0F0Fu;
    return (x + (x >> 8)) & 0x1Fu;
}

}  // namespace
#endif

std::size_t CountUnits(const unsigned char* p, std::size_t length) {
    std::size_t pos = 0;
    std::size_t units = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time at fixed steps, so that no load waits for the
    // last block's result. `carry`: bytes at the start of the block that the
    // last group of the block before takes in. A block is plain when the
    // bytes that its groups take in are exactly its continuation bytes; then
    // every other byte begins a step, and the steps agree with the rule below.
    // Any other block is stepped through byte by byte.
    unsigned carry = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i below0xC0 = _mm_set1_epi8(-64);
    const __m128i above0xBF = _mm_set1_epi8(-65);
    const __m128i above0xDF = _mm_set1_epi8(-33);
    for (; pos + 16 <= length; pos += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pos));
        if (_mm_movemask_epi8(v) == 0 && carry == 0) {
            units += 16;
            continue;
        }
        // As signed bytes: continuation bytes are -128..-65, 0xC0.. from -64, 0xE0.. from -32.
        const __m128i negative = _mm_cmplt_epi8(v, zero);
        const unsigned cont = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, below0xC0)));
        const unsigned lead =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(negative, _mm_cmpgt_epi8(v, above0xBF))));
        const unsigned lead3 =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(negative, _mm_cmpgt_epi8(v, above0xDF))));
        const unsigned taken = ((lead << 1) | (lead3 << 2) | ((1u << carry) - 1u)) & 0xFFFFu;
        if (taken == cont) {
            units += 16 - Popcount16(cont);
            carry = ((lead >> 15) & 1u) + ((lead3 >> 15) & 1u) + ((lead3 >> 14) & 1u);
            continue;
        }
        std::size_t q = pos + carry;
        for (; q < pos + 16; ++units) q += StepOf(p[q]);
        carry = static_cast<unsigned>(q - (pos + 16));
    }
    pos += carry;
#endif
    // A step may end beyond the text; the loop then ends.
    for (; pos < length; ++units) pos += StepOf(p[pos]);
    return units;
}

// `capacity`: the units that `out` holds, the terminator's slot included.
std::size_t DecodeUnits(const unsigned char* p, std::size_t length, char16_t* out, std::size_t capacity) {
    std::size_t pos = 0;
    std::size_t j = 0;
#if defined(__SSE2__)
    // Pages are runs of ASCII markup and runs of Japanese text: the first go
    // sixteen bytes at a time, the second a character at a time. The unit
    // written for each byte of an ASCII run is its own, so a block is widened
    // whole even when only its first bytes are ASCII.
    const __m128i zero = _mm_setzero_si128();
    while (pos + 16 <= length) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pos));
        unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
        unsigned ascii = high == 0 ? 16u : static_cast<unsigned>(__builtin_ctz(high));
        if (j + 16 <= capacity) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j + 8), _mm_unpackhi_epi8(v, zero));
        } else {
            for (unsigned k = 0; k < ascii; ++k) out[j + k] = p[pos + k];
        }
        pos += ascii;
        j += ascii;
        if (ascii == 16) continue;
        // A run of groups whose bytes all lie inside the text.
        while (pos + 3 <= length) {
            unsigned b0 = p[pos];
            if (b0 < 0x80) break;
            if ((b0 & 0xE0) == 0xC0) {
                out[j++] = static_cast<char16_t>(((b0 & 0x1F) << 6) | (p[pos + 1] & 0x3F));
                pos += 2;
            } else {
                out[j++] =
                    static_cast<char16_t>(((b0 & 0x0F) << 12) | ((p[pos + 1] & 0x3F) << 6) | (p[pos + 2] & 0x3F));
                pos += 3;
            }
        }
        if (pos + 3 > length) break;
    }
#endif
    while (pos < length) {
        unsigned b0 = p[pos];
        out[j++] = GroupUnit(b0, ByteAt(p, length, pos + 1), ByteAt(p, length, pos + 2));
        pos += StepOf(b0);
    }
    return j;
}

}  // namespace page_text
