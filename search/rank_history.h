// The rank history: every run's outcome, one line per engine, appended to
// KOVANTIS_history.csv beside the program and never rewritten. Shift-JIS,
// CR LF, a header line, fields quoted when they hold a comma, a double quote
// or a line break. Reading skips any line that is not one of ours.
#pragma once
#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "items/item_outcome.h"
#include "items/item_record.h"
#include "search/engines.h"
#include "search/rank_search.h"
#include "search/run_problem.h"

constexpr const char* kHistoryFileName = "KOVANTIS_history.csv";

// The fields of one line, as texts (Shift-JIS).
struct HistoryLine {
    std::string dateTime;    // "YYYY/MM/DD HH:MM", local time of the run's start
    std::string itemNumber;  // as the list shows it, "0000001"
    std::string title;
    std::string url;
    std::string keywords[3];  // as searched: a keyword the run did not use is empty
    Engine engine = EngineYahoo;
    std::string total;  // the figure's digits, or empty when none was read
    std::string rank;   // the rank cell's text: "5", "13?", "-" or "エラー"
    std::string state;  // "正常", or the engine's lines of the end message joined by " / "
    // 調べた件数: the results the engine's pages covered; empty when its first
    // page failed, or on a line written before the column.
    std::string depth;
    bool operator==(const HistoryLine&) const = default;
};

// The header line, CR LF included.
const std::string& HistoryHeaderLine();
// "YYYY/MM/DD HH:MM" of a time, in local time.
std::string HistoryDateTime(std::int64_t time);
// A line's date and time ("YYYY/MM/DD HH:MM") as the number YYYYMMDDHHMM,
// which orders as the times do; 0 for any other text.
std::int64_t HistoryMinuteOf(std::string_view dateTime);
// "正常" when there is no problem ("正常（SerpApi）" when the pages came
// through that service), else the problems' lines joined by " / ".
std::string HistoryState(const std::vector<RunProblem>& problems, const std::string& serviceName = {});
// A field as written: quoted, with its quotes doubled, when it holds a comma,
// a double quote, a carriage return or a line feed.
std::string HistoryField(std::string_view text);
// The whole line, CR LF included.
std::string FormatHistoryLine(const HistoryLine& line);

// The lines of one run, one per engine that ended, in run order.
std::vector<HistoryLine> RunHistoryLines(std::int64_t runStart, const ItemRecord& item,
                                         const RankSearchOutcome& outcome);
// Appends the run's lines to the history file at `path` in one write (with
// the header when the file is new or empty). False when they were not
// written; the file then holds what it held before.
bool AppendRunHistory(const std::string& path, std::int64_t runStart, const ItemRecord& item,
                      const RankSearchOutcome& outcome);
// The same for the line of one engine that ended.
bool AppendEngineHistory(const std::string& path, std::int64_t runStart, const ItemRecord& item, Engine engine,
                         const EngineOutcome& outcome);

// A rank field of the file read: "5", "13?", "-" or the error word.
bool ParseRankText(std::string_view text, RankValue* value);

// A line read back, with what its texts say.
struct HistoryRun {
    HistoryLine line;
    std::int32_t itemNumber = 0;
    std::int32_t day = 0;  // the date's day number (platform::DayNumber)
    int minuteOfDay = 0;
    RankValue rank;
    int depth = 0;  // the results the run searched (調べた件数) when the line names them; 0: not known
};

// Every well-formed line of `bytes`, in file order. The header, blank lines
// and damaged or foreign lines are skipped; none of them stops the reading.
std::vector<HistoryRun> ParseHistory(std::string_view bytes);
// The history file at `path`: false when it exists and cannot be read. A
// missing file is an empty history.
bool ReadHistory(const std::string& path, std::vector<HistoryRun>* runs);
// The runs of the item numbered `itemNumber` in the history file at `path`,
// as ReadHistory gives them, read block by block: the time goes with the
// file's size, the memory with the item's own lines.
bool ReadItemHistory(const std::string& path, std::int32_t itemNumber, std::vector<HistoryRun>* runs);
// The same runs handed to `take` one by one, in file order, none of them kept.
bool ForEachItemRun(const std::string& path, std::int32_t itemNumber, const std::function<void(HistoryRun&&)>& take);

// An item as its history lines name it: its number, its URL as typed and its
// keywords as a run searches them.
struct HistoryItemKey {
    std::int32_t number = 0;
    std::string url;
    std::array<std::string, 3> keywords;
};
HistoryItemKey HistoryKeyOf(const ItemRecord& item);

// An item's last run on each engine as the history remembers it, the run
// before it on the same engine (for 前回比), and when the item last ran.
struct LastRunCells {
    bool found[kEngineCount] = {};
    std::optional<std::string> total[kEngineCount];  // none: the run read no total
    RankValue rank[kEngineCount];
    ShownOutcome Outcome(int engine) const { return {found[engine], total[engine], rank[engine]}; }
    // The run before the last on each engine, of the same keywords.
    bool previousFound[kEngineCount] = {};
    std::optional<std::string> previousTotal[kEngineCount];
    RankValue previousRank[kEngineCount];
    ShownOutcome PreviousOutcome(int engine) const {
        return {previousFound[engine], previousTotal[engine], previousRank[engine]};
    }
    // The date and time of the item's last run on either engine, as the
    // lines give it ("YYYY/MM/DD HH:MM"); empty when it has none.
    std::string lastRunTime;
};

// No limit to the runs' dates.
constexpr std::int64_t kAnyTime = INT64_MAX;

// The history file at `path` read once, from its end backwards, for many
// items at once: (*cells)[i] gets, per engine, the last run of the item
// `keys[i]` names (its number and URL, and the same keywords, as 前回比
// compares runs): the latest line in file order whose date and time are not
// after `now`; and the line before it of the same engine. A line dated later
// (a clock that was ahead) is never a run here. An engine with no such line
// stays not found. The reading ends as soon as every item has both. A line
// may carry fields past the eleven it is read by. False when the file exists
// and cannot be read, or when `cancel` was set while reading (the cells are
// then incomplete).
bool ReadLastRuns(const std::string& path, const std::vector<HistoryItemKey>& keys, std::vector<LastRunCells>* cells,
                  const std::atomic<bool>* cancel = nullptr, std::int64_t now = kAnyTime);
