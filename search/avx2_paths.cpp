#include "search/avx2_paths.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/base/codepage932.h"
#include "search/codepage_converter.h"
#include "search/page_decoder.h"
#include "search/utf8_decoder.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define KOVANTIS_WIDE_PATHS 1
#include <immintrin.h>
#endif

namespace {
std::atomic<bool> gWidePathsAllowed{true};
}  // namespace

void AllowWideDecoderPaths(bool allow) { gWidePathsAllowed.store(allow, std::memory_order_relaxed); }

namespace page_text {

// Pages alternate between ASCII markup and short Japanese runs tens of
// thousands of times, and every switch costs a mispredicted branch in the
// plain paths. The paths below treat a block the same way whatever it holds:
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
        const std::uint16_t* table = platform::cp932::WideToSjisBestFitTable();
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
    const std::uint16_t* table = platform::cp932::WideToSjisBestFitTable();
    for (; k < limit; ++k) {
        if (s[k] == 0) return o;
        o += PutUnit(table, s[k], out + o);
    }
    return o;
}

// Pages are mostly proper text: ASCII and three-byte groups (a lead
// 0xE0-0xEF, two continuation bytes). A chunk of such text goes in three
// passes, none with a branch on where a run of Japanese text begins or ends:
// the bytes are classified sixteen at a time and copied with their
// continuation bytes zeroed; each group's form is looked up and laid over its
// lead and first continuation byte (a one-byte form leaves a zero behind it);
// the zeros are then squeezed out sixteen bytes at a time. A chunk with any
// other byte, a zero unit or the terminator goes one group at a time by the
// plain rules, so the quirks of improper text stay exactly theirs.
constexpr std::size_t kChunk = 256;

// For every 8-bit mask, the positions of its set bits in order, one per byte.
constexpr std::array<std::uint64_t, 256> MakeSetBits() {
    std::array<std::uint64_t, 256> bits{};
    for (unsigned m = 0; m < 256; ++m) {
        unsigned n = 0;
        for (unsigned k = 0; k < 8; ++k)
            if ((m >> k) & 1u) bits[m] |= static_cast<std::uint64_t>(k) << (8 * n++);
    }
    return bits;
}
constexpr std::array<std::uint64_t, 256> kSetBits = MakeSetBits();

constexpr std::array<std::uint8_t, 256> MakeBitCounts() {
    std::array<std::uint8_t, 256> counts{};
    for (unsigned m = 0; m < 256; ++m)
        for (unsigned k = 0; k < 8; ++k) counts[m] = static_cast<std::uint8_t>(counts[m] + ((m >> k) & 1u));
    return counts;
}
constexpr std::array<std::uint8_t, 256> kBitCounts = MakeBitCounts();

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;

// Shuffles that keep the bytes of an 8-byte half whose bits are clear in an
// 8-bit mask of the bytes to drop: the low half's by that mask, then the high
// half's (its bytes 8-15) at 256 + mask. With the counts of bytes kept.
constexpr std::array<std::uint64_t, 512> MakeKeptPicks() {
    std::array<std::uint64_t, 512> picks{};
    for (unsigned m = 0; m < 256; ++m) {
        picks[m] = kSetBits[~m & 0xFFu];
        picks[256 + m] = picks[m] + 8 * kEveryByte;
    }
    return picks;
}
constexpr std::array<std::uint64_t, 512> kKeptPicks = MakeKeptPicks();

constexpr std::array<std::uint8_t, 256> MakeKeptCounts() {
    std::array<std::uint8_t, 256> counts{};
    for (unsigned m = 0; m < 256; ++m) counts[m] = static_cast<std::uint8_t>(8 - kBitCounts[m]);
    return counts;
}
constexpr std::array<std::uint8_t, 256> kKeptCounts = MakeKeptCounts();

// A three-byte group read as a little-endian word (its lead in the low byte)
// gives, with a mask, a multiplication and a shift, an index into a table
// that holds the form of its unit: the multiplication moves the lead's low
// four bits and the other two bytes' low six bits each into 18 bits without
// two of them meeting (every one of the 65,536 has its own index). Fewer steps
// per character than putting the unit together.
inline unsigned SpreadIndex(std::uint32_t x) { return ((x & 0x3F3F0Fu) * 0x20041u) >> 14; }
constexpr std::size_t kSpreadEntries = 0x40000;

