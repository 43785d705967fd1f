#include "platform/base/codepage932.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace platform::cp932 {
namespace generated {
extern const std::uint16_t kWideToSjis[65536];
extern const std::uint16_t kSjisToWide[65536];
}  // namespace generated

// Built at build time from iconv's CP932 (tools/gen_cp932_tables.cpp).
const std::uint16_t* WideToSjisTable() { return generated::kWideToSjis; }
const std::uint16_t* SjisToWideTable() { return generated::kSjisToWide; }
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
    for (char16_t u : wide) AppendUtf8(out, u);
    return out;
}

void AppendUtf8(std::string& out, char16_t u) {
    if (u < 0x80) {
        out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (u >> 6)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (u >> 12)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

std::string FromUtf8(std::string_view utf8) {
    std::u16string wide;
    wide.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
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
