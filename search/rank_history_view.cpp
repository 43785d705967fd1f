#include "search/rank_history_view.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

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
        case RankValue::Error:
            break;
    }
    return {run.day, 0, ChartMark::Gap};
}

// How many lines of keywords other than the latest the chart keeps.
constexpr std::size_t kOtherKeywordLines = 5;

ItemHistory BuildItemHistory(const std::vector<HistoryRun>& runs, std::int32_t itemNumber, std::string_view url) {
    std::vector<const HistoryRun*> mine;
    for (const HistoryRun& run : runs)
        if (run.itemNumber == itemNumber && run.line.url == url) mine.push_back(&run);
    std::stable_sort(mine.begin(), mine.end(), Earlier);

    ItemHistory history;
    // One line of the chart per engine and stretch of unchanged keywords.
    std::vector<Keywords> seriesKeywords;
    std::map<int, std::size_t> current;  // engine -> its series now
    std::set<Keywords> keywordSets;
    std::map<std::pair<int, Keywords>, RankValue> previous;
    std::vector<std::pair<const HistoryRun*, std::string>> changes;

    for (const HistoryRun* run : mine) {
        const int engine = run->line.engine;
        const Keywords keywords = KeywordsOf(run->line);
        keywordSets.insert(keywords);

        auto at = current.find(engine);
        if (at == current.end() || seriesKeywords[at->second] != keywords) {
            history.series.push_back({EngineRowOf(run->line.engine).displayName, 0, {}});
            seriesKeywords.push_back(keywords);
            current[engine] = history.series.size() - 1;
        }
        std::vector<ChartPoint>& points = history.series[current[engine]].points;
        const ChartPoint point = ChartPointOf(*run);
        if (!points.empty() && points.back().day == run->day)
            points.back() = point;  // the day's last run stands for the day
        else
            points.push_back(point);

        const auto key = std::make_pair(engine, keywords);
        const auto before = previous.find(key);
        changes.emplace_back(run, before == previous.end() ? std::string() : RankChange(before->second, run->rank));
        previous[key] = run->rank;
    }

    // The chart keeps the lines of the keywords searched last and the few most
    // recent others: keywords changed every day would bury it under legends.
    if (!mine.empty()) {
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
            for (std::size_t i = 0; i < history.series.size(); ++i) {
                if (!keep[i]) continue;
                kept.push_back(std::move(history.series[i]));
                keptKeywords.push_back(seriesKeywords[i]);
            }
            history.series = std::move(kept);
            seriesKeywords = std::move(keptKeywords);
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

    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        const HistoryLine& line = it->first->line;
        history.rows.push_back({line.dateTime, EngineRowOf(line.engine).displayName, JoinedKeywords(KeywordsOf(line)),
                                line.total, line.rank, it->second, line.state});
    }
    return history;
}
