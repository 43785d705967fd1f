// The window 「順位の推移」 as a user works it: the range of days, pointing at
// a point, the file of one line a day, and the window's size kept.
#include <time.h>

#include <cstdlib>

#include "app/history_dlg.h"
#include "platform/base/settings_file.h"
#include "search/rank_history.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;

namespace {

// Every day range in these tests is counted from this date, so moving it means changing the dates
// given to AddRun as well.
constexpr std::int64_t kDec18 = 1797552000;  // 2026-12-18 00:00:00 UTC
std::int64_t FixedClock() { return kDec18 + 12 * 3600; }
// Day numbers count single days, so the tests reach nearby days by subtraction: kToday - 1 is
// 2026-12-17.
const std::int32_t kToday = platform::DayNumber(2026, 12, 18);

// A test first builds the history file with AddRun, then calls InHistory, which runs the whole
// program on it. Checks on the open window go inside the callback; files, dialogs and message
// boxes are checked after it returns.
class HistoryWindowTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // The zone is fixed because the instant alone does not settle the date: noon UTC on the
        // 18th is already the 19th at UTC+14. The tzset call makes the C library take up the new
        // value.
        setenv("TZ", "UTC", 1);
        tzset();
        platform::SetClockForTesting(FixedClock);
        WriteFile("KOVANTIS.bin", RecordsBytes({MakeRecord(1, 1, "対象ページ", "target.example/", "abc")}));
    }

    // Adds one engine's line to the text in history_ and writes the whole file again, so the order
    // of the calls is the order of the lines. Tests that expect a certain table row for runs of
    // the same minute depend on that order. The rank is free text, which lets a test pass "13?",
    // "-" or "エラー".
    void AddRun(const std::string& when, Engine engine, const std::string& rank, const std::string& total = "1200") {
        HistoryLine line;
        line.dateTime = when;
        line.itemNumber = "0000001";
        line.title = S("対象ページ");
        line.url = "target.example/";
        line.keywords[0] = "abc";
        line.engine = engine;
        line.total = total;
        line.rank = S(rank);
        // The state is the same for every line, also when the rank is "エラー", so a test marks a
        // failed run by its rank alone.
        line.state = S("正常");
        history_ += FormatHistoryLine(line);
        WriteFile(kHistoryFileName, history_);
    }

    // Opens the history of the first row, runs `inside` in its loop, closes it.
    void InHistory(std::function<void(HeadlessBackend&, HeadlessWindow*)> inside) {
        // The steps are queued here and carried out by RunApp: open the history window, work in
        // it, close the main window. The callback may therefore capture a test's locals by
        // reference, as RunApp returns before they go out of scope. A second call is a new run of
        // the program on the same folder.
        ui.Then([](HeadlessBackend& b) { ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_HISTORY)); });
        ui.Then([inside](HeadlessBackend& b) {
            HeadlessWindow* w = b.Top();
            ASSERT_EQ(w->tmpl.id, IDD_HISTORY);
            // An ASSERT that fails in the callback returns from the callback alone, so the history
            // window is still closed and the queue goes on.
            inside(b, w);
            b.Close(w);
        });
        ui.Then([](HeadlessBackend& b) { b.Close(); });
        RunApp();
    }

    // Joins the days of all series, one series after another, without sorting or removing repeats.
    // The marks held in a series' `later` list are not included.
    static std::vector<std::int32_t> Days(const HeadlessWindow* w) {
        std::vector<std::int32_t> days;
        for (const auto& s : w->charts.at(IDC_HISTORY_CHART))
            for (const auto& p : s.points) days.push_back(p.day);
        return days;
    }

    // Starting from the header line gives even the first AddRun a complete file. The test
    // framework makes a new fixture for each test, so no runs carry over.
    std::string history_ = HistoryHeaderLine();
};

