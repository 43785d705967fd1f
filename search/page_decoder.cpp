#include "search/page_decoder.h"

#include <cstddef>
#include <cstring>

#include "search/avx2_paths.h"
#include "search/codepage_converter.h"
#include "search/text_buffer_pool.h"
#include "search/utf8_decoder.h"

using page_text::AcquireBlock;
using page_text::ConvertPage;
using page_text::ConvertPageSsse3;
using page_text::ConvertPageWide;
using page_text::ConvertUnits;
using page_text::ConvertUnitsWide;
using page_text::CountUnits;
using page_text::CountUnitsWide;
using page_text::DecodeUnits;
using page_text::DecodeUnitsWide;
using page_text::HasSsse3;
using page_text::LiveSize;
using page_text::PageRoom;
using page_text::UseWidePaths;

namespace {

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

char* PageToShiftJis(const char* pageBuffer, std::size_t size, int* count) {
    const auto* p = reinterpret_cast<const unsigned char*>(pageBuffer != nullptr ? pageBuffer : "");
    if (pageBuffer == nullptr) size = 0;
    // No text is longer than its page, but for the second byte of a cut group.
    auto* out = static_cast<char*>(AcquireBlock(PageRoom(size)));
    if (out == nullptr) return nullptr;
    const std::size_t written = UseWidePaths() ? ConvertPageWide(p, size, out)
                                : HasSsse3()   ? ConvertPageSsse3(p, size, out)
                                               : ConvertPage(p, size, out);
    out[written] = 0;
    if (count != nullptr) *count = static_cast<int>(written);
    return out;
}
