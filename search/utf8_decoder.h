// UTF-8 bytes to UTF-16 units by the tool's own one-to-three-byte rule: a
// byte below 0x80 is a unit of its own, 0xC0-0xDF begins a group of two,
// every other byte from 0x80 a group of three.
#pragma once
#include <cstddef>

namespace page_text {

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

// The units that the `length` bytes at `p` decode to.
std::size_t CountUnits(const unsigned char* p, std::size_t length);
// Decodes the `length` bytes at `p` into `out`; returns the units written.
// `capacity`: the units that `out` holds, the terminator's slot included.
std::size_t DecodeUnits(const unsigned char* p, std::size_t length, char16_t* out, std::size_t capacity);

}  // namespace page_text
