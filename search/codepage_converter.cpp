#include "search/codepage_converter.h"

#include "platform/base/codepage932.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace page_text {

std::size_t ConvertUnits(const char16_t* s, std::size_t limit, char* out) {
    const std::uint16_t* table = platform::cp932::WideToSjisBestFitTable();
    std::size_t o = 0;
    std::size_t k = 0;
#if defined(__SSE2__)
    // Units from 1 to 0x7F are their own form: sixteen at a time. A block is
    // narrowed whole even when only its first units are ASCII; the bytes
    // behind them are overwritten by what follows.
    const __m128i one = _mm_set1_epi16(1);
    const __m128i top = _mm_set1_epi16(0x7E);
    const __m128i zero = _mm_setzero_si128();
    while (k + 16 <= limit) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k + 8));
        // Unit - 1 at most 0x7E (unsigned): the zero unit wraps round and fails.
        __m128i plainA = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(a, one), top), zero);
        __m128i plainB = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(b, one), top), zero);
        unsigned plain = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(plainA, plainB)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), _mm_packus_epi16(a, b));
        if (plain == 0xFFFFu) {
            k += 16;
            o += 16;
            continue;
        }
        unsigned ascii = static_cast<unsigned>(__builtin_ctz(~plain));
        k += ascii;
        o += ascii;
        // A run of units from 0x80 up, one at a time.
        while (k < limit) {
            char16_t u = s[k];
            if (u < 0x80) break;
            o += PutUnit(table, u, out + o);
            ++k;
        }
        if (k < limit && s[k] == 0) return o;
    }
#endif
    for (; k < limit; ++k) {
        if (s[k] == 0) return o;
        o += PutUnit(table, s[k], out + o);
    }
    return o;
}

const std::uint16_t* SjisStoreTable() {
    static const std::uint16_t* const table = [] {
        const std::uint16_t* forms = platform::cp932::WideToSjisBestFitTable();
        auto* t = new std::uint16_t[0x10000];  // never destroyed: used until exit
        t[0] = 0;
        for (unsigned u = 1; u < 0x10000; ++u) {
            const unsigned v = forms[u] != 0 ? forms[u] : static_cast<unsigned>(' ');
            t[u] = static_cast<std::uint16_t>(v > 0xFF ? (v >> 8) | ((v & 0xFF) << 8) : v);
        }
        return t;
    }();
    return table;
}

std::size_t TextStart(const unsigned char* p, std::size_t size) {
    // Both marks are three-byte groups whose bytes are all the page's.
    if (size < 3 || p[0] < 0x80 || (p[0] & 0xE0) == 0xC0 || p[1] == 0 || p[2] == 0) return 0;
    const char16_t u = GroupUnit(p[0], p[1], p[2]);
    return u == 0xFEFF || u == 0xFFFE ? 3 : 0;
}

std::size_t ConvertPage(const unsigned char* p, std::size_t size, char* out) {
    return ConvertPageFrom(p, size, TextStart(p, size), out, 0);
}

std::size_t ConvertPageFrom(const unsigned char* p, std::size_t size, std::size_t pos, char* out, std::size_t o) {
    const std::uint16_t* table = SjisStoreTable();
#if defined(__SSE2__)
    // Markup goes sixteen bytes at a time, stored whole even when only its
    // first bytes are ASCII: what follows overwrites the rest. Less is written
    // than read (o <= pos), so the stores stay inside the room of the page.
    const __m128i zero = _mm_setzero_si128();
    while (pos + 16 <= size) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pos));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), v);
        // Bytes 0x01-0x7F are positive as signed bytes.
        const auto plain = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(v, zero)));
        if (plain == 0xFFFFu) {
            pos += 16;
            o += 16;
            continue;
        }
        const auto ascii = static_cast<std::size_t>(__builtin_ctz(~plain));
        pos += ascii;
        o += ascii;
        if (p[pos] == 0 || !ConvertGroupRun(table, p, size, pos, out, o)) return o;
    }
#else
    while (pos + 3 <= size) {
        const unsigned b = p[pos];
        if (b - 1 < 0x7F) {
            out[o++] = static_cast<char>(b);
            ++pos;
        } else if (b == 0 || !ConvertGroupRun(table, p, size, pos, out, o)) {
            return o;
        }
    }
#endif
    while (pos < size && ConvertGroup(table, p, size, pos, out, o)) {
    }
    return o;
}

}  // namespace page_text
