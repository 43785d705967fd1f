#include "search/total_hits.h"

#include <cstring>

#include "platform/base/codepage932.h"
#include "search/byte_search.h"

namespace {

// "約" opens the figure and "件" closes it; each is looked for at the 128 start
// positions that begin where the search starts.
constexpr char kAbout[] = "\x96\xF1";
constexpr char kItems[] = "\x8C\x8F";
constexpr std::size_t kMarkLength = 2;
constexpr std::size_t kWindow = 128;

const char* TotalMarker(Engine engine) {
    static const char* const yahoo = platform::Sjis("で検索した結果");
    static const char* const google = platform::Sjis("の検索結果");
    return engine == EngineGoogle ? google : yahoo;
}

// First position of a two-byte mark among the window's start positions from
// `from`, as an index into the text, or `length` when it is not there.
std::size_t FindInWindow(const char* text, std::size_t length, std::size_t from, const char* mark) {
    std::size_t span = length - from;
    if (span > kWindow - 1 + kMarkLength) span = kWindow - 1 + kMarkLength;
    std::size_t at = search_text::Find(text + from, span, mark, kMarkLength);
    return at == span ? length : from + at;
}

// The digits as a number, saturating as the C library's strtol does where long
// is 32 bits: whatever the width of long here.
std::int32_t DigitsValue(const char* digits) {
    constexpr std::int64_t kMax = 2147483647;
    std::int64_t value = 0;
    for (const char* d = digits; *d >= '0' && *d <= '9'; ++d) {
        value = value * 10 + (*d - '0');
        if (value > kMax) return static_cast<std::int32_t>(kMax);
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

int KeepDigits(char* text) {
    // Digits are only ever moved towards the front, so the text can be
    // rewritten in place; the walk stops within the 512-byte bound.
    int kept = 0;
    for (int r = 0; r < 511 && text[r] != 0; ++r) {
        char c = text[r];
        if (c >= '0' && c <= '9') text[kept++] = c;
    }
    text[kept] = 0;
    return kept;
}

TotalHitsResult ExtractTotalHits(Engine engine, const char* pageText, int length) {
    TotalHitsResult result;
    if (pageText == nullptr || length <= 0) return result;
    const auto len = static_cast<std::size_t>(length);
    const char* marker = TotalMarker(engine);
    std::size_t a = search_text::Find(pageText, len, marker, std::strlen(marker));
    if (a == len) return result;
    std::size_t figure = FindInWindow(pageText, len, a, kAbout);
    if (figure == len) figure = a;  // no "約": the figure runs from the marker
    std::size_t end = FindInWindow(pageText, len, figure, kItems);
    if (end == len) return result;
    std::size_t k = end - figure;  // below 128
    std::memcpy(result.digits, pageText + figure, k);
    result.digits[k] = 0;
    KeepDigits(result.digits);
    result.number = DigitsValue(result.digits);
    result.found = true;
    return result;
}
