// One item's history as the window 「順位の推移」 shows it: the chart's series
// (one point per day, the day's last run; a new line whenever the item's
// keywords change) and the table of its runs, newest first.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/chart.h"
#include "search/rank_history.h"

// The table's columns: 日時, エンジン, キーワード, 検索総数, 順位, 前回比, 状態.
constexpr int kHistoryColumnCount = 7;
using HistoryRow = std::array<std::string, kHistoryColumnCount>;  // Shift-JIS

struct ItemHistory {
    std::vector<platform::ChartSeries> series;
    std::vector<HistoryRow> rows;  // newest first
};

// The runs of the item numbered `itemNumber` at `url`. The number alone does
// not name an item: numbering starts again after everything was deleted. The
// chart keeps every line of the keywords of the latest run and the five most
// recent lines of other keywords; the table keeps every run.
ItemHistory BuildItemHistory(const std::vector<HistoryRun>& runs, std::int32_t itemNumber, std::string_view url);

// 前回比 of a run against the previous one of the same engine and keywords:
// "↑3" when it rose three places, "↓2", "→"; empty when either has no number.
std::string RankChange(const RankValue& previous, const RankValue& current);

// The point a run gives its day on the chart.
platform::ChartPoint ChartPointOf(const HistoryRun& run);
