// UTF-16 units to code page 932 bytes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace page_text {

// One unit, without a branch on its kind: the table gives units below 0x80
// themselves, and a unit without a form (not even by best fit) becomes a space.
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
std::size_t ConvertUnits(const char16_t* s, std::size_t limit, char* out);

}  // namespace page_text
