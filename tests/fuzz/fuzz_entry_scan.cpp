// Any page text through the entry scan of both engines, with the CSV lines
// written to a scratch file.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/system/file_streams.h"
#include "search/entry_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/kovantis-fuzz-scan-" + std::to_string(getpid()) + ".csv";
    std::vector<char> text(data, data + size);
    for (Engine engine : {EngineYahoo, EngineGoogle}) {
        platform::CStream* csv = platform::FOpen(path.c_str(), "w");
        std::int32_t counter = 0, rank = 0;
        // Two pages in a row, as a run scans them.
        for (int page = 0; page < 2; ++page) {
            std::int32_t before = counter;
            ScanResultHosts(engine, text.data(), static_cast<int>(text.size()), csv, "example", counter, rank);
            if (counter < before || counter - before > 10) std::abort();
            if (rank < 0 || rank > counter) std::abort();
        }
        platform::FClose(csv);
    }
    return 0;
}
