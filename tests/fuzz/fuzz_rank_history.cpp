// Any history file: every line read back is written again as the same line
// and read back equal; the window's view of any item builds from what was read.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "search/rank_history.h"
#include "search/rank_history_view.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<HistoryRun> runs = ParseHistory(bytes);
    for (const HistoryRun& run : runs) {
        const std::vector<HistoryRun> again = ParseHistory(FormatHistoryLine(run.line));
        if (again.size() != 1 || !(again[0].line == run.line)) std::abort();
    }
    if (!runs.empty()) {
        const HistoryRun& first = runs.front();
        const ItemHistory shown = BuildItemHistory(runs, first.itemNumber, first.line.url);
        std::size_t points = 0;
        for (const auto& s : shown.series) points += s.points.size();
        if (shown.rows.empty() || points == 0 || points > shown.rows.size()) std::abort();
    }
    return 0;
}
