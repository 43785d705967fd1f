#include "search/rank_history_view.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/codepage932.h"
#include "platform/ui/chart.h"

namespace {

using platform::ChartMark;
using platform::ChartPoint;
using platform::DayNumber;
using platform::cp932::FromUtf8;
using platform::cp932::ToUtf8;

std::string S(const std::string& utf8) { return FromUtf8(utf8); }

// A history file built line by line, read back as the window reads it.
class History {
public:
    History& Add(const std::string& when, Engine engine, const std::string& rank, const std::string& k1 = "kw",
                 const std::string& number = "0000001", const std::string& url = "a.example/") {
        HistoryLine line;
        line.dateTime = when;
        line.itemNumber = number;
        line.title = "t";
        line.url = url;
        line.keywords[0] = S(k1);
        line.engine = engine;
        line.rank = S(rank);
        line.state = S("正常");
        bytes_ += FormatHistoryLine(line);
        return *this;
    }
    std::vector<HistoryRun> Runs() const { return ParseHistory(bytes_); }

private:
    std::string bytes_ = HistoryHeaderLine();
};

std::vector<std::vector<std::string>> RowsUtf8(const ItemHistory& h) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& r : h.rows.All()) {
        std::vector<std::string> cells;
        for (const auto& c : r) cells.push_back(ToUtf8(c));
        rows.push_back(cells);
    }
    return rows;
}

const std::int32_t kDec15 = DayNumber(2026, 12, 15);

TEST(RankHistoryViewTest, RankChangeAgainstThePreviousRun) {
    struct Case {
        const char* previous;
        const char* current;
        const char* change;
    };
    const Case cases[] = {
        {"7", "4", "↑3"}, {"4", "7", "↓3"}, {"5", "5", "→"},     {"13?", "10", "↑3"}, {"10", "13?", "↓3"},
        {"-", "5", ""},   {"5", "-", ""},   {"エラー", "5", ""}, {"5", "エラー", ""}, {"100", "1", "↑99"},
    };
    for (const Case& c : cases) {
        RankValue a, b;
        ASSERT_TRUE(ParseRankText(S(c.previous), &a));
        ASSERT_TRUE(ParseRankText(S(c.current), &b));
        EXPECT_EQ(ToUtf8(RankChange(a, b)), c.change) << c.previous << " -> " << c.current;
    }
}

TEST(RankHistoryViewTest, OnlyTheItemWithThatNumberAndUrl) {
    History h;
    h.Add("2026/12/15 09:00", EngineYahoo, "3")
        .Add("2026/12/15 09:00", EngineYahoo, "40", "kw", "0000001",
             "other.example/")  // numbered again after delete-all
        .Add("2026/12/15 09:00", EngineYahoo, "50", "kw", "0000002", "a.example/");
    const ItemHistory shown = BuildItemHistory(h.Runs(), 1, "a.example/");
    ASSERT_EQ(shown.rows.size(), 1u);
    EXPECT_EQ(ToUtf8(shown.rows[0][4]), "3");
    ASSERT_EQ(shown.series.size(), 1u);
    EXPECT_EQ(shown.series[0].points, (std::vector<ChartPoint>{{kDec15, 3, ChartMark::Point}}));
}

TEST(RankHistoryViewTest, OnePointADayFromItsLastRunAndEveryMarkKind) {
    History h;
    h.Add("2026/12/15 09:00", EngineYahoo, "9")
        .Add("2026/12/15 18:30", EngineYahoo, "7")  // the day's last run
        .Add("2026/12/16 09:00", EngineYahoo, "13?")
        .Add("2026/12/18 09:00", EngineYahoo, "-")
        .Add("2026/12/19 09:00", EngineYahoo, "エラー")
        .Add("2026/12/20 09:00", EngineYahoo, "250");
    const ItemHistory shown = BuildItemHistory(h.Runs(), 1, "a.example/");
    ASSERT_EQ(shown.series.size(), 1u);
    EXPECT_EQ(ToUtf8(shown.series[0].label), "Yahoo! JAPAN");
    EXPECT_EQ(shown.series[0].points, (std::vector<ChartPoint>{{kDec15, 7, ChartMark::Point},
                                                               {kDec15 + 1, 13, ChartMark::Hollow},
                                                               {kDec15 + 3, 0, ChartMark::OutOfRange},
                                                               {kDec15 + 4, 0, ChartMark::Gap},
                                                               {kDec15 + 5, 100, ChartMark::Point}}));
    // The table keeps every run.
    EXPECT_EQ(shown.rows.size(), 6u);
}

