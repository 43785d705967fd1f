// UTF-16 units to code page 932 bytes, and a page's UTF-8 bytes straight to
// code page 932 in one pass.
#pragma once
#include <cstddef>
#include <cstdint>

#include "search/utf8_decoder.h"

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

// The code page 932 form of every unit, ready to be stored as two bytes: the
// first byte in bits 0-7, the second, if any, in bits 8-15 (a form has two
// bytes exactly when the entry is above 0xFF). A unit without a form has the
// space; the zero unit alone has 0.
const std::uint16_t* SjisStoreTable();

// Appends the form of unit `u` at out[o] (two bytes are written, one or two
// kept). False, with nothing kept, for the zero unit, which ends the text.
inline bool StoreUnit(const std::uint16_t* table, unsigned u, char* out, std::size_t& o) {
    const unsigned e = table[u];
    out[o] = static_cast<char>(e & 0xFF);
    out[o + 1] = static_cast<char>(e >> 8);
    o += static_cast<std::size_t>(e != 0) + static_cast<std::size_t>(e > 0xFF);
    return e != 0;
}

// Converts the one group at p[pos], whatever its bytes, a group cut by the
// end included (a byte the page does not have counts as zero), and steps
// behind it. False when the text has ended: at a zero byte or zero unit, or at
// a group that took in the terminator or ran past the end.
inline bool ConvertGroup(const std::uint16_t* table, const unsigned char* p, std::size_t size, std::size_t& pos,
                         char* out, std::size_t& o) {
    const unsigned b0 = p[pos];
    if (b0 == 0) return false;
    const std::size_t step = StepOf(b0);
    const unsigned b1 = step > 1 && pos + 1 < size ? p[pos + 1] : 0u;
    const unsigned b2 = step > 2 && b1 != 0 && pos + 2 < size ? p[pos + 2] : 0u;
    if (!StoreUnit(table, GroupUnit(b0, b1, b2), out, o)) return false;
    if ((step > 1 && b1 == 0) || (step > 2 && b2 == 0)) return false;
    pos += step;
    return pos < size;
}

// Converts the groups from p[pos] on while each begins with a byte from 0x80
// and has all its bytes inside the page; Japanese text is a run of them. Stops
// at a byte below 0x80 (a zero byte among them) or within three bytes of the
// page's end, with `pos` and `o` behind the groups converted. False when the
// text has ended.
inline bool ConvertGroupRun(const std::uint16_t* table, const unsigned char* p, std::size_t size, std::size_t& pos,
                            char* out, std::size_t& o) {
    while (pos + 3 <= size) {
        const unsigned b0 = p[pos];
        if (b0 < 0x80) return true;
        const unsigned b1 = p[pos + 1];
        const unsigned b2 = p[pos + 2];
        // A three-byte group of proper text; any other comes one step at a time.
        if ((b0 & 0xE0) == 0xC0 || (b1 & b2 & 0x80) == 0) {
            if (!ConvertGroup(table, p, size, pos, out, o)) return false;
            continue;
        }
        if (!StoreUnit(table, ((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F), out, o)) return false;
        pos += 3;
    }
    return true;
}

// Room that `out` needs for a page of `size` bytes: the text, the second byte
// of a form of a group cut by the end, and the terminator.
inline std::size_t PageRoom(std::size_t size) { return size + 2; }

// The bytes at `p` before the first zero byte among the `size` there (all of
// them when none is zero), decoded by the one-to-three-byte rule of
// utf8_decoder.h and converted unit by unit as ConvertUnits does, a leading
// byte order mark dropped: the text of ConvertUnits(DecodeUnits(...)) without
// the units in between. A group cut by the end takes zero for the bytes the
// text does not have. Reads nothing outside p[0, size); `out` has
// PageRoom(size) bytes. Returns the bytes written, terminator not counted.
std::size_t ConvertPage(const unsigned char* p, std::size_t size, char* out);

// ConvertPage resumed at p[pos], a group's first byte, with `o` bytes of text
// already in `out`. Returns the bytes written in all.
std::size_t ConvertPageFrom(const unsigned char* p, std::size_t size, std::size_t pos, char* out, std::size_t o);

// Where the text begins: behind a leading byte order mark (a first group that
// decodes to 0xFEFF or 0xFFFE), otherwise at 0.
std::size_t TextStart(const unsigned char* p, std::size_t size);

}  // namespace page_text