TEST_F(HistoryWindowTest, TheRangeChoiceChartsItsDaysAndNinetyComesFirst) {
    // The four runs are spread so that each wider range takes in exactly one more: one run within
    // 30 days, two within 90, three within the year and four in all.
    AddRun("2025/10/01 09:00", EngineYahoo, "30");  // over a year ago
    AddRun("2026/03/01 09:00", EngineYahoo, "20");  // within the year
    AddRun("2026/10/01 09:00", EngineYahoo, "12");  // within 90 days
    AddRun("2026/12/17 09:00", EngineYahoo, "3");   // within 30 days
    const std::int32_t oct1 = platform::DayNumber(2026, 10, 1), dec17 = kToday - 1;
    struct Step {
        int button;
        std::vector<std::int32_t> days;
        std::pair<std::int32_t, std::int32_t> axis;
    };
    // A range includes today, hence the odd offsets: 30 days run from kToday - 29, 2026-11-19, to
    // 2026-12-18. For all days the expected axis is {1, 0}, a first day after the last, so no
    // fixed range is set. The 90-day step stands last because that range is chosen at the start,
    // and its click would otherwise change nothing.
    const Step steps[] = {
        {IDC_HISTORY_30_DAYS, {dec17}, {kToday - 29, kToday}},
        {IDC_HISTORY_1_YEAR, {platform::DayNumber(2026, 3, 1), oct1, dec17}, {kToday - 364, kToday}},
        {IDC_HISTORY_ALL_DAYS,
         {platform::DayNumber(2025, 10, 1), platform::DayNumber(2026, 3, 1), oct1, dec17},
         {1, 0}},
        {IDC_HISTORY_90_DAYS, {oct1, dec17}, {kToday - 89, kToday}},
    };
    InHistory([&](HeadlessBackend& b, HeadlessWindow* w) {
        // 90日 is chosen when the window opens.
        EXPECT_EQ(w->GetCheck(IDC_HISTORY_90_DAYS), 1);
        EXPECT_EQ(Days(w), (std::vector<std::int32_t>{oct1, dec17}));
        EXPECT_EQ(w->chartDays.at(IDC_HISTORY_CHART), std::make_pair(kToday - 89, kToday));
        for (const Step& s : steps) {
            b.Click(s.button, w);
            for (int id : {IDC_HISTORY_30_DAYS, IDC_HISTORY_90_DAYS, IDC_HISTORY_1_YEAR, IDC_HISTORY_ALL_DAYS})
                EXPECT_EQ(w->GetCheck(id), id == s.button ? 1 : 0) << s.button << " " << id;
            EXPECT_EQ(Days(w), s.days) << s.button;
            EXPECT_EQ(w->chartDays.at(IDC_HISTORY_CHART), s.axis) << s.button;
            // The table keeps every run whatever the chart shows.
            EXPECT_EQ(w->ListRowsShown(IDC_HISTORY_LIST).size(), 4u);
            // The list asks the window's table for its rows; it holds no copy.
            EXPECT_EQ(w->listSources.count(IDC_HISTORY_LIST), 1u);
            // The [] operator adds an empty entry when the list has none, so this holds whether or
            // not the key exists; at() would throw.
            EXPECT_TRUE(w->listRows[IDC_HISTORY_LIST].empty());
            EXPECT_TRUE(w->chartLayouts.at(IDC_HISTORY_CHART).plotted);
        }
    });
}

TEST_F(HistoryWindowTest, PointingAtAPointSaysWhatItIsAndTheTableShowsItsRun) {
    // In the file the order is Yahoo 16th, Google 16th, Yahoo 17th, Google 17th. The table turns
    // it round, so rows 0 to 3 are Google 17th, Yahoo 17th, Google 16th, Yahoo 16th.
    AddRun("2026/12/16 09:00", EngineYahoo, "7", "1230");
    AddRun("2026/12/16 09:00", EngineGoogle, "3", "980");
    AddRun("2026/12/17 09:00", EngineYahoo, "5", "1250");
    AddRun("2026/12/17 09:00", EngineGoogle, "13?", "990");
    InHistory([&](HeadlessBackend& b, HeadlessWindow* w) {
        const platform::ChartLayout& layout = w->chartLayouts.at(IDC_HISTORY_CHART);
        const auto& series = w->charts.at(IDC_HISTORY_CHART);
        ASSERT_EQ(layout.traces.size(), 2u);
        // Google's point of the 16th: the third row of the table, newest first
        // (runs of one minute in reverse file order).
        const platform::ChartXY google16 = layout.traces[1].points.at(0);
        // Two pixels off the centre in both directions: a point must answer to a near miss too.
        b.HoverChart(IDC_HISTORY_CHART, google16.x + 2, google16.y + 2, w);
        // The pair is the series and the point within it, here Google's first; the same two
        // indexes find the tip text.
        EXPECT_EQ(w->chartHot.at(IDC_HISTORY_CHART), std::make_pair(1, 0));
        EXPECT_EQ(U(series[1].tips.at(0)), "2026/12/16 09:00\nGoogle\n順位：3\n検索総数：980");
        EXPECT_EQ(w->listSelection.at(IDC_HISTORY_LIST), std::set<int>{2});
        EXPECT_EQ(U(w->ListRowsShown(IDC_HISTORY_LIST)[2][1]), "Google");
        EXPECT_EQ(U(w->ListRowsShown(IDC_HISTORY_LIST)[2][0]), "2026/12/16 09:00");

        const platform::ChartXY yahoo17 = layout.traces[0].points.at(1);
        b.HoverChart(IDC_HISTORY_CHART, yahoo17.x, yahoo17.y, w);
        EXPECT_EQ(w->listSelection.at(IDC_HISTORY_LIST), std::set<int>{1});
        EXPECT_EQ(U(series[0].tips.at(1)), "2026/12/17 09:00\nYahoo! JAPAN\n順位：5\n検索総数：1250");
        // Away from every point: the table stays as it was.
        b.HoverChart(IDC_HISTORY_CHART, layout.plot.left + 1, layout.plot.bottom - 1, w);
        // A point index of -1 means that nothing is under the pointer.
        EXPECT_EQ(w->chartHot.at(IDC_HISTORY_CHART).second, -1);
        EXPECT_EQ(w->listSelection.at(IDC_HISTORY_LIST), std::set<int>{1});
    });
}

