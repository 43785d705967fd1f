/*
 * Converts text between code page 932 and UTF-16 or UTF-8 through two lookup tables, filled from
 * iconv on first use and only read afterwards. UTF-8 passes through UTF-16 in both directions, so
 * the same tables decide which characters survive. An entry of 0 means there is no mapping; it
 * comes out as U+FFFD toward Unicode and as '?' toward code page 932. Sjis adds a cache on top, so
 * that converted literals can be handed out as plain pointers.
 */
#include "platform/codepage932.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace platform::cp932 {
namespace {

// toSjis is indexed by UTF-16 unit, toWide by a single byte or by lead << 8 | trail. U+3042 and
// 0x82A0 thus point at each other.
struct Tables {
    std::array<std::uint16_t, 65536> toSjis{};
    std::array<std::uint16_t, 65536> toWide{};
};

// iconv converts one character at a time here; done once, about 3 ms.
std::unique_ptr<Tables> BuildTables() {
    auto t = std::make_unique<Tables>();
    iconv_t enc = iconv_open("CP932", "UTF-16LE");
    iconv_t dec = iconv_open("UTF-16LE", "CP932");
    if (enc == reinterpret_cast<iconv_t>(-1) || dec == reinterpret_cast<iconv_t>(-1)) {
        // Without iconv's table only ASCII can be converted.
        for (unsigned b = 1; b < 0x80; ++b) {
            t->toSjis[b] = static_cast<std::uint16_t>(b);
            t->toWide[b] = static_cast<std::uint16_t>(b);
        }
        return t;
    }
    for (unsigned u = 1; u < 0x10000; ++u) {
        // Halves of surrogate pairs are not characters by themselves; their entries stay 0.
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        char in[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
        char out[8];
        char* ip = in;
        char* op = out;
        size_t il = 2, ol = sizeof out;
        // Returns the converter to its initial state, so a character that failed before cannot
        // affect this one.
        iconv(enc, nullptr, nullptr, nullptr, nullptr);
        // Only an outright failure leaves the entry at 0; a positive count, iconv's sign of an
        // inexact conversion, is accepted.
        if (iconv(enc, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) continue;
        size_t n = sizeof out - ol;
        // The size of the stored value carries the length: FromUtf16 writes one byte for values
        // below 0x100 and two for the rest.
        if (n == 1) {
            t->toSjis[u] = static_cast<unsigned char>(out[0]);
        } else if (n == 2) {
            t->toSjis[u] = static_cast<std::uint16_t>((static_cast<unsigned char>(out[0]) << 8) |
                                                      static_cast<unsigned char>(out[1]));
        }
    }
    // Gives 0, the mark for no mapping, unless the input decodes to exactly one UTF-16 unit.
    auto decode = [&](const char* in, size_t len) -> std::uint16_t {
        char buf[4];
        char* ip = const_cast<char*>(in);
        char* op = buf;
        size_t il = len, ol = sizeof buf;
        iconv(dec, nullptr, nullptr, nullptr, nullptr);
        if (iconv(dec, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || sizeof buf - ol != 2) return 0;
        return static_cast<std::uint16_t>(static_cast<unsigned char>(buf[0]) |
                                          (static_cast<unsigned char>(buf[1]) << 8));
    };
    for (unsigned b = 1; b < 0x100; ++b) {
        // A lead byte means nothing alone. Its entry stays 0, which ToUtf16 relies on for text cut
        // off after a lead byte.
        if (IsLeadByte(static_cast<unsigned char>(b))) continue;
        char c = static_cast<char>(b);
        t->toWide[b] = decode(&c, 1);
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            t->toWide[(lead << 8) | trail] = decode(pair, 2);
        }
    }
    iconv_close(enc);
    iconv_close(dec);
    return t;
}

const Tables& GetTables() {
    // The language runs this initialisation once even when several threads arrive together, so the
    // tables need no lock.
    static const std::unique_ptr<Tables> tables = BuildTables();
    return *tables;
}

}  // namespace

const std::uint16_t* WideToSjisTable() { return GetTables().toSjis.data(); }
const std::uint16_t* SjisToWideTable() { return GetTables().toWide.data(); }

// An unmapped pair uses up both bytes and gives a single U+FFFD. A lead byte at the very end has
// no trail byte, so it is looked up alone and gives U+FFFD too.
std::u16string ToUtf16(std::string_view sjis) {
    const std::uint16_t* table = SjisToWideTable();
    std::u16string out;
    out.reserve(sjis.size());
    for (std::size_t i = 0; i < sjis.size(); ++i) {
        auto b = static_cast<unsigned char>(sjis[i]);
        if (b < 0x80) {
            out.push_back(b);
        } else if (IsLeadByte(b) && i + 1 < sjis.size()) {
            unsigned code = (static_cast<unsigned>(b) << 8) | static_cast<unsigned char>(sjis[i + 1]);
            std::uint16_t u = table[code];
            out.push_back(u ? u : 0xFFFD);
            ++i;
        } else {
            std::uint16_t u = table[b];
            out.push_back(u ? u : 0xFFFD);
        }
    }
    return out;
}

// Conversion ends at the first zero unit, so nothing after an embedded NUL is kept.
std::string FromUtf16(std::u16string_view text) {
    const std::uint16_t* table = WideToSjisTable();
    std::string out;
    out.reserve(text.size() * 2);
    for (char16_t u : text) {
        if (u == 0) break;
        std::uint16_t v = table[u];
        if (v == 0) {
            out.push_back('?');
        } else if (v < 0x100) {
            out.push_back(static_cast<char>(v));
        } else {
            out.push_back(static_cast<char>(v >> 8));
            out.push_back(static_cast<char>(v & 0xFF));
        }
    }
    return out;
}

std::string ToUtf8(std::string_view sjis) {
    std::u16string wide = ToUtf16(sjis);
    std::string out;
    out.reserve(wide.size() * 3);
    for (char16_t u : wide) {
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            // Three bytes hold any 16-bit unit: U+3042 becomes E3 81 82.
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

std::string FromUtf8(std::string_view utf8) {
    std::u16string wide;
    wide.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        // A continuation byte beyond the end counts as 0, so a sequence cut short is not read past
        // the text.
        auto cont = [&](std::size_t k) -> unsigned {
            return i + k < utf8.size() ? (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu) : 0u;
        };
        if (b < 0x80) {
            wide.push_back(b);
            i += 1;
        } else if ((b & 0xE0) == 0xC0) {
            wide.push_back(static_cast<char16_t>(((b & 0x1F) << 6) | cont(1)));
            i += 2;
        } else if ((b & 0xF0) == 0xE0) {
            wide.push_back(static_cast<char16_t>(((b & 0x0F) << 12) | (cont(1) << 6) | cont(2)));
            i += 3;
        } else if ((b & 0xF8) == 0xF0) {
            wide.push_back(u'?');  // outside the basic plane: no code page 932 form
            i += 4;
        } else {
            wide.push_back(u'?');
            i += 1;
        }
    }
    return FromUtf16(wide);
}

// Finds the longest prefix of at most maxBytes that does not split a two-byte character. For the
// bytes 41 82 A0 and a limit of 2 it returns 1, because the pair would end at 3.
std::size_t WholeCharPrefix(std::string_view sjis, std::size_t maxBytes) {
    std::size_t i = 0;
    while (i < sjis.size()) {
        std::size_t step = IsLeadByte(static_cast<unsigned char>(sjis[i])) && i + 1 < sjis.size() ? 2 : 1;
        if (i + step > maxBytes) break;
        i += step;
    }
    return i;
}

}  // namespace platform::cp932

namespace platform {

// The returned pointer outlives the lock: map nodes do not move when others are inserted, and
// entries are neither changed nor removed. The cache is keyed by content, so equal literals share
// one conversion.
const char* Sjis(const char* utf8Literal) {
    static std::mutex mutex;
    static std::map<std::string, std::string, std::less<>> cache;
    std::lock_guard lock(mutex);
    auto it = cache.find(std::string_view(utf8Literal));
    if (it == cache.end()) {
        it = cache.emplace(utf8Literal, cp932::FromUtf8(utf8Literal)).first;
    }
    return it->second.c_str();
}

}  // namespace platform
