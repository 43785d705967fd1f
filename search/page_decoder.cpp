#include "search/page_decoder.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/codepage932.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#define KOVANTIS_WIDE_PATHS 1
#include <immintrin.h>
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

std::atomic<bool> gWidePathsAllowed{true};

// Text buffers of pages. A run holds at most a page's two texts at a time, and
// page after page needs about the same sizes, so released buffers are kept and
// handed out again: a fresh multi-megabyte area costs more in page faults than
// the whole conversion. Each buffer carries its capacity and the size asked
// for in a header, which also keeps the text 16-byte aligned. Buffers handed
// out are remembered, so that a text of ours can be read in whole blocks up
// to the size asked for.
struct alignas(16) BlockHeader {
    std::size_t capacity;  // bytes usable behind the header
    std::size_t size;      // bytes asked for by the text it holds now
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
        // Only the bytes asked for: the sanitizer then sees any access past them.
        KOVANTIS_UNPOISON(DataOf(h), bytes);
    } else {
        if (bytes > static_cast<std::size_t>(-1) - sizeof(BlockHeader)) return nullptr;
        h = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + bytes));
        if (h == nullptr) return nullptr;
        h->capacity = bytes;
    }
    h->size = bytes;
    for (BlockHeader*& slot : cache.live) {
        if (slot == nullptr) {
            slot = h;
            break;
        }
    }
    return DataOf(h);
}

// The size in bytes that a buffer handed out and not yet released was asked
// for, when its data begins at `text`; 0 for any other text.
std::size_t LiveSize(const void* text) {
    BlockCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    for (BlockHeader* h : cache.live) {
        if (h != nullptr && DataOf(h) == text) return h->size;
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

// ---- Wide paths, for machines with AVX2 ----
//
// Pages alternate between ASCII markup and short Japanese runs tens of
// thousands of times, and every switch costs a mispredicted branch in the
// paths above. The paths below treat a block the same way whatever it holds:
// each byte or unit gets its result in a vector lane, and a shuffle chosen by
// a bit mask packs the lanes that count to the front.

#if defined(KOVANTIS_WIDE_PATHS)

// Shuffles that pack the 16-bit lanes chosen by an 8-bit mask to the front.
struct alignas(16) Pick {
    unsigned char index[16];
};

constexpr std::array<Pick, 256> MakeUnitPicks() {
    std::array<Pick, 256> picks{};
    for (unsigned m = 0; m < 256; ++m) {
        unsigned n = 0;
        for (unsigned lane = 0; lane < 8; ++lane) {
            if (((m >> lane) & 1u) == 0) continue;
            picks[m].index[n++] = static_cast<unsigned char>(2 * lane);
            picks[m].index[n++] = static_cast<unsigned char>(2 * lane + 1);
        }
        while (n < 16) picks[m].index[n++] = 0x80;
    }
    return picks;
}
constexpr std::array<Pick, 256> kUnitPicks = MakeUnitPicks();

// Shuffles that take from four 32-bit entries (below) the first byte of each
// and the second byte of those whose bit is set in a 4-bit mask.
constexpr std::array<Pick, 16> MakeBytePicks() {
    std::array<Pick, 16> picks{};
    for (unsigned m = 0; m < 16; ++m) {
        unsigned n = 0;
        for (unsigned lane = 0; lane < 4; ++lane) {
            picks[m].index[n++] = static_cast<unsigned char>(4 * lane);
            if ((m >> lane) & 1u) picks[m].index[n++] = static_cast<unsigned char>(4 * lane + 1);
        }
        while (n < 16) picks[m].index[n++] = 0x80;
    }
    return picks;
}
constexpr std::array<Pick, 16> kBytePicks = MakeBytePicks();

// The code page 932 form of every unit, ready to store: the first byte in
// bits 0-7, the second (if any) in bits 8-15, bit 16 set for two bytes. A unit
// without a form has the space. Unit 0 is never looked up.
constexpr std::uint32_t kTwoBytes = 1u << 16;
static_assert(kTwoBytes << 15 == 0x80000000u);

const std::uint32_t* SjisEntries() {
    static const std::uint32_t* const entries = [] {
        const std::uint16_t* table = platform::cp932::WideToSjisTable();
        auto* e = new std::uint32_t[0x10000];  // never destroyed: used until exit
        for (std::uint32_t u = 0; u < 0x10000; ++u) {
            std::uint32_t v = table[u] != 0 ? table[u] : static_cast<std::uint32_t>(' ');
            e[u] = v > 0xFF ? (v >> 8) | ((v & 0xFF) << 8) | kTwoBytes : v;
        }
        return e;
    }();
    return entries;
}

#define KOVANTIS_WIDE __attribute__((target("avx2,bmi,bmi2,popcnt")))

// The bytes that the groups of a 32-byte block take in, supposing a group
// begins at every byte that is not a continuation byte (0x80-0xBF): the next
// one byte of a lead 0xC0-0xDF, the next two of a lead 0xE0-0xFF (up to two
// bytes beyond the block, in bits 32 and 33), and at the block's start the
// bytes that `carry` (0, 1 or 3) marks, which the last group of the block
// before takes in. Sets *cont to the continuation bytes. When the low half
// equals *cont, the block is plain: stepping through it begins a group at
// exactly its other bytes, so all its groups can be decoded at once.
KOVANTIS_WIDE inline std::uint64_t TakenBytes(__m256i v, std::uint64_t carry, std::uint32_t* cont) {
    // As signed bytes: continuation bytes are -128..-65, 0xE0.. from -32.
    const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
    *cont = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_set1_epi8(-64), v)));
    const std::uint32_t lead = high & ~*cont;
    const std::uint32_t lead3 =
        high & static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(-33))));
    return (static_cast<std::uint64_t>(lead) << 1) | (static_cast<std::uint64_t>(lead3) << 2) | carry;
}

