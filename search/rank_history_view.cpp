#include "search/rank_history_view.h"

#include <algorithm>
#include <cstdio>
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

// Earlier first; runs of the same minute keep their order in the file.
bool Earlier(const HistoryRun* a, const HistoryRun* b) {
    if (a->day != b->day) return a->day < b->day;
    return a->minuteOfDay < b->minuteOfDay;
}

}  // namespace

std::string RankChange(const RankValue& previous, const RankValue& current) {
    if (!previous.HasNumber() || !current.HasNumber()) return {};
    const int rise = previous.number - current.number;
    if (rise == 0) return ScreenTextSjis(ScreenText::RankSame);
    return std::string(ScreenTextSjis(rise > 0 ? ScreenText::RankUp : ScreenText::RankDown)) +
           std::to_string(rise > 0 ? rise : -rise);
}

ChartPoint ChartPointOf(const HistoryRun& run) {
    const int rank = std::clamp(run.rank.number, 1, platform::kChartLowestRank);
    switch (run.rank.kind) {
        case RankValue::Number:
            return {run.day, rank, ChartMark::Point};
        case RankValue::Uncertain:
            return {run.day, rank, ChartMark::Hollow};
        case RankValue::NotFound:
            return {run.day, 0, ChartMark::OutOfRange};
        case RankValue::Failed:
            break;
    }
    return {run.day, 0, ChartMark::Gap};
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

// The item's runs, earliest first.
std::vector<const HistoryRun*> RunsOf(const std::vector<HistoryRun>& runs, std::int32_t itemNumber,
                                      std::string_view url) {
    std::vector<const HistoryRun*> mine;
    for (const HistoryRun& run : runs)
        if (run.itemNumber == itemNumber && run.line.url == url) mine.push_back(&run);
    std::stable_sort(mine.begin(), mine.end(), Earlier);
    return mine;
}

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

// The point's words when it is pointed at: date, engine, rank and total.
std::string PointTip(const HistoryLine& line) {
    const char* separator = ScreenTextSjis(ScreenText::HistoryTipSeparator);
    std::string tip = line.dateTime + "\n" + EngineRowOf(line.engine).displayName + "\n";
    tip += std::string(ScreenTextSjis(ScreenText::HistoryColumnRank)) + separator + line.rank + "\n";
    tip += std::string(ScreenTextSjis(ScreenText::HistoryColumnTotal)) + separator + line.total;
    return tip;
}

}  // namespace

std::vector<HistoryDayLine> HistoryDayLines(const std::vector<HistoryRun>& runs, std::int32_t itemNumber,
                                            std::string_view url, std::int32_t firstDay, std::int32_t lastDay) {
    std::vector<HistoryDayLine> lines;
    for (const HistoryRun* run : RunsOf(runs, itemNumber, url)) {
        if (run->day < firstDay || run->day > lastDay) continue;
        if (lines.empty() || lines.back().day != run->day) lines.push_back({run->day, {}});
        // Runs come earliest first: the day's last run of each engine stays.
        const int engine = run->line.engine;
        if (engine >= 0 && engine < kEngineCount) lines.back().rank[engine] = run->line.rank;
    }
    return lines;
}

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