TEST_F(HistoryWindowTest, CsvOfTheChosenRangeOneLineADayThroughASaveDialog) {
    AddRun("2026/11/01 09:00", EngineYahoo, "9");  // outside 30 days
    AddRun("2026/12/10 09:00", EngineYahoo, "5");
    AddRun("2026/12/10 09:00", EngineGoogle, "7");
    // The later of two good runs on a day wins, so this 3 replaces the 5 of 09:00 in the file,
    // while Google's 7 from 09:00 stays beside it.
    AddRun("2026/12/10 18:00", EngineYahoo, "3");
    AddRun("2026/12/12 08:00", EngineGoogle, "エラー");
    AddRun("2026/12/17 08:00", EngineYahoo, "13?");
    AddRun("2026/12/17 08:00", EngineGoogle, "-");
    // Each click on the CSV button uses up one answer in this order: a good path, a cancelled
    // dialog, a path that cannot be written.
    ui.AnswerFile(Path("out.csv")).AnswerFile(std::nullopt).AnswerFile(Path("no-such-folder/out.csv"));
    InHistory([&](HeadlessBackend& b, HeadlessWindow* w) {
        b.Click(IDC_HISTORY_30_DAYS, w);
        b.Click(IDC_HISTORY_CSV, w);
        b.Click(IDC_HISTORY_ALL_DAYS, w);
        b.Click(IDC_HISTORY_CSV, w);  // cancelled: nothing written
        b.Click(IDC_HISTORY_CSV, w);  // a folder that is not there
    });
    // Only the first export writes this file, with the 30-day range, so the run of 1 November is
    // absent. Days without a run get no line, and an engine without a run that day gets an empty
    // field, as on 12 December. "エラー" appears there because that day has no good Google run to use
    // instead.
    EXPECT_EQ(ReadFile("out.csv"), S("日付,Yahoo! JAPAN,Google\r\n"
                                     "2026/12/10,3,7\r\n"
                                     "2026/12/12,,エラー\r\n"
                                     "2026/12/17,13?,-\r\n"));
    ASSERT_EQ(ui.fileDialogs.size(), 3u);
    EXPECT_TRUE(ui.fileDialogs[0].save);
    EXPECT_EQ(U(ui.fileDialogs[0].caption), "CSV出力");
    EXPECT_EQ(ui.fileDialogs[0].defaultName, "rank_history_0000001.csv");
    // The single message belongs to the failed write; cancelling the dialog says nothing.
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0].CaptionUtf8(), "エラー");
    EXPECT_EQ(ui.messageBoxes[0].TextUtf8(),
              "CSVファイルに書き込めませんでした。\r\n保存先のフォルダーと空き容量を確認してください。");
}