TEST(RankHistoryViewTest, TableNewestFirstWithChangeOfTheSameEngineAndKeywords) {
    History h;
    h.Add("2026/12/15 09:00", EngineYahoo, "8")
        .Add("2026/12/15 09:00", EngineGoogle, "20")
        .Add("2026/12/16 09:00", EngineYahoo, "5")
        .Add("2026/12/16 09:00", EngineGoogle, "エラー")
        .Add("2026/12/17 09:00", EngineYahoo, "6", "new")
        .Add("2026/12/17 09:00", EngineGoogle, "18");
    const ItemHistory shown = BuildItemHistory(h.Runs(), 1, "a.example/");
    const std::vector<std::vector<std::string>> expected = {
        {"2026/12/17 09:00", "Google", "kw", "", "18", "", "正常", ""},        // after エラー: nothing to compare
        {"2026/12/17 09:00", "Yahoo! JAPAN", "new", "", "6", "", "正常", ""},  // new keywords: no previous run
        {"2026/12/16 09:00", "Google", "kw", "", "エラー", "", "正常", ""},
        {"2026/12/16 09:00", "Yahoo! JAPAN", "kw", "", "5", "↑3", "正常", ""},
        {"2026/12/15 09:00", "Google", "kw", "", "20", "", "正常", ""},
        {"2026/12/15 09:00", "Yahoo! JAPAN", "kw", "", "8", "", "正常", ""},
    };
    EXPECT_EQ(RowsUtf8(shown), expected);
}

TEST(RankHistoryViewTest, NewKeywordsStartANewLineFromThatDay) {
    History h;
    h.Add("2026/12/15 09:00", EngineYahoo, "8")
        .Add("2026/12/15 09:00", EngineGoogle, "9")
        .Add("2026/12/16 09:00", EngineYahoo, "6", "new")
        .Add("2026/12/16 09:00", EngineGoogle, "7", "new")
        .Add("2026/12/17 09:00", EngineYahoo, "5", "new")
        .Add("2026/12/18 09:00", EngineYahoo, "4");  // back to the first keywords: a line of its own again
    const ItemHistory shown = BuildItemHistory(h.Runs(), 1, "a.example/");
    ASSERT_EQ(shown.series.size(), 5u);
    std::vector<std::string> labels;
    for (const auto& s : shown.series) labels.push_back(ToUtf8(s.label));
    EXPECT_EQ(labels, (std::vector<std::string>{"Yahoo! JAPAN（kw）", "Google（kw）", "Yahoo! JAPAN（new）",
                                                "Google（new）", "Yahoo! JAPAN（kw）"}));
    EXPECT_EQ(shown.series[2].points,
              (std::vector<ChartPoint>{{kDec15 + 1, 6, ChartMark::Point}, {kDec15 + 2, 5, ChartMark::Point}}));
    EXPECT_EQ(shown.series[4].points, (std::vector<ChartPoint>{{kDec15 + 3, 4, ChartMark::Point}}));
    for (std::size_t i = 0; i < shown.series.size(); ++i) EXPECT_EQ(shown.series[i].colour, static_cast<int>(i));
    // The last run compares with the last one of the same keywords, three days before.
    EXPECT_EQ(ToUtf8(shown.rows[0][5]), "↑4");
}

