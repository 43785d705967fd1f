// One item's history as the window 「順位の推移」 shows it: the chart's series
// (one point per day, the day's last sure run; a new line whenever the item's
// keywords change) and the table of its runs, newest first.
#pragma once
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/chart.h"
#include "platform/ui/list_row_source.h"
#include "search/rank_history.h"

// The table's columns: 日時, エンジン, キーワード, 検索総数, 順位, 前回比, 状態, 調べた件数.
constexpr int kHistoryColumnCount = 8;
using HistoryRow = std::array<std::string, kHistoryColumnCount>;  // Shift-JIS

// The table of an item's runs, newest first, kept compactly: a run costs a
// few dozen bytes, and its cells are made only when they are shown.
class HistoryTable : public platform::ListRowSource {
public:
    // A run of the item, in any order; Finish puts them in order.
    void Add(const HistoryRun& run);
    // Earliest first by date and time, runs of one minute in the order they
    // were added; works out each run's 前回比. Called once, after the last Add.
    void Finish();

    std::size_t size() const { return runs_.size(); }
    bool empty() const { return runs_.empty(); }
    // Row 0 is the newest run.
    HistoryRow operator[](std::size_t row) const;
    std::vector<HistoryRow> All() const;

    std::size_t RowCount() const override { return runs_.size(); }
    std::string Cell(std::size_t row, int col) const override;
    std::vector<std::string> WidthSamples(int col) const override;

private:
    friend struct HistoryTableAccess;
    static constexpr std::int16_t kNoChange = INT16_MIN;
    // The date and time are not kept as text: a line is read only when they
    // are "YYYY/MM/DD HH:MM", which the day and the minute give back exactly.
    struct Run {
        std::int32_t day;
        std::uint32_t texts;     // in texts_: the total, the rank and the depth, each ended by a zero byte
        std::uint32_t keywords;  // in keywords_
        std::uint32_t state;     // in states_
        std::int16_t minuteOfDay;
        std::int16_t rankNumber;
        std::int16_t change;  // places risen since the run before it; kNoChange when there is no figure
        std::int16_t depth;   // the results searched; 0: not known
        std::uint8_t engine;
        std::uint8_t rankKind;
    };
    struct Keywords {
        std::array<std::string, 3> words;
        std::string joined;  // as the table shows them
    };
    std::string_view Text(const Run& run, int which) const;  // 0 total, 1 rank, 2 depth
    static std::string DateTimeOf(const Run& run);
    RankValue RankOf(const Run& run) const;

    std::vector<Run> runs_;  // earliest first, once finished
    std::string texts_;
    std::vector<Keywords> keywords_;
    std::vector<std::string> states_;
    std::unordered_map<std::string, std::uint32_t> keywordIndex_, stateIndex_;
};

struct ItemHistory {
    std::vector<platform::ChartSeries> series;
    // For each series, for each of its points and then each of its later
    // runs, the row of the table that holds the run the mark stands for.
    std::vector<std::vector<int>> pointRows;
    HistoryTable rows;  // newest first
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
// The same from the history file at `path`, read once: only the item's runs
// are kept, in the table. False when the file exists and cannot be read
// (the table is then empty).
bool ReadItemTable(const std::string& path, std::int32_t itemNumber, std::string_view url, HistoryTable* table);
// The chart of the history's finished table over the days from `firstDay` to
// `lastDay`: only the runs of those days are looked at for the series and
// pointRows; newestDay is set as BuildItemHistory sets it.
void ChartItemHistory(std::int32_t firstDay, std::int32_t lastDay, ItemHistory* history);

// Which of an engine's runs of one day the chart and the exported file take:
// the last sure one (a place or 「-」), else the last unsure one, else the
// last; and the day's last run when it came after that one (it failed or was
// unsure), which the chart shows beside the point.
struct DayRuns {
    int point = -1;  // -1: no run yet
    int later = -1;  // -1: none
    // Takes the day's next run, `index` in the order they were made.
    void Take(int index, RankValue::Kind kind);
    RankValue::Kind pointKind = RankValue::Failed;
};
// The same over a day's runs, earliest first.
DayRuns PickDayRuns(const std::vector<RankValue::Kind>& kinds);

// One day of the item's history as a line of the exported file: each
// engine's rank text of the run DayRuns takes for that day, as stored; empty
// when the engine had no run that day. Days without any run have no line.
struct HistoryDayLine {
    std::int32_t day;
    std::string rank[kEngineCount];  // Shift-JIS
    bool operator==(const HistoryDayLine&) const = default;
};
std::vector<HistoryDayLine> HistoryDayLines(const std::vector<HistoryRun>& runs, std::int32_t itemNumber,
                                            std::string_view url, std::int32_t firstDay, std::int32_t lastDay);
std::vector<HistoryDayLine> HistoryDayLines(const HistoryTable& table, std::int32_t firstDay, std::int32_t lastDay);
// The exported file's bytes: a header, then "YYYY/MM/DD,rank,rank" a day,
// Shift-JIS, CR LF.
std::string HistoryCsvText(const std::vector<HistoryDayLine>& lines);

// 前回比 of a run against the previous one of the same engine and keywords:
// "↑3" when it rose three places, "↓2", "→"; empty when either has no number.
std::string RankChange(const RankValue& previous, const RankValue& current);

// The point a run gives its day on the chart.
platform::ChartPoint ChartPointOf(const HistoryRun& run);
