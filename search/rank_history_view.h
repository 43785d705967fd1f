// One item's history as the window 「順位の推移」 shows it: the chart's series
// (one point per day, the day's last run; a new line whenever the item's
// keywords change) and the table of its runs, newest first.
#pragma once
#include <array>
#include <climits>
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
    // For each series, for each of its points, the row of the table that
    // holds the run the point stands for.
    std::vector<std::vector<int>> pointRows;
    std::vector<HistoryRow> rows;  // newest first
    // The day of the item's newest run up to the last day charted (of any run
    // when all lie after it); INT32_MIN: none.
    std::int32_t newestDay = INT32_MIN;
};

// The words in place of a chart that has no point although the item has runs
// (all of them before the days shown): says so and names the newest run's
// date. Empty otherwise: the chart's usual words, or the chart itself.
std::string ChartMessage(const ItemHistory& history);

// The days the window shows: the last 30, the last 90, the last 365 ending
// today, or every day with a run.
enum class HistoryRange { Days30, Days90, Year, All };
// The first day shown of a range that ends on `today`; for All the earliest
// day there is.
std::int32_t RangeFirstDay(HistoryRange range, std::int32_t today);

// The runs of the item numbered `itemNumber` at `url`. The number alone does
// not name an item: numbering starts again after everything was deleted. The
// chart keeps every line of the keywords of the latest run and the five most
// recent lines of other keywords; the table keeps every run.
// Only the points of days from `firstDay` to `lastDay` are charted (a run
// dated after today, written while the clock was ahead, is left out); the
// table keeps every run.
ItemHistory BuildItemHistory(const std::vector<HistoryRun>& runs, std::int32_t itemNumber, std::string_view url,
                             std::int32_t firstDay = INT32_MIN, std::int32_t lastDay = INT32_MAX);

// One day of the item's history as a line of the exported file: each
// engine's rank text of that day's last run, as stored; empty when the engine
// had no run that day. Days without any run have no line.
struct HistoryDayLine {
    std::int32_t day;
    std::string rank[kEngineCount];  // Shift-JIS
    bool operator==(const HistoryDayLine&) const = default;
};
std::vector<HistoryDayLine> HistoryDayLines(const std::vector<HistoryRun>& runs, std::int32_t itemNumber,
                                            std::string_view url, std::int32_t firstDay, std::int32_t lastDay);
// The exported file's bytes: a header, then "YYYY/MM/DD,rank,rank" a day,
// Shift-JIS, CR LF.
std::string HistoryCsvText(const std::vector<HistoryDayLine>& lines);

// 前回比 of a run against the previous one of the same engine and keywords:
// "↑3" when it rose three places, "↓2", "→"; empty when either has no number.
std::string RankChange(const RankValue& previous, const RankValue& current);

// The point a run gives its day on the chart.
platform::ChartPoint ChartPointOf(const HistoryRun& run);