// Keywords changed every day for 600 days: the chart keeps the latest
// keywords' lines and the five most recent others; the table keeps every run.
TEST(RankHistoryViewTest, ABusyItemKeepsTheLatestKeywordsAndFiveRecentOtherLines) {
    History h;
    for (int d = 0; d < 600; ++d) {
        const platform::CivilDate date = platform::DateOfDay(kDec15 - 599 + d);
        char when[32];
        std::snprintf(when, sizeof when, "%04d/%02d/%02d 09:00", date.year, date.month, date.day);
        const std::string keywords = d == 599 ? "kw0" : "kw" + std::to_string(d % 300 + 1);
        h.Add(when, EngineYahoo, "3", keywords).Add(when, EngineGoogle, "4", keywords);
    }
    h.Add("2026/12/16 09:00", EngineGoogle, "2", "kw0");  // the latest keywords again, a day on
    const ItemHistory shown = BuildItemHistory(h.Runs(), 1, "a.example/");
    std::vector<std::string> labels;
    for (const auto& s : shown.series) labels.push_back(ToUtf8(s.label));
    // Of the day before those, Yahoo! JAPAN's line comes first and takes the fifth place.
    EXPECT_EQ(labels, (std::vector<std::string>{"Yahoo! JAPAN（kw297）", "Yahoo! JAPAN（kw298）", "Google（kw298）",
                                                "Yahoo! JAPAN（kw299）", "Google（kw299）", "Yahoo! JAPAN（kw0）",
                                                "Google（kw0）"}));
    ASSERT_EQ(shown.series.size(), 7u);
    EXPECT_EQ(shown.series[6].points.size(), 2u);
    EXPECT_EQ(shown.rows.size(), 1201u);
}

TEST(RankHistoryViewTest, RunsOutOfOrderInTheFileAreSortedByTheirTime) {
    History h;
    h.Add("2026/12/16 09:00", EngineYahoo, "5").Add("2026/12/15 09:00", EngineYahoo, "9");
    const ItemHistory shown = BuildItemHistory(h.Runs(), 1, "a.example/");
    EXPECT_EQ(ToUtf8(shown.rows[0][0]), "2026/12/16 09:00");
    EXPECT_EQ(ToUtf8(shown.rows[0][5]), "↑4");
    EXPECT_EQ(shown.series[0].points.front().day, kDec15);
}

