#include "search/rank_history_view.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "platform/ui/chart_layout.h"
#include "res/screen_texts.h"

using platform::ChartMark;
using platform::ChartPoint;
using platform::ChartSeries;

namespace {

using Keywords = std::array<std::string, 3>;

Keywords KeywordsOf(const HistoryLine& line) { return {line.keywords[0], line.keywords[1], line.keywords[2]}; }

// The keywords as one text, as they were searched: joined by a space.
std::string JoinedKeywords(const Keywords& keywords) {
    std::string text;
    for (const std::string& k : keywords) {
        if (k.empty()) continue;
        if (!text.empty()) text += ' ';
        text += k;
    }
    return text;
}

// The point a day gets from a run's rank, and the results it searched.
ChartPoint PointOf(std::int32_t day, const RankValue& rank, int depth) {
    const int number = std::clamp(rank.number, 1, platform::kChartLowestRank);
    switch (rank.kind) {
        case RankValue::Number:
            return {day, number, ChartMark::Point};
        case RankValue::Uncertain:
            return {day, number, ChartMark::Hollow};
        case RankValue::NotFound:
            return {day, 0, ChartMark::OutOfRange, std::max(depth, 0)};
        case RankValue::Failed:
            break;
    }
    return {day, 0, ChartMark::Gap};
}

// The text of a rise in places, as the item list's 前回比 gives it.
std::string ChangeText(int rise) { return MoveText({RankMove::Places, rise}); }

}  // namespace

std::string RankChange(const RankValue& previous, const RankValue& current) {
    if (!previous.HasNumber() || !current.HasNumber()) return {};
    return ChangeText(previous.number - current.number);
}

ChartPoint ChartPointOf(const HistoryRun& run) { return PointOf(run.day, run.rank, run.depth); }

void DayRuns::Take(int index, RankValue::Kind kind) {
    const auto sure = [](RankValue::Kind k) { return k == RankValue::Number || k == RankValue::NotFound; };
    // A sure run stands for the day; an unsure one only over an unsure or a
    // failed one, a failed one only over a failed one.
    if (point < 0 || sure(kind) ||
        (!sure(pointKind) && (kind == RankValue::Uncertain || pointKind == RankValue::Failed))) {
        point = index;
        pointKind = kind;
        later = -1;
        return;
    }
    later = index;
}

DayRuns PickDayRuns(const std::vector<RankValue::Kind>& kinds) {
    DayRuns day;
    for (std::size_t i = 0; i < kinds.size(); ++i) day.Take(static_cast<int>(i), kinds[i]);
    return day;
}

// How many lines of keywords other than the latest the chart keeps.
constexpr std::size_t kOtherKeywordLines = 5;

std::string ChartMessage(const ItemHistory& history) {
    if (!history.series.empty() || history.newestDay == INT32_MIN) return {};
    const std::string date = platform::ChartDateLabel(history.newestDay, true);
    char text[256];
    std::snprintf(text, sizeof text, ScreenTextSjis(ScreenText::ChartNoneInRange), date.c_str());
    return text;
}

std::int32_t RangeFirstDay(HistoryRange range, std::int32_t today) {
    switch (range) {
        case HistoryRange::Days30:
            return today - 29;
        case HistoryRange::Days90:
            return today - 89;
        case HistoryRange::Year:
            return today - 364;
        case HistoryRange::All:
            break;
    }
    return INT32_MIN;
}

namespace {

// A field of the exported file, quoted when it holds a comma, a quote or a
// line break.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// The point's words when it is pointed at: date, engine, rank and total;
// for a 「-」 of known depth, how many results it was not within.
std::string PointTip(std::string_view dateTime, Engine engine, std::string_view rank, std::string_view total,
                     int notWithin) {
    const char* separator = ScreenTextSjis(ScreenText::HistoryTipSeparator);
    std::string tip = std::string(dateTime) + "\n" + EngineRowOf(engine).displayName + "\n";
    tip += std::string(ScreenTextSjis(ScreenText::HistoryColumnRank)) + separator + std::string(rank) + "\n";
    tip += std::string(ScreenTextSjis(ScreenText::HistoryColumnTotal)) + separator + std::string(total);
    if (notWithin > 0) {
        char line[128];
        std::snprintf(line, sizeof line, ScreenTextSjis(ScreenText::HistoryNotWithinDepth), notWithin);
        tip += "\n" + std::string(line);
    }
    return tip;
}

// The table of the item's runs among `runs`.
HistoryTable TableOf(const std::vector<HistoryRun>& runs, std::int32_t itemNumber, std::string_view url) {
    HistoryTable table;
    for (const HistoryRun& run : runs)
        if (run.itemNumber == itemNumber && run.line.url == url) table.Add(run);
    table.Finish();
    return table;
}

}  // namespace

