// Any bytes a server can send, through the page decoding and conversion: both
// the wide and the plain paths, which must give the same texts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "search/page_decoder.h"

namespace {

struct Result {
    std::u16string units;
    std::string text;
    bool hasText;
};

Result Decode(const std::vector<char>& page) {
    int units = -1;
    char16_t* wide = DecodeUtf8(page.data(), &units);
    if (wide == nullptr || units < 0) std::abort();
    if (wide[units] != 0) std::abort();
    Result r{std::u16string(wide, static_cast<std::size_t>(units)), {}, false};
    int length = -1;
    char* text = WideToShiftJis(wide, &length);
    if (text != nullptr) {
        if (length < 0 || static_cast<std::size_t>(length) > 2 * static_cast<std::size_t>(units)) std::abort();
        if (text[length] != '\0' || std::strlen(text) != static_cast<std::size_t>(length)) std::abort();
        r.text.assign(text, static_cast<std::size_t>(length));
        r.hasText = true;
    }
    ReleaseText(wide);
    ReleaseText(text);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The page buffer always ends with a zero byte; a body can hold more zeros.
    std::vector<char> page(data, data + size);
    page.push_back('\0');
    AllowWideDecoderPaths(true);
    Result wide = Decode(page);
    AllowWideDecoderPaths(false);
    Result plain = Decode(page);
    AllowWideDecoderPaths(true);
    if (wide.units != plain.units || wide.text != plain.text || wide.hasText != plain.hasText) std::abort();
    return 0;
}