// The window's table is read from the file: the item's runs alone, every
// text as the file holds it (leading zeros, quoted fields), in time order,
// and the same rows and chart as from the runs read whole.
TEST(RankHistoryViewTest, TheTableReadFromTheFileHoldsTheItemsRunsAsWritten) {
    auto line = [](const std::string& when, Engine engine, const std::string& total, const std::string& rank,
                   const std::string& state, const std::string& number = "0000001",
                   const std::string& url = "a.example/") {
        HistoryLine l;
        l.dateTime = when;
        l.itemNumber = number;
        l.title = S("題名");
        l.url = url;
        l.keywords[0] = S("鍵,語");
        l.keywords[2] = "k3";
        l.engine = engine;
        l.total = total;
        l.rank = S(rank);
        l.state = S(state);
        return FormatHistoryLine(l);
    };
    const std::string bytes =
        HistoryHeaderLine() + line("2026/12/15 09:00", EngineYahoo, "007", "05", "正常") +
        line("2026/12/14 23:59", EngineGoogle, "", "エラー", "Google 1～10件目：HTTP 503, 再試行") +
        line("2026/12/14 08:00", EngineYahoo, "12345678901234567890", "13?", "正常") +
        line("2026/12/15 09:00", EngineYahoo, "1", "1", "正常", "0000002") +
        line("2026/12/15 09:00", EngineYahoo, "1", "2", "正常", "0000001", "b.example/") + "not a line of ours\r\n" +
        line("0001/01/01 00:00", EngineGoogle, "0", "-", "正常");
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kovantis-table-" + std::to_string(getpid()) + ".csv");
    std::ofstream(path, std::ios::binary) << bytes;
    HistoryTable table;
    ASSERT_TRUE(ReadItemTable(path.string(), 1, "a.example/", &table));
    std::filesystem::remove(path);

    std::vector<std::vector<std::string>> rows;
    for (const HistoryRow& r : table.All()) {
        std::vector<std::string> cells;
        for (const auto& c : r) cells.push_back(ToUtf8(c));
        rows.push_back(cells);
    }
    EXPECT_EQ(
        rows,
        (std::vector<std::vector<std::string>>{
            {"2026/12/15 09:00", "Yahoo! JAPAN", "鍵,語 k3", "007", "05", "↑8", "正常", ""},
            {"2026/12/14 23:59", "Google", "鍵,語 k3", "", "エラー", "", "Google 1～10件目：HTTP 503, 再試行", ""},
            {"2026/12/14 08:00", "Yahoo! JAPAN", "鍵,語 k3", "12345678901234567890", "13?", "", "正常", ""},
            {"0001/01/01 00:00", "Google", "鍵,語 k3", "0", "-", "", "正常", ""},
        }));
    EXPECT_EQ(ToUtf8(table.Cell(4, 0)), "");
    EXPECT_EQ(ToUtf8(table.Cell(0, kHistoryColumnCount)), "");
    // What a list fits its figure columns to.
    EXPECT_EQ(table.WidthSamples(3), std::vector<std::string>{"12345678901234567890"});
    std::vector<std::string> ranks;
    for (const std::string& r : table.WidthSamples(4)) ranks.push_back(ToUtf8(r));
    EXPECT_EQ(ranks, (std::vector<std::string>{"-", "13?", "エラー", "05"}));
    EXPECT_EQ(ToUtf8(table.WidthSamples(5).at(0)), "↑8");

    const ItemHistory whole = BuildItemHistory(ParseHistory(bytes), 1, "a.example/", kDec15 - 29);
    EXPECT_EQ(whole.rows.All(), table.All());
    ItemHistory read;
    read.rows = table;
    ChartItemHistory(kDec15 - 29, INT32_MAX, &read);
    const std::vector<platform::ChartSeries>& series = read.series;
    EXPECT_EQ(read.pointRows, whole.pointRows);
    EXPECT_EQ(read.newestDay, whole.newestDay);
    ASSERT_EQ(series.size(), whole.series.size());
    for (std::size_t i = 0; i < series.size(); ++i) {
        EXPECT_EQ(series[i].points, whole.series[i].points);
        EXPECT_EQ(series[i].tips, whole.series[i].tips);
        EXPECT_EQ(series[i].label, whole.series[i].label);
    }
    EXPECT_EQ(series.size(), 2u);  // the 0001 line lies before the range

    // A file that cannot be read leaves no table.
    EXPECT_FALSE(ReadItemTable(std::filesystem::temp_directory_path().string(), 1, "a.example/", &table));
    EXPECT_TRUE(table.empty());
}

TEST(RankHistoryViewTest, NoRunsNoSeries) {
    const ItemHistory shown = BuildItemHistory({}, 1, "a.example/");
    EXPECT_TRUE(shown.series.empty());
    EXPECT_TRUE(shown.rows.empty());
}

}  // namespace