// Steps through a block that is not plain, one group at a time, from behind
// the bytes that `carry` marks. Returns the mask of the bytes of the next
// block that the last group takes in. `write` gets each group's position.
template <typename Write>
inline std::uint64_t StepThrough(const unsigned char* p, std::size_t pos, std::uint64_t carry, Write write) {
    std::size_t q = pos + static_cast<std::size_t>(__builtin_popcountll(carry));
    for (; q < pos + 32; q += StepOf(p[q])) write(q);
    return (std::uint64_t{1} << (q - (pos + 32))) - 1;
}

KOVANTIS_WIDE std::size_t CountUnitsWide(const unsigned char* p, std::size_t length) {
    std::size_t pos = 0;
    std::size_t units = 0;
    std::uint64_t carry = 0;
    for (; pos + 32 <= length; pos += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + pos));
        std::uint32_t cont = 0;
        const std::uint64_t taken = TakenBytes(v, carry, &cont);
        if (static_cast<std::uint32_t>(taken) == cont) {
            units += 32 - static_cast<std::size_t>(_mm_popcnt_u32(cont));
            carry = taken >> 32;
        } else {
            carry = StepThrough(p, pos, carry, [&](std::size_t) { ++units; });
        }
    }
    pos += static_cast<std::size_t>(__builtin_popcountll(carry));
    for (; pos < length; ++units) pos += StepOf(p[pos]);
    return units;
}

// The unit of a group beginning at each of the 32 bytes from `at`, as if one
// began there; reads at[0] to at[33]. The units come in two vectors, as the
// byte interleave within 128-bit lanes leaves them: units 0-7 and 16-23 in
// the first, 8-15 and 24-31 in the second.
KOVANTIS_WIDE inline void GroupUnits(const unsigned char* at, __m256i* first, __m256i* second) {
    const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    const __m256i b2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2));
    const __m256i low6 = _mm256_set1_epi8(0x3F);
    const __m256i top2 = _mm256_set1_epi8(static_cast<char>(0xC0));
    // High and low byte of each unit, computed bytewise; a 16-bit shift
    // masked to the bits that stay within each byte acts as a byte shift.
    const __m256i high3 =
        _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(b0, 4), _mm256_set1_epi8(static_cast<char>(0xF0))),
                        _mm256_and_si256(_mm256_srli_epi16(b1, 2), _mm256_set1_epi8(0x0F)));
    const __m256i low3 = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(b1, 6), top2), _mm256_and_si256(b2, low6));
    const __m256i high2 = _mm256_and_si256(_mm256_srli_epi16(b0, 2), _mm256_set1_epi8(0x07));
    const __m256i low2 = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(b0, 6), top2), _mm256_and_si256(b1, low6));
    const __m256i isTwo = _mm256_cmpeq_epi8(_mm256_and_si256(b0, _mm256_set1_epi8(static_cast<char>(0xE0))), top2);
    const __m256i isAscii = _mm256_cmpgt_epi8(b0, _mm256_set1_epi8(-1));
    const __m256i high = _mm256_andnot_si256(isAscii, _mm256_blendv_epi8(high3, high2, isTwo));
    const __m256i low = _mm256_blendv_epi8(_mm256_blendv_epi8(low3, low2, isTwo), b0, isAscii);
    *first = _mm256_unpacklo_epi8(low, high);
    *second = _mm256_unpackhi_epi8(low, high);
}