std::string HistoryCsvText(const std::vector<HistoryDayLine>& lines) {
    std::string text = ScreenTextSjis(ScreenText::HistoryCsvHeader);
    text += "\r\n";
    for (const HistoryDayLine& line : lines) {
        text += platform::ChartDateLabel(line.day, true);
        for (const std::string& rank : line.rank) text += "," + CsvField(rank);
        text += "\r\n";
    }
    return text;
}

// ---------------------------------------------------------------------------
// The table

void HistoryTable::Add(const HistoryRun& run) {
    const HistoryLine& line = run.line;
    // Past 4 GB of one item's texts (no history holds that many runs) the
    // table takes no more.
    if (texts_.size() + line.total.size() + line.rank.size() + line.depth.size() + 3 > UINT32_MAX) return;
    Run r{};
    r.day = run.day;
    r.minuteOfDay = static_cast<std::int16_t>(run.minuteOfDay);
    r.texts = static_cast<std::uint32_t>(texts_.size());
    for (const std::string* text : {&line.total, &line.rank, &line.depth}) {
        texts_ += *text;
        texts_ += '\0';
    }
    // Runs mostly share the keywords and the state of the run before.
    const bool sameKeywords = !runs_.empty() && keywords_[runs_.back().keywords].words[0] == line.keywords[0] &&
                              keywords_[runs_.back().keywords].words[1] == line.keywords[1] &&
                              keywords_[runs_.back().keywords].words[2] == line.keywords[2];
    if (sameKeywords) {
        r.keywords = runs_.back().keywords;
    } else {
        std::string key = line.keywords[0] + '\0' + line.keywords[1] + '\0' + line.keywords[2];
        auto [k, added] = keywordIndex_.try_emplace(std::move(key), static_cast<std::uint32_t>(keywords_.size()));
        if (added) {
            Keywords& words = keywords_.emplace_back();
            words.words = KeywordsOf(line);
            words.joined = JoinedKeywords(words.words);
        }
        r.keywords = k->second;
    }
    if (!runs_.empty() && states_[runs_.back().state] == line.state) {
        r.state = runs_.back().state;
    } else {
        auto [st, added] = stateIndex_.try_emplace(line.state, static_cast<std::uint32_t>(states_.size()));
        if (added) states_.push_back(line.state);
        r.state = st->second;
    }
    // A rank text holds at most four digits.
    r.rankNumber = static_cast<std::int16_t>(std::clamp(run.rank.number, 0, 9999));
    r.rankKind = static_cast<std::uint8_t>(run.rank.kind);
    r.engine = static_cast<std::uint8_t>(line.engine);
    r.change = kNoChange;
    r.depth = static_cast<std::int16_t>(std::clamp(run.depth, 0, 9999));
    runs_.push_back(r);
}

void HistoryTable::Finish() {
    const auto earlier = [](const Run& a, const Run& b) {
        return a.day != b.day ? a.day < b.day : a.minuteOfDay < b.minuteOfDay;
    };
    // A file written in time order needs no sorting.
    if (!std::is_sorted(runs_.begin(), runs_.end(), earlier)) std::stable_sort(runs_.begin(), runs_.end(), earlier);
    // 前回比 against the run before of the same engine and keywords.
    std::unordered_map<std::uint64_t, RankValue> previous;
    for (Run& run : runs_) {
        const RankValue rank = RankOf(run);
        const std::uint64_t key = (static_cast<std::uint64_t>(run.keywords) << 8) | run.engine;
        const auto [before, first] = previous.try_emplace(key, rank);
        if (!first) {
            if (before->second.HasNumber() && rank.HasNumber())
                run.change = static_cast<std::int16_t>(before->second.number - rank.number);
            before->second = rank;
        }
    }
}