// SjisStoreTable's forms by SpreadIndex; indices that no unit has hold 0.
const std::uint16_t* SjisSpreadTable() {
    static const std::uint16_t* const spread = [] {
        const std::uint16_t* table = SjisStoreTable();
        auto* t = new std::uint16_t[kSpreadEntries]();  // never destroyed: used until exit
        for (std::uint32_t u = 0; u < 0x10000; ++u) {
            const std::uint32_t x = (u >> 12) | (((u >> 6) & 0x3Fu) << 8) | ((u & 0x3Fu) << 16);
            t[SpreadIndex(x)] = table[u];
        }
        return t;
    }();
    return spread;
}

#define KOVANTIS_SSSE3 __attribute__((target("ssse3")))

// What the first pass finds in a chunk, for each 64-byte word. Every byte from
// 0x80 that is no continuation byte is taken as the lead of a three-byte
// group, which is what the plain rules make of 0xE0-0xFF; the chunk is proper
// text when each is followed by two continuation bytes and no other
// continuation byte is there, and it has neither a zero byte nor a two-byte
// lead.
struct ChunkMasks {
    std::uint64_t high[kChunk / 64];  // bytes from 0x80
    std::uint64_t cont[kChunk / 64];  // continuation bytes, 0x80-0xBF
    bool odd;                         // a zero byte or a two-byte lead (0xC0-0xDF) anywhere
};

// The rest of the first pass, from the masks of the chunk at q: true when it
// is proper text, with the places of its leads in order in leads[0, n) and
// in `carry` the continuation bytes that its last group takes in behind it.
KOVANTIS_SSSE3 __attribute__((always_inline)) inline bool ListLeads(const unsigned char* q, const ChunkMasks& m,
                                                                    unsigned char* leads, std::size_t& count,
                                                                    std::uint64_t& behindBytes) {
    // Kept in registers: the stores into `leads` could otherwise change them.
    std::size_t n = 0;
    std::uint64_t carry = 0;  // continuation bytes that a word's last group reaches into the next
    std::uint64_t leadWords[kChunk / 64];
    std::uint64_t wrong = static_cast<std::uint64_t>(m.odd);
#pragma GCC unroll 4
    for (std::size_t w = 0; w < kChunk / 64; ++w) {
        const std::uint64_t lead = m.high[w] & ~m.cont[w];
        leadWords[w] = lead;
        // The two continuation bytes of each lead, and no other.
        wrong |= m.cont[w] ^ ((lead << 1) | (lead << 2) | carry);
        carry = (lead >> 62) | (lead >> 63);
    }
    // A group cut by the chunk's end takes one or two continuation bytes behind it.
    const std::uint64_t behind = static_cast<std::uint64_t>((q[kChunk] & 0xC0u) == 0x80u) |
                                 (static_cast<std::uint64_t>((q[kChunk + 1] & 0xC0u) == 0x80u) << 1);
    wrong |= carry & ~behind;
    // The leads' places in order, eight bits of the masks at a time.
    const auto* bytes = reinterpret_cast<const unsigned char*>(leadWords);
#pragma GCC unroll 32
    for (std::size_t s = 0; s < kChunk / 8; ++s) {
        const unsigned bits = bytes[s];
        const std::uint64_t at = kSetBits[bits] + 8 * s * kEveryByte;
        std::memcpy(leads + n, &at, 8);
        n += kBitCounts[bits];
    }
    count = n;
    behindBytes = carry;
    return wrong == 0;
}

// The bytes of the page that a proper chunk takes in: kChunk and the
// continuation bytes of a group cut by its end.
inline std::size_t TakenIn(std::uint64_t carry) { return kChunk + (carry & 1u) + (carry >> 1); }

// The second pass: each group's form laid over its lead and first
// continuation byte in `room`, which holds the chunk with its continuation
// bytes zeroed. False at a zero unit, which ends the text.
KOVANTIS_SSSE3 __attribute__((always_inline)) inline bool LayForms(const std::uint16_t* spread, const unsigned char* q,
                                                                   unsigned char* room, unsigned char* leads,
                                                                   std::size_t n) {
    // Four at a time; the places past the last lead do the last lead again.
    std::memset(leads + n, leads[n == 0 ? 0 : n - 1], 4);
    unsigned noForm = 0;
    for (std::size_t k = 0; k < n; k += 4) {
#pragma GCC unroll 4
        for (std::size_t j = k; j < k + 4; ++j) {
            const unsigned i = leads[j];
            std::uint32_t x;
            std::memcpy(&x, q + i, 4);
            const std::uint16_t e = spread[SpreadIndex(x)];
            std::memcpy(room + i, &e, 2);
            noForm |= e - 1u;  // wraps round for the zero unit
        }
    }
    return (noForm >> 16) == 0;
}

