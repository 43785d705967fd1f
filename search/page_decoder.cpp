#include "search/page_decoder.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/codepage932.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KOVANTIS_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KOVANTIS_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KOVANTIS_POISON(p, n) ((void)(p), (void)(n))
#define KOVANTIS_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Text buffers of pages. A run holds at most a page's two texts at a time, and
// page after page needs about the same sizes, so released buffers are kept and
// handed out again: a fresh multi-megabyte area costs more in page faults than
// the whole conversion. Each buffer carries its capacity in a header, which
// also keeps the text 16-byte aligned. Buffers handed out are remembered, so
// that a text of ours can be read in whole blocks up to its capacity.
struct alignas(16) BlockHeader {
    std::size_t capacity;  // bytes usable behind the header
};
static_assert(sizeof(BlockHeader) == 16);

constexpr int kKeptBlocks = 2;
constexpr int kLiveBlocks = 8;

struct BlockCache {
    std::mutex mutex;
    BlockHeader* kept[kKeptBlocks] = {};
    BlockHeader* live[kLiveBlocks] = {};  // handed out, as many as fit
};

BlockCache& Cache() {
    static BlockCache* cache = new BlockCache;  // never destroyed: used until exit
    return *cache;
}

BlockHeader* HeaderOf(const void* text) {
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(text)) - sizeof(BlockHeader));
}

void* DataOf(BlockHeader* h) { return reinterpret_cast<char*>(h) + sizeof(BlockHeader); }

// A buffer of at least `bytes` bytes, or nullptr. Its contents are not cleared:
// every caller writes its whole text and terminator.
void* AcquireBlock(std::size_t bytes) {
    BlockCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    BlockHeader* h = nullptr;
    int best = -1;
    for (int k = 0; k < kKeptBlocks; ++k) {
        BlockHeader* c = cache.kept[k];
        if (c != nullptr && c->capacity >= bytes && (best < 0 || c->capacity < cache.kept[best]->capacity)) best = k;
    }
    if (best >= 0) {
        h = cache.kept[best];
        cache.kept[best] = nullptr;
        KOVANTIS_UNPOISON(DataOf(h), h->capacity);
    } else {
        if (bytes > static_cast<std::size_t>(-1) - sizeof(BlockHeader)) return nullptr;
        h = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + bytes));
        if (h == nullptr) return nullptr;
        h->capacity = bytes;
    }
    for (BlockHeader*& slot : cache.live) {
        if (slot == nullptr) {
            slot = h;
            break;
        }
    }
    return DataOf(h);
}

// The capacity in bytes of a buffer handed out and not yet released whose
// data begins at `text`; 0 for any other text.
std::size_t LiveCapacity(const void* text) {
    BlockCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    for (BlockHeader* h : cache.live) {
        if (h != nullptr && DataOf(h) == text) return h->capacity;
    }
    return 0;
}

// ---- UTF-8 (the tool's own decoder) ----

// Length of the step that the byte `b` begins.
inline std::size_t StepOf(unsigned b) {
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) return 2;
    return 3;
}

// A byte of the group at `k`, reading nothing past the text: a byte the text
// does not have counts as zero (the terminator, or nothing at all).
inline unsigned ByteAt(const unsigned char* p, std::size_t length, std::size_t k) { return k < length ? p[k] : 0u; }

inline char16_t GroupUnit(unsigned b0, unsigned b1, unsigned b2) {
    if (b0 < 0x80) return static_cast<char16_t>(b0);
    if ((b0 & 0xE0) == 0xC0) return static_cast<char16_t>(((b0 & 0x1F) << 6) | (b1 & 0x3F));
    return static_cast<char16_t>(((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
}

#if defined(__SSE2__)
inline unsigned Popcount16(unsigned x) {
    x = x - ((x >> 1) & 0x5555u);
    x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
    x = (x + (x >> 4)) & 0x0F0Fu;
    return (x + (x >> 8)) & 0x1Fu;
}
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

// ---- UTF-16 to code page 932 ----

// One unit, without a branch on its kind: the table gives units below 0x80
// themselves, and a unit without a form becomes a space.
inline std::size_t PutUnit(const std::uint16_t* table, char16_t u, char* out) {
    unsigned v = table[u];
    v = v != 0 ? v : static_cast<unsigned>(' ');
    const bool two = v > 0xFF;
    out[0] = static_cast<char>(two ? v >> 8 : v);
    out[1] = static_cast<char>(v & 0xFF);
    return two ? 2 : 1;
}

// Converts the units from `s` up to the first zero unit, reading no unit at
// or past `limit` (a text without a zero unit ends there). `out` has room for
// two bytes per unit read and a terminator.
std::size_t ConvertUnits(const char16_t* s, std::size_t limit, char* out) {
    const std::uint16_t* table = platform::cp932::WideToSjisTable();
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

}  // namespace

char16_t* DecodeUtf8(const char* pageBuffer, int* count) {
    const auto* p = reinterpret_cast<const unsigned char*>(pageBuffer != nullptr ? pageBuffer : "");
    std::size_t length = std::strlen(reinterpret_cast<const char*>(p));
    std::size_t units = CountUnits(p, length);
    auto* out = static_cast<char16_t*>(AcquireBlock((units + 1) * sizeof(char16_t)));
    if (out == nullptr) {
        if (count != nullptr) *count = 0;
        return nullptr;
    }
    // Both passes step by the same rule: `written` equals `units`.
    std::size_t written = DecodeUnits(p, length, out, units + 1);
    out[written] = 0;
    if (count != nullptr) *count = static_cast<int>(units);
    return out;
}

char* WideToShiftJis(const char16_t* text, int* count) {
    if (text == nullptr) return nullptr;
    // A text of ours is read in blocks up to its buffer's end; any other text
    // is first measured, unit by unit.
    std::size_t limit = LiveCapacity(text) / sizeof(char16_t);
    if (limit == 0) {
        while (text[limit] != 0) ++limit;
    }
    const char16_t* s = text;
    if (limit > 0 && (s[0] == 0xFEFF || s[0] == 0xFFFE)) {
        ++s;
        --limit;
    }
    // Two bytes for every unit that can be read and a terminator: never less
    // than the two bytes per unit converted that a text can need.
    auto* out = static_cast<char*>(AcquireBlock(2 * limit + 1));
    if (out == nullptr) return nullptr;
    std::size_t written = ConvertUnits(s, limit, out);
    out[written] = 0;
    if (count != nullptr) *count = static_cast<int>(written);
    return out;
}

void ReleaseText(void* text) {
    if (text == nullptr) return;
    BlockHeader* h = HeaderOf(text);
    BlockCache& cache = Cache();
    BlockHeader* drop = h;
    {
        std::lock_guard lock(cache.mutex);
        for (BlockHeader*& slot : cache.live) {
            if (slot == h) slot = nullptr;
        }
        // Keep the largest buffers; let the smallest go.
        int slot = -1;
        for (int k = 0; k < kKeptBlocks; ++k) {
            if (cache.kept[k] == nullptr) {
                slot = k;
                break;
            }
            if (cache.kept[k]->capacity < drop->capacity &&
                (slot < 0 || cache.kept[k]->capacity < cache.kept[slot]->capacity))
                slot = k;
        }
        if (slot >= 0) {
            drop = cache.kept[slot];
            cache.kept[slot] = h;
            KOVANTIS_POISON(DataOf(h), h->capacity);
        }
    }
    std::free(drop);
}