std::string_view HistoryTable::Text(const Run& run, int which) const {
    std::size_t at = run.texts;
    for (int i = 0; i < which; ++i) at = texts_.find('\0', at) + 1;
    const std::size_t end = texts_.find('\0', at);
    return std::string_view(texts_).substr(at, end - at);
}

std::string HistoryTable::DateTimeOf(const Run& run) {
    const platform::CivilDate d = platform::DateOfDay(run.day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", d.year, d.month, d.day, run.minuteOfDay / 60,
                  run.minuteOfDay % 60);
    return text;
}

RankValue HistoryTable::RankOf(const Run& run) const {
    return {static_cast<RankValue::Kind>(run.rankKind), run.rankNumber};
}

std::string HistoryTable::Cell(std::size_t row, int col) const {
    if (row >= runs_.size()) return {};
    const Run& run = runs_[runs_.size() - 1 - row];
    switch (col) {
        case 0:
            return DateTimeOf(run);
        case 1:
            return EngineRowOf(static_cast<Engine>(run.engine)).displayName;
        case 2:
            return keywords_[run.keywords].joined;
        case 3:
            return std::string(Text(run, 0));
        case 4:
            return std::string(Text(run, 1));
        case 5:
            return run.change == kNoChange ? std::string() : ChangeText(run.change);
        case 6:
            return states_[run.state];
        case 7:
            return std::string(Text(run, 2));
        default:
            return {};
    }
}

HistoryRow HistoryTable::operator[](std::size_t row) const {
    HistoryRow cells;
    for (int c = 0; c < kHistoryColumnCount; ++c) cells[static_cast<std::size_t>(c)] = Cell(row, c);
    return cells;
}

std::vector<HistoryRow> HistoryTable::All() const {
    std::vector<HistoryRow> rows;
    rows.reserve(runs_.size());
    for (std::size_t row = 0; row < runs_.size(); ++row) rows.push_back((*this)[row]);
    return rows;
}

std::vector<std::string> HistoryTable::WidthSamples(int col) const {
    std::vector<std::string> samples;
    std::set<std::string> seen;
    auto note = [&](std::string text) {
        if (seen.insert(text).second) samples.push_back(std::move(text));
    };
    switch (col) {
        case 3: {
            // Totals are digits: the longest stands for them all.
            std::string_view longest;
            for (const Run& run : runs_)
                if (Text(run, 0).size() > longest.size()) longest = Text(run, 0);
            if (!longest.empty()) note(std::string(longest));
            break;
        }
        case 4:
            for (const Run& run : runs_) note(std::string(Text(run, 1)));
            break;
        case 5:
            for (const Run& run : runs_)
                if (run.change != kNoChange) note(ChangeText(run.change));
            break;
        default:
            // Texts in the other columns are not fitted to, figures of digits aside.
            if (col >= 0 && col < kHistoryColumnCount)
                for (std::size_t row = 0; row < runs_.size() && row < 1000; ++row) note(Cell(row, col));
            break;
    }
    return samples;
}

bool ReadItemTable(const std::string& path, std::int32_t itemNumber, std::string_view url, HistoryTable* table) {
    *table = HistoryTable();
    const bool read = ForEachItemRun(path, itemNumber, [&](HistoryRun&& run) {
        if (run.line.url == url) table->Add(run);
    });
    if (!read) *table = HistoryTable();
    table->Finish();
    return read;
}

// What the chart and the exported file read of a finished table.
struct HistoryTableAccess {
    using Run = HistoryTable::Run;
    static const std::vector<Run>& Runs(const HistoryTable& t) { return t.runs_; }
    static std::string_view Total(const HistoryTable& t, const Run& run) { return t.Text(run, 0); }
    static std::string_view Rank(const HistoryTable& t, const Run& run) { return t.Text(run, 1); }
    static std::string DateTime(const Run& run) { return HistoryTable::DateTimeOf(run); }
    static RankValue RankOf(const HistoryTable& t, const Run& run) { return t.RankOf(run); }
    static ChartPoint PointOf(const HistoryTable& t, const Run& run) {
        return ::PointOf(run.day, t.RankOf(run), run.depth);
    }
    static const Keywords& KeywordsAt(const HistoryTable& t, std::uint32_t k) { return t.keywords_[k].words; }
};