// A quota failure at 18:00 hides nothing: the chart keeps the 09:00 run's
// places with a small mark of the failure beside each, pointing at that mark
// shows the failed run, and the file has the sure run's figures. A change of
// range brings the newest run into view.
TEST_F(HistoryWindowTest, ALaterFailureOfTheDayLeavesItsSureRunInTheChartAndTheFile) {
    AddRun("2026/12/17 09:00", EngineYahoo, "12");
    AddRun("2026/12/17 09:00", EngineGoogle, "8");
    AddRun("2026/12/18 09:00", EngineYahoo, "15");
    AddRun("2026/12/18 09:00", EngineGoogle, "9");
    AddRun("2026/12/18 18:00", EngineYahoo, "エラー", "");
    AddRun("2026/12/18 18:00", EngineGoogle, "エラー", "");
    ui.AnswerFile(Path("out.csv"));
    InHistory([&](HeadlessBackend& b, HeadlessWindow* w) {
        const auto& series = w->charts.at(IDC_HISTORY_CHART);
        ASSERT_EQ(series.size(), 2u);
        EXPECT_EQ(series[0].points, (std::vector<platform::ChartPoint>{{kToday - 1, 12, platform::ChartMark::Point},
                                                                       {kToday, 15, platform::ChartMark::Point}}));
        // The failure is kept apart from the points, as a gap with the value 0 on the same day, so
        // the 15 of the morning is not replaced.
        EXPECT_EQ(series[0].later, (std::vector<platform::ChartPoint>{{kToday, 0, platform::ChartMark::Gap}}));
        EXPECT_EQ(series[1].points.back(), (platform::ChartPoint{kToday, 9, platform::ChartMark::Point}));
        EXPECT_EQ(series[1].later.size(), 1u);

        // Google's failure at 18:00, beside its point of 9: the second row.
        const platform::ChartLayout& layout = w->chartLayouts.at(IDC_HISTORY_CHART);
        // The layout numbers a trace's points first and its later marks after them. Google has two
        // points, 0 and 1, so its failure is index 2, and the tips follow the same numbering.
        const platform::ChartXY failed = layout.traces[1].points.at(2);
        EXPECT_GT(failed.x, layout.traces[1].points.at(1).x);
        b.HoverChart(IDC_HISTORY_CHART, failed.x, failed.y, w);
        EXPECT_EQ(w->chartHot.at(IDC_HISTORY_CHART), std::make_pair(1, 2));
        EXPECT_EQ(U(series[1].tips.at(2)), "2026/12/18 18:00\nGoogle\n順位：エラー\n検索総数：");
        // Google's 18:00 line was added last, and runs of one minute are listed in reverse file
        // order, which puts it in row 0.
        EXPECT_EQ(w->listSelection.at(IDC_HISTORY_LIST), std::set<int>{0});

        for (int button : {IDC_HISTORY_30_DAYS, IDC_HISTORY_ALL_DAYS}) {
            // The -1 wipes out any earlier scroll, so the 0 expected below can only come from this
            // click.
            w->listScrolledTo[IDC_HISTORY_LIST] = -1;
            b.Click(button, w);
            EXPECT_EQ(w->listScrolledTo.at(IDC_HISTORY_LIST), 0) << button;
        }
        b.Click(IDC_HISTORY_CSV, w);
    });
    // The loop left all days chosen, so both days are exported. The 18th shows the 09:00 figures
    // although the newest runs failed.
    EXPECT_EQ(ReadFile("out.csv"), S("日付,Yahoo! JAPAN,Google\r\n"
                                     "2026/12/17,12,8\r\n"
                                     "2026/12/18,15,9\r\n"));
}

TEST_F(HistoryWindowTest, TheChartAndTableShareTheRoomAndThePlaceIsKept) {
    AddRun("2026/12/17 09:00", EngineYahoo, "3");
    platform::PixelRect chart0, list0, close0, chart1, list1, close1;
    InHistory([&](HeadlessBackend& b, HeadlessWindow* w) {
        chart0 = w->controlRects.at(IDC_HISTORY_CHART);
        list0 = w->controlRects.at(IDC_HISTORY_LIST);
        close0 = w->controlRects.at(IDOK);
        // The differences checked below are taken from the size at opening, so they hold only
        // while the window opens at its minimum size.
        b.Resize(w->MinCx() + 400, w->MinCy() + 300, w);
        chart1 = w->controlRects.at(IDC_HISTORY_CHART);
        list1 = w->controlRects.at(IDC_HISTORY_LIST);
        close1 = w->controlRects.at(IDOK);
        // The chart is drawn on its new size.
        EXPECT_GT(w->chartLayouts.at(IDC_HISTORY_CHART).plot.right, chart0.cx);
    });
    // The chart takes all the extra width. The extra height of 300 is split evenly: the chart
    // grows by 150, and the list moves down by 150 and grows by 150. The button keeps its size and
    // moves with the bottom right corner.
    EXPECT_EQ(chart1.cx, chart0.cx + 400);
    EXPECT_EQ(chart1.cy, chart0.cy + 150);
    EXPECT_EQ(list1.y, list0.y + 150);
    EXPECT_EQ(list1.cy, list0.cy + 150);
    EXPECT_EQ(close1, (platform::PixelRect{close0.x + 400, close0.y + 300, close0.cx, close0.cy}));
    char value[128] = {};
    platform::GetPrivateProfileString(S("詳細").c_str(), S("推移画面").c_str(), "", value, sizeof value,
                                      Path("KOVANTIS.ini").c_str());
    // The opening size of 752 by 448 plus the growth gives "40,40,1152,748,0".
    EXPECT_EQ(std::string(value), "40,40," + std::to_string(752 + 400) + "," + std::to_string(448 + 300) + ",0");

    // This second run never resizes the window, so the size and the list's rectangle can only come
    // from the stored setting.
    InHistory([&](HeadlessBackend&, HeadlessWindow* w) {
        EXPECT_EQ(w->frame.cx, 752 + 400);
        EXPECT_EQ(w->controlRects.at(IDC_HISTORY_LIST), list1);
    });
}

}  // namespace