// The same with the unit put together by one instruction.
KOVANTIS_WIDE inline bool LayFormsWide(const std::uint16_t* table, const unsigned char* q, unsigned char* room,
                                       unsigned char* leads, std::size_t n) {
    std::memset(leads + n, leads[n == 0 ? 0 : n - 1], 4);
    unsigned noForm = 0;
    for (std::size_t k = 0; k < n; k += 4) {
#pragma GCC unroll 4
        for (std::size_t j = k; j < k + 4; ++j) {
            const unsigned i = leads[j];
            std::uint32_t x;
            std::memcpy(&x, q + i, 4);
            // The lead's low four bits, then the low six of each other byte.
            const std::uint16_t e = table[_pext_u32(__builtin_bswap32(x), 0x0F3F3F00u)];
            std::memcpy(room + i, &e, 2);
            noForm |= e - 1u;
        }
    }
    return (noForm >> 16) == 0;
}

// The first two passes over one chunk of kChunk bytes at q, a group's first
// byte, with at least 16 bytes of the page behind it: `room` (kChunk + 16
// bytes) gets the chunk's text with zeros to be squeezed out. Returns the
// bytes of the page it takes in, or 0 when it is not made of proper text only.
KOVANTIS_SSSE3 std::size_t PrepareChunkSsse3(const std::uint16_t* spread, const unsigned char* q, unsigned char* room) {
    const __m128i top3 = _mm_set1_epi8(static_cast<char>(0xE0));
    const __m128i lead2 = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i contTop = _mm_set1_epi8(-64);
    __m128i least = _mm_set1_epi8(-1);
    __m128i twoByte = _mm_setzero_si128();
    ChunkMasks m;
#pragma GCC unroll 4
    for (std::size_t w = 0; w < kChunk / 64; ++w) {
        std::uint64_t high = 0, cont = 0;
#pragma GCC unroll 4
        for (std::size_t h = 0; h < 64; h += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 64 * w + h));
            // As signed bytes, continuation bytes are below -64.
            const __m128i c = _mm_cmpgt_epi8(contTop, v);
            high |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v))) << h;
            cont |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(c))) << h;
            least = _mm_min_epu8(least, v);
            twoByte = _mm_or_si128(twoByte, _mm_cmpeq_epi8(_mm_and_si128(v, top3), lead2));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(room + 64 * w + h), _mm_andnot_si128(c, v));
        }
        m.high[w] = high;
        m.cont[w] = cont;
    }
    m.odd = _mm_movemask_epi8(_mm_or_si128(twoByte, _mm_cmpeq_epi8(least, _mm_setzero_si128()))) != 0;
    alignas(8) unsigned char leads[kChunk + 8];
    std::size_t n = 0;
    std::uint64_t carry = 0;
    if (!ListLeads(q, m, leads, n, carry)) return 0;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(room + kChunk), _mm_setzero_si128());
    return LayForms(spread, q, room, leads, n) ? TakenIn(carry) : 0;
}

// The last pass: the text of a prepared chunk, its zeros squeezed out, to
// out[o]. It comes one chunk later, once the lookups' stores into `room` have
// left the store buffer: a wide load over narrow stores still in flight waits
// for all of them.
KOVANTIS_SSSE3 __attribute__((always_inline)) inline void EmitChunk(const unsigned char* room, char* out,
                                                                    std::size_t& written) {
    // Kept in a register: the stores through `out` could otherwise change it.
    std::size_t o = written;
    const __m128i zero = _mm_setzero_si128();
#pragma GCC unroll 4
    for (std::size_t b = 0; b < kChunk; b += 16) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(room + b));
        const auto drop = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(t, zero)));
        const std::size_t lo = drop & 0xFFu;
        const std::size_t hi = drop >> 8;
        const __m128i pick = _mm_castpd_si128(
            _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kKeptPicks[lo]))),
                         reinterpret_cast<const double*>(&kKeptPicks[256 + hi])));
        const __m128i packed = _mm_shuffle_epi8(t, pick);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + o), packed);
        o += kKeptCounts[lo];
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + o), _mm_unpackhi_epi64(packed, packed));
        o += kKeptCounts[hi];
    }
    // The second byte of the form of a group cut by the end, if it has one.
    out[o] = static_cast<char>(room[kChunk]);
    written = o + static_cast<std::size_t>(room[kChunk] != 0);
}