ItemHistory BuildItemHistory(const std::vector<HistoryRun>& runs, std::int32_t itemNumber, std::string_view url,
                             std::int32_t firstDay, std::int32_t lastDay) {
    const std::vector<const HistoryRun*> mine = RunsOf(runs, itemNumber, url);

    ItemHistory history;
    // The newest run up to the last day charted; of any run when all lie after it.
    for (const HistoryRun* run : mine)
        if (run->day <= lastDay) history.newestDay = run->day;
    if (history.newestDay == INT32_MIN && !mine.empty()) history.newestDay = mine.back()->day;
    // One line of the chart per engine and stretch of unchanged keywords.
    std::vector<Keywords> seriesKeywords;
    std::map<int, std::size_t> current;  // engine -> its series now
    std::set<Keywords> keywordSets;
    std::map<std::pair<int, Keywords>, RankValue> previous;
    std::vector<std::pair<const HistoryRun*, std::string>> changes;
    // The index of each run in `mine` the points stand for, per series.
    std::vector<std::vector<std::size_t>> pointRuns;

    for (std::size_t index = 0; index < mine.size(); ++index) {
        const HistoryRun* run = mine[index];
        const int engine = run->line.engine;
        const Keywords keywords = KeywordsOf(run->line);
        const auto key = std::make_pair(engine, keywords);
        const auto before = previous.find(key);
        changes.emplace_back(run, before == previous.end() ? std::string() : RankChange(before->second, run->rank));
        previous[key] = run->rank;
        if (run->day < firstDay || run->day > lastDay) continue;
        keywordSets.insert(keywords);

        auto at = current.find(engine);
        if (at == current.end() || seriesKeywords[at->second] != keywords) {
            history.series.push_back({EngineRowOf(run->line.engine).displayName, 0, {}, {}});
            seriesKeywords.push_back(keywords);
            pointRuns.emplace_back();
            current[engine] = history.series.size() - 1;
        }
        ChartSeries& series = history.series[current[engine]];
        std::vector<std::size_t>& indexes = pointRuns[current[engine]];
        const ChartPoint point = ChartPointOf(*run);
        if (!series.points.empty() && series.points.back().day == run->day) {
            // The day's last run stands for the day.
            series.points.back() = point;
            series.tips.back() = PointTip(run->line);
            indexes.back() = index;
        } else {
            series.points.push_back(point);
            series.tips.push_back(PointTip(run->line));
            indexes.push_back(index);
        }
    }

    // The chart keeps the lines of the keywords searched last and the few most
    // recent others: keywords changed every day would bury it under legends.
    if (!history.series.empty()) {
        const Keywords latest = KeywordsOf(mine.back()->line);
        std::vector<std::size_t> others;
        for (std::size_t i = 0; i < history.series.size(); ++i)
            if (seriesKeywords[i] != latest) others.push_back(i);
        if (others.size() > kOtherKeywordLines) {
            // Most recent first: by the last day drawn, a later line before an earlier one.
            std::stable_sort(others.begin(), others.end(), [&](std::size_t a, std::size_t b) {
                return history.series[a].points.back().day > history.series[b].points.back().day;
            });
            std::vector<bool> keep(history.series.size(), true);
            for (std::size_t k = kOtherKeywordLines; k < others.size(); ++k) keep[others[k]] = false;
            std::vector<ChartSeries> kept;
            std::vector<Keywords> keptKeywords;
            std::vector<std::vector<std::size_t>> keptRuns;
            for (std::size_t i = 0; i < history.series.size(); ++i) {
                if (!keep[i]) continue;
                kept.push_back(std::move(history.series[i]));
                keptKeywords.push_back(seriesKeywords[i]);
                keptRuns.push_back(std::move(pointRuns[i]));
            }
            history.series = std::move(kept);
            seriesKeywords = std::move(keptKeywords);
            pointRuns = std::move(keptRuns);
        }
    }

    for (std::size_t i = 0; i < history.series.size(); ++i) {
        ChartSeries& series = history.series[i];
        series.colour = static_cast<int>(i);
        // Once the item has had more than one set of keywords, the legend says which.
        if (keywordSets.size() > 1)
            series.label += std::string(ScreenTextSjis(ScreenText::KeywordsOpen)) + JoinedKeywords(seriesKeywords[i]) +
                            ScreenTextSjis(ScreenText::KeywordsClose);
    }

    // The table is newest first: run i of `mine` is its row size - 1 - i.
    for (const std::vector<std::size_t>& indexes : pointRuns) {
        std::vector<int>& rows = history.pointRows.emplace_back();
        for (std::size_t i : indexes) rows.push_back(static_cast<int>(mine.size() - 1 - i));
    }
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        const HistoryLine& line = it->first->line;
        history.rows.push_back({line.dateTime, EngineRowOf(line.engine).displayName, JoinedKeywords(KeywordsOf(line)),
                                line.total, line.rank, it->second, line.state});
    }
    return history;
}