inline const __m128i* UnitPick(unsigned mask) { return reinterpret_cast<const __m128i*>(&kUnitPicks[mask & 0xFFu]); }

// Stores the units of a block (as GroupUnits gives them) at whose bytes a
// group starts, in order, at out[j] onwards; returns the new j. Each store
// writes eight units' room.
KOVANTIS_WIDE inline std::size_t PackUnits(__m256i first, __m256i second, std::uint32_t starts, char16_t* out,
                                           std::size_t j) {
    const __m256i a =
        _mm256_shuffle_epi8(first, _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_load_si128(UnitPick(starts))),
                                                           _mm_load_si128(UnitPick(starts >> 16)), 1));
    const __m256i b = _mm256_shuffle_epi8(
        second, _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_load_si128(UnitPick(starts >> 8))),
                                        _mm_load_si128(UnitPick(starts >> 24)), 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm256_castsi256_si128(a));
    j += static_cast<std::size_t>(_mm_popcnt_u32(starts & 0xFFu));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm256_castsi256_si128(b));
    j += static_cast<std::size_t>(_mm_popcnt_u32(starts & 0xFF00u));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm256_extracti128_si256(a, 1));
    j += static_cast<std::size_t>(_mm_popcnt_u32(starts & 0xFF0000u));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm256_extracti128_si256(b, 1));
    return j + static_cast<std::size_t>(_mm_popcnt_u32(starts & 0xFF000000u));
}

// Writes whole blocks while `out` has room for 32 more units (the block
// stores write ahead); the rest goes one group at a time.
KOVANTIS_WIDE std::size_t DecodeUnitsWide(const unsigned char* p, std::size_t length, char16_t* out,
                                          std::size_t capacity) {
    std::size_t pos = 0;
    std::size_t j = 0;
    std::uint64_t carry = 0;
    // A block's groups read up to two bytes beyond it: the last of those may
    // be the terminator at p[length], never more.
    for (; pos + 33 <= length && j + 32 <= capacity; pos += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + pos));
        if (_mm256_movemask_epi8(v) == 0 && carry == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j + 16),
                                _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1)));
            j += 32;
            continue;
        }
        std::uint32_t cont = 0;
        const std::uint64_t taken = TakenBytes(v, carry, &cont);
        if (static_cast<std::uint32_t>(taken) != cont) {
            carry = StepThrough(p, pos, carry, [&](std::size_t q) {
                out[j++] = GroupUnit(p[q], ByteAt(p, length, q + 1), ByteAt(p, length, q + 2));
            });
            continue;
        }
        carry = taken >> 32;
        __m256i first, second;
        GroupUnits(p + pos, &first, &second);
        j = PackUnits(first, second, ~cont, out, j);
    }
    pos += static_cast<std::size_t>(__builtin_popcountll(carry));
    while (pos < length) {
        unsigned b0 = p[pos];
        out[j++] = GroupUnit(b0, ByteAt(p, length, pos + 1), ByteAt(p, length, pos + 2));
        pos += StepOf(b0);
    }
    return j;
}