namespace {

TEST(RankHistoryViewTest, RangesEndTodayAndAllReachesBack) {
    EXPECT_EQ(RangeFirstDay(HistoryRange::Days30, kDec15), kDec15 - 29);
    EXPECT_EQ(RangeFirstDay(HistoryRange::Days90, kDec15), kDec15 - 89);
    EXPECT_EQ(RangeFirstDay(HistoryRange::Year, kDec15), kDec15 - 364);
    EXPECT_LT(RangeFirstDay(HistoryRange::All, kDec15), DayNumber(1900, 1, 1));
}

TEST(RankHistoryViewTest, ARangeChartsItsDaysAndTheTableKeepsEveryRun) {
    History h;
    h.Add("2026/09/01 09:00", EngineYahoo, "8")
        .Add("2026/12/10 09:00", EngineYahoo, "4")
        .Add("2026/12/15 09:00", EngineGoogle, "13?")
        .Add("2026/12/15 21:00", EngineGoogle, "-");
    const ItemHistory shown = BuildItemHistory(h.Runs(), 1, "a.example/", kDec15 - 29);
    ASSERT_EQ(shown.series.size(), 2u);
    EXPECT_EQ(shown.series[0].points, (std::vector<ChartPoint>{{kDec15 - 5, 4, ChartMark::Point}}));
    EXPECT_EQ(shown.series[1].points, (std::vector<ChartPoint>{{kDec15, 0, ChartMark::OutOfRange}}));
    EXPECT_EQ(RowsUtf8(shown).size(), 4u);
    // The change is against the run before, charted or not.
    EXPECT_EQ(ToUtf8(shown.rows[2][5]), "↑4");
    // Each point names its run in the table (newest first) and in its tip.
    EXPECT_EQ(shown.pointRows, (std::vector<std::vector<int>>{{2}, {0}}));
    ASSERT_EQ(shown.series[1].tips.size(), 1u);
    EXPECT_EQ(ToUtf8(shown.series[1].tips[0]), "2026/12/15 21:00\nGoogle\n順位：-\n検索総数：");
    // Nothing in the range: no line at all.
    EXPECT_TRUE(BuildItemHistory(h.Runs(), 1, "a.example/", kDec15 + 1).series.empty());
}

// A run dated after today (the clock was ahead) is kept in the table but not
// charted, and is not the newest run the chart's words name.
TEST(RankHistoryViewTest, RunsAfterTodayAreInTheTableButNotCharted) {
    History h;
    h.Add("2026/12/10 09:00", EngineYahoo, "4").Add("2099/01/01 09:00", EngineYahoo, "-");
    const ItemHistory shown = BuildItemHistory(h.Runs(), 1, "a.example/", kDec15 - 29, kDec15);
    ASSERT_EQ(shown.series.size(), 1u);
    EXPECT_EQ(shown.series[0].points, (std::vector<ChartPoint>{{kDec15 - 5, 4, ChartMark::Point}}));
    EXPECT_EQ(shown.pointRows, (std::vector<std::vector<int>>{{1}}));
    ASSERT_EQ(shown.rows.size(), 2u);
    EXPECT_EQ(shown.rows[0][0], "2099/01/01 09:00");
    EXPECT_EQ(shown.newestDay, kDec15 - 5);
    EXPECT_EQ(ToUtf8(ChartMessage(BuildItemHistory(h.Runs(), 1, "a.example/", kDec15 - 2, kDec15))),
              "この期間の履歴はありません（最新：2026/12/10）");
}

// The chart's words: none while it has points, the usual ones without runs,
// and with runs all before the range, the newest run's date.
TEST(RankHistoryViewTest, TheChartSaysWhenEveryRunIsBeforeTheRange) {
    History h;
    h.Add("2026/12/10 09:00", EngineYahoo, "4").Add("2025/09/01 09:00", EngineGoogle, "8");
    EXPECT_EQ(ChartMessage(BuildItemHistory(h.Runs(), 1, "a.example/", kDec15 - 29)), "");
    EXPECT_EQ(ChartMessage(BuildItemHistory({}, 1, "a.example/", kDec15 - 29)), "");
    EXPECT_EQ(ToUtf8(ChartMessage(BuildItemHistory(h.Runs(), 1, "a.example/", kDec15 - 4))),
              "この期間の履歴はありません（最新：2026/12/10）");
    // Another item's runs are not this one's.
    EXPECT_EQ(ChartMessage(BuildItemHistory(h.Runs(), 2, "a.example/", kDec15 - 4)), "");
}

TEST(RankHistoryViewTest, OneLineADayFromEachEnginesLastRunThatDay) {
    History h;
    h.Add("2026/12/01 09:00", EngineYahoo, "9")  // before the range
        .Add("2026/12/10 09:00", EngineYahoo, "5")
        .Add("2026/12/10 09:00", EngineGoogle, "7")
        .Add("2026/12/10 18:00", EngineYahoo, "3")  // the day's last Yahoo run
        .Add("2026/12/12 08:00", EngineGoogle, "エラー")
        .Add("2026/12/13 08:00", EngineYahoo, "4", "kw", "0000002")  // another item
        .Add("2026/12/14 08:00", EngineYahoo, "13?")
        .Add("2026/12/14 08:00", EngineGoogle, "-")
        .Add("2026/12/16 08:00", EngineGoogle, "1");  // after the range
    const auto lines = HistoryDayLines(h.Runs(), 1, "a.example/", kDec15 - 5, kDec15);
    std::string csv = ToUtf8(HistoryCsvText(lines));
    EXPECT_EQ(csv,
              "日付,Yahoo! JAPAN,Google\r\n"
              "2026/12/10,3,7\r\n"
              "2026/12/12,,エラー\r\n"
              "2026/12/14,13?,-\r\n");
    // Shift-JIS bytes: the header's 日付 is two double-byte characters.
    EXPECT_EQ(HistoryCsvText({}), S("日付,Yahoo! JAPAN,Google") + "\r\n");
    EXPECT_EQ(HistoryCsvText({}).substr(0, 4), "\x93\xfa\x95\x74");
}

// Which of an engine's runs of a day stands for it, and which is shown beside
// it: the last sure run (a place or 「-」), else the last unsure, else the last;
// a later failed or unsure run is the mark beside it.
TEST(RankHistoryViewTest, TheDaysPointIsItsLastSureRun) {
    constexpr auto N = RankValue::Number, U = RankValue::Uncertain, O = RankValue::NotFound, F = RankValue::Failed;
    struct Case {
        int line;
        std::vector<RankValue::Kind> runs;
        int point, later;
    };
    const Case cases[] = {
        {__LINE__, {}, -1, -1},      {__LINE__, {N}, 0, -1},       {__LINE__, {N, F}, 0, 1},
        {__LINE__, {N, U}, 0, 1},    {__LINE__, {O, F}, 0, 1},     {__LINE__, {N, F, F}, 0, 2},
        {__LINE__, {N, F, U}, 0, 2}, {__LINE__, {N, U, N}, 2, -1}, {__LINE__, {F, N}, 1, -1},
        {__LINE__, {N, O}, 1, -1},   {__LINE__, {F, F}, 1, -1},    {__LINE__, {U, F}, 0, 1},
        {__LINE__, {F, U}, 1, -1},   {__LINE__, {U, U}, 1, -1},    {__LINE__, {U, F, U}, 2, -1},
        {__LINE__, {N, U, F}, 0, 2},
    };
    for (const Case& c : cases) {
        const DayRuns day = PickDayRuns(c.runs);
        EXPECT_EQ(day.point, c.point) << "line " << c.line;
        EXPECT_EQ(day.later, c.later) << "line " << c.line;
    }
}

// A quota failure at 18:00 leaves the 09:00 run's place as the day's point and
// shows as a small mark of its own beside it, with its own tip and row.
TEST(RankHistoryViewTest, ALaterFailedOrUnsureRunIsAMarkBesideTheDaysPoint) {
    History h;
    h.Add("2026/12/15 09:00", EngineYahoo, "15")
        .Add("2026/12/15 18:00", EngineYahoo, "エラー")
        .Add("2026/12/16 09:00", EngineYahoo, "-")
        .Add("2026/12/16 12:00", EngineYahoo, "13?")
        .Add("2026/12/16 18:00", EngineYahoo, "エラー")
        .Add("2026/12/17 09:00", EngineYahoo, "エラー")
        .Add("2026/12/17 18:00", EngineYahoo, "4");
    const ItemHistory shown = BuildItemHistory(h.Runs(), 1, "a.example/");
    ASSERT_EQ(shown.series.size(), 1u);
    const auto& line = shown.series[0];
    EXPECT_EQ(line.points, (std::vector<ChartPoint>{{kDec15, 15, ChartMark::Point},
                                                    {kDec15 + 1, 0, ChartMark::OutOfRange},
                                                    {kDec15 + 2, 4, ChartMark::Point}}));
    // The day's last run only: 16th's 13? is passed over by its failure at 18:00.
    EXPECT_EQ(line.later, (std::vector<ChartPoint>{{kDec15, 0, ChartMark::Gap}, {kDec15 + 1, 0, ChartMark::Gap}}));
    // Tips and rows: the points', then the later runs'. Row 0 is the newest run.
    ASSERT_EQ(line.tips.size(), 5u);
    EXPECT_NE(ToUtf8(line.tips[0]).find("2026/12/15 09:00"), std::string::npos);
    EXPECT_NE(ToUtf8(line.tips[3]).find("2026/12/15 18:00"), std::string::npos);
    EXPECT_NE(ToUtf8(line.tips[3]).find("順位：エラー"), std::string::npos) << ToUtf8(line.tips[3]);
    EXPECT_EQ(shown.pointRows, (std::vector<std::vector<int>>{{6, 4, 0, 5, 2}}));
}

// The two engines' lines each take their own day's point.
TEST(RankHistoryViewTest, EachEngineTakesItsOwnDaysPoint) {
    History h;
    h.Add("2026/12/15 09:00", EngineYahoo, "15")
        .Add("2026/12/15 09:00", EngineGoogle, "9")
        .Add("2026/12/15 18:00", EngineYahoo, "エラー")
        .Add("2026/12/15 18:00", EngineGoogle, "3");
    const ItemHistory shown = BuildItemHistory(h.Runs(), 1, "a.example/");
    ASSERT_EQ(shown.series.size(), 2u);
    EXPECT_EQ(shown.series[0].points, (std::vector<ChartPoint>{{kDec15, 15, ChartMark::Point}}));
    EXPECT_EQ(shown.series[0].later, (std::vector<ChartPoint>{{kDec15, 0, ChartMark::Gap}}));
    EXPECT_EQ(shown.series[1].points, (std::vector<ChartPoint>{{kDec15, 3, ChartMark::Point}}));
    EXPECT_TRUE(shown.series[1].later.empty());
}

// A 「-」 of a known depth carries it to the chart, and its tip says how many
// results it was not within; an unknown depth says nothing more.
TEST(RankHistoryViewTest, ANotFoundOfAKnownDepthSaysHowFarItWasSearched) {
    std::vector<HistoryRun> runs = History()
                                       .Add("2026/12/15 09:00", EngineYahoo, "-")
                                       .Add("2026/12/16 09:00", EngineYahoo, "-")
                                       .Add("2026/12/17 09:00", EngineYahoo, "5")
                                       .Runs();
    ASSERT_EQ(runs.size(), 3u);
    runs[0].depth = 10;
    runs[2].depth = 10;  // a place says nothing of the depth
    const ItemHistory shown = BuildItemHistory(runs, 1, "a.example/");
    ASSERT_EQ(shown.series.size(), 1u);
    const auto& line = shown.series[0];
    EXPECT_EQ(line.points, (std::vector<ChartPoint>{{kDec15, 0, ChartMark::OutOfRange, 10},
                                                    {kDec15 + 1, 0, ChartMark::OutOfRange, 0},
                                                    {kDec15 + 2, 5, ChartMark::Point}}));
    ASSERT_EQ(line.tips.size(), 3u);
    EXPECT_EQ(ToUtf8(line.tips[0]),
              "2026/12/15 09:00\nYahoo! JAPAN\n順位：-\n検索総数：\n上位10件に見つかりませんでした");
    EXPECT_EQ(ToUtf8(line.tips[1]).find("見つかりませんでした"), std::string::npos);
    EXPECT_EQ(ToUtf8(line.tips[2]).find("見つかりませんでした"), std::string::npos);
}

// The exported day takes the same run as the chart: a later failure leaves
// the sure run's figures.
TEST(RankHistoryViewTest, TheExportedDayIsTheChartsPoint) {
    History h;
    h.Add("2026/12/18 09:00", EngineYahoo, "15")
        .Add("2026/12/18 09:00", EngineGoogle, "9")
        .Add("2026/12/18 18:00", EngineYahoo, "エラー")
        .Add("2026/12/18 18:00", EngineGoogle, "エラー")
        .Add("2026/12/19 09:00", EngineYahoo, "エラー")
        .Add("2026/12/19 12:00", EngineYahoo, "13?")
        .Add("2026/12/19 18:00", EngineYahoo, "エラー");
    const std::int32_t dec18 = DayNumber(2026, 12, 18);
    EXPECT_EQ(ToUtf8(HistoryCsvText(HistoryDayLines(h.Runs(), 1, "a.example/", dec18, dec18 + 1))),
              "日付,Yahoo! JAPAN,Google\r\n"
              "2026/12/18,15,9\r\n"
              "2026/12/19,13?,\r\n");
}

}  // namespace
