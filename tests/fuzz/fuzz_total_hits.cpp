// Any page text through the total hit count of both engines.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "search/total_hits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy so that any read past the text is caught.
    std::vector<char> text(data, data + size);
    for (Engine engine : {EngineYahoo, EngineGoogle}) {
        TotalHitsResult r = ExtractTotalHits(engine, text.data(), static_cast<int>(text.size()));
        if (r.found) {
            std::size_t n = strnlen(r.digits, sizeof r.digits);
            if (n >= sizeof r.digits) std::abort();
            for (std::size_t i = 0; i < n; ++i)
                if (r.digits[i] < '0' || r.digits[i] > '9') std::abort();
            if (r.number < 0) std::abort();
        }
    }
    return 0;
}