// Like ConvertUnits. `out` has room for two bytes per unit read and a
// terminator.
KOVANTIS_WIDE std::size_t ConvertUnitsWide(const char16_t* s, std::size_t limit, char* out) {
    const std::uint32_t* entries = SjisEntries();
    const auto* base = reinterpret_cast<const int*>(entries);
    std::size_t o = 0;
    std::size_t k = 0;
    const __m256i zero = _mm256_setzero_si256();
    // Sixteen units are read, and up to 40 bytes written ahead from o <= 2k.
    for (; k + 20 <= limit; k += 16) {
        const __m256i units = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + k));
        const __m256i plain = _mm256_cmpeq_epi16(
            _mm256_subs_epu16(_mm256_sub_epi16(units, _mm256_set1_epi16(1)), _mm256_set1_epi16(0x7E)), zero);
        if (_mm256_movemask_epi8(plain) == -1) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o),
                             _mm_packus_epi16(_mm256_castsi256_si128(units), _mm256_extracti128_si256(units, 1)));
            o += 16;
            continue;
        }
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(units, zero)) != 0) break;
        for (int half = 0; half < 2; ++half) {
            const __m128i eight = half == 0 ? _mm256_castsi256_si128(units) : _mm256_extracti128_si256(units, 1);
            const __m256i forms = _mm256_i32gather_epi32(base, _mm256_cvtepu16_epi32(eight), 4);
            // kTwoBytes (bit 16) moved to each entry's sign bit.
            const auto two =
                static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_slli_epi32(forms, 15))));
            const unsigned lo = two & 0xFu;
            const unsigned hi = two >> 4;
            const __m256i pick = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(&kBytePicks[lo]))),
                _mm_load_si128(reinterpret_cast<const __m128i*>(&kBytePicks[hi])), 1);
            const __m256i bytes = _mm256_shuffle_epi8(forms, pick);
            // Four units give at most eight bytes; the 16-byte stores write
            // ahead into room that the units read have.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), _mm256_castsi256_si128(bytes));
            o += 4 + static_cast<std::size_t>(_mm_popcnt_u32(lo));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), _mm256_extracti128_si256(bytes, 1));
            o += 4 + static_cast<std::size_t>(_mm_popcnt_u32(hi));
        }
    }
    const std::uint16_t* table = platform::cp932::WideToSjisTable();
    for (; k < limit; ++k) {
        if (s[k] == 0) return o;
        o += PutUnit(table, s[k], out + o);
    }
    return o;
}

bool UseWidePaths() {
    static const bool wide = [] {
        __builtin_cpu_init();  // in case the first page comes before static constructors have run
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    }();
    return wide && gWidePathsAllowed.load(std::memory_order_relaxed);
}

#else

bool UseWidePaths() { return false; }
std::size_t CountUnitsWide(const unsigned char* p, std::size_t length) { return CountUnits(p, length); }
std::size_t DecodeUnitsWide(const unsigned char* p, std::size_t length, char16_t* out, std::size_t capacity) {
    return DecodeUnits(p, length, out, capacity);
}
std::size_t ConvertUnitsWide(const char16_t* s, std::size_t limit, char* out) { return ConvertUnits(s, limit, out); }

#endif

// Units of room that the wide decoder's block stores need behind a text.
constexpr std::size_t kStoreAhead = 32;

}  // namespace

char16_t* DecodeUtf8(const char* pageBuffer, int* count) {
    const auto* p = reinterpret_cast<const unsigned char*>(pageBuffer != nullptr ? pageBuffer : "");
    std::size_t length = std::strlen(reinterpret_cast<const char*>(p));
    const bool wide = UseWidePaths();
    std::size_t units = wide ? CountUnitsWide(p, length) : CountUnits(p, length);
    // Room behind the terminator for the block stores of the wide path.
    const std::size_t capacity = units + 1 + (wide ? kStoreAhead : 0);
    auto* out = static_cast<char16_t*>(AcquireBlock(capacity * sizeof(char16_t)));
    if (out == nullptr) {
        if (count != nullptr) *count = 0;
        return nullptr;
    }
    // Both passes step by the same rule: `written` equals `units`.
    std::size_t written = wide ? DecodeUnitsWide(p, length, out, capacity) : DecodeUnits(p, length, out, capacity);
    out[written] = 0;
    if (count != nullptr) *count = static_cast<int>(units);
    return out;
}

char* WideToShiftJis(const char16_t* text, int* count) {
    if (text == nullptr) return nullptr;
    // A text of ours is read in blocks up to its buffer's end; any other text
    // is first measured, unit by unit.
    std::size_t limit = LiveSize(text) / sizeof(char16_t);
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
    std::size_t written = UseWidePaths() ? ConvertUnitsWide(s, limit, out) : ConvertUnits(s, limit, out);
    out[written] = 0;
    if (count != nullptr) *count = static_cast<int>(written);
    return out;
}

void AllowWideDecoderPaths(bool allow) { gWidePathsAllowed.store(allow, std::memory_order_relaxed); }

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