KOVANTIS_SSSE3 void EmitChunkSsse3(const unsigned char* room, char* out, std::size_t& o) { EmitChunk(room, out, o); }

// The first pass 32 bytes at a time.
KOVANTIS_WIDE std::size_t PrepareChunkWide(const std::uint16_t* table, const unsigned char* q, unsigned char* room) {
    const __m256i top3 = _mm256_set1_epi8(static_cast<char>(0xE0));
    const __m256i lead2 = _mm256_set1_epi8(static_cast<char>(0xC0));
    const __m256i contTop = _mm256_set1_epi8(-64);
    __m256i least = _mm256_set1_epi8(-1);
    __m256i twoByte = _mm256_setzero_si256();
    ChunkMasks m;
#pragma GCC unroll 4
    for (std::size_t w = 0; w < kChunk / 64; ++w) {
        std::uint64_t high = 0, cont = 0;
#pragma GCC unroll 2
        for (std::size_t h = 0; h < 64; h += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 64 * w + h));
            const __m256i c = _mm256_cmpgt_epi8(contTop, v);
            high |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(v))) << h;
            cont |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(c))) << h;
            least = _mm256_min_epu8(least, v);
            twoByte = _mm256_or_si256(twoByte, _mm256_cmpeq_epi8(_mm256_and_si256(v, top3), lead2));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(room + 64 * w + h), _mm256_andnot_si256(c, v));
        }
        m.high[w] = high;
        m.cont[w] = cont;
    }
    m.odd = !_mm256_testz_si256(_mm256_or_si256(twoByte, _mm256_cmpeq_epi8(least, _mm256_setzero_si256())),
                                _mm256_set1_epi8(-1));
    alignas(8) unsigned char leads[kChunk + 8];
    std::size_t n = 0;
    std::uint64_t carry = 0;
    if (!ListLeads(q, m, leads, n, carry)) return 0;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(room + kChunk), _mm_setzero_si128());
    // Gathering the groups' bytes and forms eight at a time was slower here.
    return LayFormsWide(table, q, room, leads, n) ? TakenIn(carry) : 0;
}

KOVANTIS_WIDE void EmitChunkWide(const unsigned char* room, char* out, std::size_t& o) { EmitChunk(room, out, o); }

// The chunked pass over the page, the rest (and any chunk of other text) by
// the plain rules. Its steps are the tier's own functions.
template <std::size_t (*Prepare)(const std::uint16_t*, const unsigned char*, unsigned char*),
          void (*Emit)(const unsigned char*, char*, std::size_t&)>
std::size_t ConvertPageChunked(const std::uint16_t* forms, const unsigned char* p, std::size_t size, char* out) {
    const std::uint16_t* table = SjisStoreTable();
    alignas(16) unsigned char rooms[2][kChunk + 16];
    unsigned next = 0;     // the room for the next chunk
    bool pending = false;  // the other room holds a chunk not yet written
    std::size_t pos = TextStart(p, size);
    std::size_t o = 0;
    // Less is written than taken in (o <= pos), and no store reaches more than
    // 16 bytes beyond the chunk: the stores stay inside the room of the page.
    while (pos + kChunk + 16 <= size) {
        const std::size_t taken = Prepare(forms, p + pos, rooms[next]);
        if (pending) Emit(rooms[next ^ 1u], out, o);
        pending = taken != 0;
        if (pending) {
            pos += taken;
            next ^= 1u;
            continue;
        }
        for (const std::size_t end = pos + kChunk; pos < end;) {
            if (!ConvertGroup(table, p, size, pos, out, o)) return o;
        }
    }
    if (pending) Emit(rooms[next ^ 1u], out, o);
    return ConvertPageFrom(p, size, pos, out, o);
}

std::size_t ConvertPageSsse3(const unsigned char* p, std::size_t size, char* out) {
    return ConvertPageChunked<PrepareChunkSsse3, EmitChunkSsse3>(SjisSpreadTable(), p, size, out);
}

std::size_t ConvertPageWide(const unsigned char* p, std::size_t size, char* out) {
    return ConvertPageChunked<PrepareChunkWide, EmitChunkWide>(SjisStoreTable(), p, size, out);
}

bool HasSsse3() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3");
    }();
    return has;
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
std::size_t ConvertPageWide(const unsigned char* p, std::size_t size, char* out) { return ConvertPage(p, size, out); }
bool HasSsse3() { return false; }
std::size_t ConvertPageSsse3(const unsigned char* p, std::size_t size, char* out) { return ConvertPage(p, size, out); }

#endif

}  // namespace page_text
