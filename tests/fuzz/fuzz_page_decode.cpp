// Any bytes a server can send, through the page decoding and conversion.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "search/page_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The page buffer always ends with a zero byte; a body can hold more zeros.
    std::vector<char> page(data, data + size);
    page.push_back('\0');
    int units = -1;
    char16_t* wide = DecodeUtf8(page.data(), &units);
    if (wide == nullptr || units < 0) std::abort();
    if (wide[units] != 0) std::abort();
    int length = -1;
    char* text = WideToShiftJis(wide, &length);
    if (text != nullptr) {
        if (length < 0 || static_cast<std::size_t>(length) > 2 * static_cast<std::size_t>(units)) std::abort();
        if (text[length] != '\0' || std::strlen(text) != static_cast<std::size_t>(length)) std::abort();
    }
    ReleaseText(wide);
    ReleaseText(text);
    return 0;
}