void ChartItemHistory(std::int32_t firstDay, std::int32_t lastDay, ItemHistory* history) {
    using A = HistoryTableAccess;
    const HistoryTable& table = history->rows;
    const std::vector<A::Run>& runs = A::Runs(table);
    // Runs are earliest first: the newest up to the last day charted, else
    // (all lie after it) the newest of all.
    const auto pastLast =
        std::partition_point(runs.begin(), runs.end(), [lastDay](const A::Run& run) { return run.day <= lastDay; });
    history->newestDay = pastLast != runs.begin() ? std::prev(pastLast)->day
                         : runs.empty()           ? INT32_MIN
                                                  : runs.back().day;
    std::vector<ChartSeries> series;
    // One line of the chart per engine and stretch of unchanged keywords.
    std::vector<std::uint32_t> seriesKeywords;
    std::map<int, std::size_t> current;  // engine -> its series now
    std::set<std::uint32_t> keywordSets;
    // The index of each run the points stand for, per series, and of each
    // later run; the runs of the day each series is at.
    std::vector<std::vector<std::size_t>> pointRuns, laterRuns;
    std::vector<DayRuns> days;
    // A series' day is done: its later run, if any, is kept.
    auto endDay = [&](std::size_t s) {
        if (days[s].later < 0) return;
        const std::size_t index = static_cast<std::size_t>(days[s].later);
        series[s].later.push_back(A::PointOf(table, runs[index]));
        laterRuns[s].push_back(index);
    };

    // Runs are earliest first: the chosen days are the last stretch of them.
    const auto first =
        std::partition_point(runs.begin(), runs.end(), [firstDay](const A::Run& run) { return run.day < firstDay; });
    const std::size_t end = static_cast<std::size_t>(pastLast - runs.begin());
    for (std::size_t index = static_cast<std::size_t>(first - runs.begin()); index < end; ++index) {
        const A::Run& run = runs[index];
        const int engine = run.engine;
        keywordSets.insert(run.keywords);
        auto at = current.find(engine);
        if (at == current.end() || seriesKeywords[at->second] != run.keywords) {
            series.push_back({EngineRowOf(static_cast<Engine>(engine)).displayName, 0, {}, {}});
            seriesKeywords.push_back(run.keywords);
            pointRuns.emplace_back();
            laterRuns.emplace_back();
            days.emplace_back();
            current[engine] = series.size() - 1;
        }
        const std::size_t s = current[engine];
        ChartSeries& line = series[s];
        std::vector<std::size_t>& indexes = pointRuns[s];
        if (line.points.empty() || line.points.back().day != run.day) {
            if (!line.points.empty()) endDay(s);
            days[s] = DayRuns{};
            line.points.emplace_back();
            indexes.emplace_back();
        }
        // A later failed or unsure run never hides the day's sure one.
        days[s].Take(static_cast<int>(index), A::RankOf(table, run).kind);
        const std::size_t point = static_cast<std::size_t>(days[s].point);
        line.points.back() = A::PointOf(table, runs[point]);
        indexes.back() = point;
    }
    for (std::size_t s = 0; s < series.size(); ++s) endDay(s);

    // The chart keeps the lines of the keywords searched last and the few most
    // recent others: keywords changed every day would bury it under legends.
    if (!series.empty()) {
        const std::uint32_t latest = runs.back().keywords;
        std::vector<std::size_t> others;
        for (std::size_t i = 0; i < series.size(); ++i)
            if (seriesKeywords[i] != latest) others.push_back(i);
        if (others.size() > kOtherKeywordLines) {
            // Most recent first: by the last day drawn, a later line before an earlier one.
            std::stable_sort(others.begin(), others.end(), [&](std::size_t a, std::size_t b) {
                return series[a].points.back().day > series[b].points.back().day;
            });
            std::vector<bool> keep(series.size(), true);
            for (std::size_t k = kOtherKeywordLines; k < others.size(); ++k) keep[others[k]] = false;
            std::vector<ChartSeries> kept;
            std::vector<std::uint32_t> keptKeywords;
            std::vector<std::vector<std::size_t>> keptRuns, keptLater;
            for (std::size_t i = 0; i < series.size(); ++i) {
                if (!keep[i]) continue;
                kept.push_back(std::move(series[i]));
                keptKeywords.push_back(seriesKeywords[i]);
                keptRuns.push_back(std::move(pointRuns[i]));
                keptLater.push_back(std::move(laterRuns[i]));
            }
            series = std::move(kept);
            seriesKeywords = std::move(keptKeywords);
            pointRuns = std::move(keptRuns);
            laterRuns = std::move(keptLater);
        }
    }

    for (std::size_t i = 0; i < series.size(); ++i) {
        ChartSeries& line = series[i];
        line.colour = static_cast<int>(i);
        // Once the item has had more than one set of keywords, the legend says which.
        if (keywordSets.size() > 1)
            line.label += std::string(ScreenTextSjis(ScreenText::KeywordsOpen)) +
                          JoinedKeywords(A::KeywordsAt(table, seriesKeywords[i])) +
                          ScreenTextSjis(ScreenText::KeywordsClose);
        // The words of the marks alone, the points' then the later runs': a
        // replaced run of a day has none.
        for (const std::vector<std::size_t>* indexes : {&pointRuns[i], &laterRuns[i]}) {
            for (std::size_t index : *indexes) {
                const A::Run& run = runs[index];
                const bool notFound = A::RankOf(table, run).kind == RankValue::NotFound;
                line.tips.push_back(PointTip(A::DateTime(run), static_cast<Engine>(run.engine), A::Rank(table, run),
                                             A::Total(table, run), notFound ? run.depth : 0));
            }
        }
    }

    // The table is newest first: run i is its row size - 1 - i.
    std::vector<std::vector<int>> pointRows;
    for (std::size_t s = 0; s < pointRuns.size(); ++s) {
        std::vector<int>& rows = pointRows.emplace_back();
        for (const std::vector<std::size_t>* indexes : {&pointRuns[s], &laterRuns[s]})
            for (std::size_t i : *indexes) rows.push_back(static_cast<int>(runs.size() - 1 - i));
    }
    history->series = std::move(series);
    history->pointRows = std::move(pointRows);
}

