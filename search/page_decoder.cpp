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
// also keeps the text 16-byte aligned.
struct alignas(16) BlockHeader {
    std::size_t capacity;  // bytes usable behind the header
};
static_assert(sizeof(BlockHeader) == 16);

constexpr int kKeptBlocks = 2;

struct BlockCache {
    std::mutex mutex;
    BlockHeader* kept[kKeptBlocks] = {};
};

BlockCache& Cache() {
    static BlockCache* cache = new BlockCache;  // never destroyed: used until exit
    return *cache;
}

BlockHeader* HeaderOf(void* text) { return reinterpret_cast<BlockHeader*>(static_cast<char*>(text) - sizeof(BlockHeader)); }

void* DataOf(BlockHeader* h) { return reinterpret_cast<char*>(h) + sizeof(BlockHeader); }

// A buffer of at least `bytes` bytes, or nullptr. Its contents are not cleared:
// every caller writes its whole text and terminator.
void* AcquireBlock(std::size_t bytes) {
    BlockCache& cache = Cache();
    {
        std::lock_guard lock(cache.mutex);
        int best = -1;
        for (int k = 0; k < kKeptBlocks; ++k) {
            BlockHeader* h = cache.kept[k];
            if (h != nullptr && h->capacity >= bytes && (best < 0 || h->capacity < cache.kept[best]->capacity)) best = k;
        }
        if (best >= 0) {
            BlockHeader* h = cache.kept[best];
            cache.kept[best] = nullptr;
            KOVANTIS_UNPOISON(DataOf(h), h->capacity);
            return DataOf(h);
        }
    }
    if (bytes > static_cast<std::size_t>(-1) - sizeof(BlockHeader)) return nullptr;
    auto* h = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + bytes));
    if (h == nullptr) return nullptr;
    h->capacity = bytes;
    return DataOf(h);
}

// ---- UTF-8 (the tool's own decoder) ----

inline std::uint64_t Load64(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Bytes before the first byte from 0x80 up in the 8 bytes at p (8 when none).
inline std::size_t AsciiPrefix8(const unsigned char* p) {
    std::uint64_t high = Load64(p) & kHighBits;
    if (high == 0) return 8;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return static_cast<std::size_t>(__builtin_ctzll(high)) / 8;
#else
    for (std::size_t k = 0; k < 8; ++k)
        if (p[k] >= 0x80) return k;
    return 8;
#endif
}

// Length of the step that the byte `b` begins.
inline std::size_t StepOf(unsigned char b) {
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) return 2;
    return 3;
}

std::size_t CountUnits(const unsigned char* p, std::size_t length) {
    std::size_t pos = 0;
    std::size_t units = 0;
    while (pos < length) {
        if (pos + 8 <= length) {
            std::size_t ascii = AsciiPrefix8(p + pos);
            pos += ascii;
            units += ascii;
            if (ascii == 8) continue;
        }
        // A step may end beyond the text; the loop then ends.
        pos += StepOf(p[pos]);
        ++units;
    }
    return units;
}

// A byte of the group at `k`, reading nothing past the text: a byte the text
// does not have counts as zero (the terminator, or nothing at all).
inline unsigned ByteAt(const unsigned char* p, std::size_t length, std::size_t k) { return k < length ? p[k] : 0u; }

inline char16_t DecodeGroup(const unsigned char* p, std::size_t length, std::size_t pos, std::size_t* step) {
    unsigned b = p[pos];
    if (b < 0x80) {
        *step = 1;
        return static_cast<char16_t>(b);
    }
    if ((b & 0xE0) == 0xC0) {
        *step = 2;
        return static_cast<char16_t>(((b & 0x1F) << 6) | (ByteAt(p, length, pos + 1) & 0x3F));
    }
    *step = 3;
    return static_cast<char16_t>(((b & 0x0F) << 12) | ((ByteAt(p, length, pos + 1) & 0x3F) << 6) |
                                 (ByteAt(p, length, pos + 2) & 0x3F));
}

std::size_t DecodeUnits(const unsigned char* p, std::size_t length, char16_t* out) {
    std::size_t pos = 0;
    std::size_t j = 0;
    while (pos < length) {
#if defined(__SSE2__)
        if (pos + 16 <= length) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pos));
            int high = _mm_movemask_epi8(v);
            if (high == 0) {
                __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j + 8), _mm_unpackhi_epi8(v, zero));
                pos += 16;
                j += 16;
                continue;
            }
            int ascii = __builtin_ctz(static_cast<unsigned>(high));
            for (int k = 0; k < ascii; ++k) out[j + k] = p[pos + k];
            pos += ascii;
            j += ascii;
        }
#endif
        std::size_t step;
        if (pos + 3 <= length) {
            // Whole group inside the text: no bounds test per byte.
            unsigned b = p[pos];
            if (b < 0x80) {
                out[j++] = static_cast<char16_t>(b);
                ++pos;
                continue;
            }
            if ((b & 0xE0) == 0xC0) {
                out[j++] = static_cast<char16_t>(((b & 0x1F) << 6) | (p[pos + 1] & 0x3F));
                pos += 2;
                continue;
            }
            out[j++] = static_cast<char16_t>(((b & 0x0F) << 12) | ((p[pos + 1] & 0x3F) << 6) | (p[pos + 2] & 0x3F));
            pos += 3;
            continue;
        }
        out[j++] = DecodeGroup(p, length, pos, &step);
        pos += step;
    }
    return j;
}

// ---- UTF-16 to code page 932 ----

std::size_t UnitsBeforeZero(const char16_t* text) {
    std::size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

std::size_t ConvertUnits(const char16_t* s, std::size_t n, char* out) {
    const std::uint16_t* table = platform::cp932::WideToSjisTable();
    std::size_t o = 0;
    std::size_t k = 0;
    while (k < n) {
#if defined(__SSE2__)
        if (k + 8 <= n) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
            // Units below 0x80 are their own code page 932 form.
            __m128i high = _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + o), _mm_packus_epi16(v, v));
                k += 8;
                o += 8;
                continue;
            }
        }
#endif
        char16_t u = s[k++];
        if (u < 0x80) {
            out[o++] = static_cast<char>(u);
            continue;
        }
        std::uint16_t v = table[u];
        if (v == 0) {
            out[o++] = ' ';  // no form in code page 932
        } else if (v < 0x100) {
            out[o++] = static_cast<char>(v);
        } else {
            out[o++] = static_cast<char>(v >> 8);
            out[o++] = static_cast<char>(v & 0xFF);
        }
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
    std::size_t written = DecodeUnits(p, length, out);
    out[written] = 0;
    if (count != nullptr) *count = static_cast<int>(written);
    return out;
}

char* WideToShiftJis(const char16_t* text, int* count) {
    if (text == nullptr) return nullptr;
    std::size_t n = UnitsBeforeZero(text);
    const char16_t* s = text;
    if (n > 0 && (s[0] == 0xFEFF || s[0] == 0xFFFE)) {
        ++s;
        --n;
    }
    auto* out = static_cast<char*>(AcquireBlock(2 * (n + 1)));
    if (out == nullptr) return nullptr;
    std::size_t written = ConvertUnits(s, n, out);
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
        // Keep the largest buffers; let the smallest go.
        int slot = -1;
        for (int k = 0; k < kKeptBlocks; ++k) {
            if (cache.kept[k] == nullptr) {
                slot = k;
                break;
            }
            if (cache.kept[k]->capacity < drop->capacity && (slot < 0 || cache.kept[k]->capacity < cache.kept[slot]->capacity))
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
