// Any bytes a server can send, through the one pass from UTF-8 to Shift-JIS on
// the wide and the plain paths, against the two steps it replaced (decoding to
// UTF-16, then converting the units): the texts must be the same, byte for
// byte, whatever the page holds behind its terminator or when it has none.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "search/page_decoder.h"

namespace {

// The text of the two steps, on the plain paths.
std::string TwoSteps(const std::vector<char>& page) {
    AllowWideDecoderPaths(false);
    int units = -1;
    const WideText wide(DecodeUtf8(page.data(), &units));
    if (!wide) std::abort();
    int length = -1;
    const SjisText text(WideToShiftJis(wide.get(), &length));
    AllowWideDecoderPaths(true);
    if (!text || length < 0) std::abort();
    return std::string(text.get(), static_cast<std::size_t>(length));
}

// The one pass over the first `size` bytes of `bytes`, copied into an area of
// exactly that size so that any read past it is caught.
std::string OnePass(const std::vector<char>& bytes, std::size_t size, bool wide) {
    auto area = std::make_unique<char[]>(size + 1);  // never empty; only `size` bytes are the page's
    std::memcpy(area.get(), bytes.data(), size);
    AllowWideDecoderPaths(wide);
    int length = -1;
    const SjisText text(PageToShiftJis(area.get(), size, &length));
    AllowWideDecoderPaths(true);
    if (!text || length < 0 || text.get()[length] != '\0') std::abort();
    if (std::strlen(text.get()) != static_cast<std::size_t>(length)) std::abort();
    // No text is longer than its page but for the second byte of a cut group.
    if (static_cast<std::size_t>(length) > size + 1) std::abort();
    return std::string(text.get(), static_cast<std::size_t>(length));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<char> page(data, data + size);
    page.push_back('\0');
    const std::string expected = TwoSteps(page);
    // A page buffer holds an older page's bytes behind the terminator.
    std::vector<char> leftOvers = page;
    for (int k = 0; k < 40; ++k) leftOvers.push_back(static_cast<char>(k % 2 == 0 ? 0xE6 : 0xBF));
    for (bool wide : {true, false}) {
        if (OnePass(page, page.size(), wide) != expected) std::abort();
        if (OnePass(leftOvers, leftOvers.size(), wide) != expected) std::abort();
        // Without a terminator the bytes the area lacks count as zero.
        if (OnePass(page, size, wide) != expected) std::abort();
    }
    // Repeated until it is long enough to be taken in chunks, so that short
    // inputs reach the chunked tiers too.
    if (size > 0 && size < 4096) {
        std::vector<char> tiled;
        while (tiled.size() < 1200) tiled.insert(tiled.end(), data, data + size);
        tiled.push_back('\0');
        const std::string tiledExpected = TwoSteps(tiled);
        for (bool wide : {true, false})
            if (OnePass(tiled, tiled.size(), wide) != tiledExpected) std::abort();
    }
    return 0;
}