ItemHistory BuildItemHistory(const std::vector<HistoryRun>& runs, std::int32_t itemNumber, std::string_view url,
                             std::int32_t firstDay, std::int32_t lastDay) {
    ItemHistory history;
    history.rows = TableOf(runs, itemNumber, url);
    ChartItemHistory(firstDay, lastDay, &history);
    return history;
}

std::vector<HistoryDayLine> HistoryDayLines(const HistoryTable& table, std::int32_t firstDay, std::int32_t lastDay) {
    using A = HistoryTableAccess;
    std::vector<HistoryDayLine> lines;
    const std::vector<A::Run>& runs = A::Runs(table);
    DayRuns days[kEngineCount];
    for (std::size_t index = 0; index < runs.size(); ++index) {
        const A::Run& run = runs[index];
        if (run.day < firstDay || run.day > lastDay || run.engine >= kEngineCount) continue;
        if (lines.empty() || lines.back().day != run.day) {
            lines.push_back({run.day, {}});
            for (DayRuns& day : days) day = DayRuns{};
        }
        // Runs come earliest first: a later failed or unsure run leaves the day's sure one.
        DayRuns& day = days[run.engine];
        day.Take(static_cast<int>(index), A::RankOf(table, run).kind);
        lines.back().rank[run.engine] = std::string(A::Rank(table, runs[static_cast<std::size_t>(day.point)]));
    }
    return lines;
}

std::vector<HistoryDayLine> HistoryDayLines(const std::vector<HistoryRun>& runs, std::int32_t itemNumber,
                                            std::string_view url, std::int32_t firstDay, std::int32_t lastDay) {
    return HistoryDayLines(TableOf(runs, itemNumber, url), firstDay, lastDay);
}
