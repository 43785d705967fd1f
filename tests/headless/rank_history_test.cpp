// The rank history of whole runs on the headless backend: the lines every run
// appends, the menu entry that opens 「順位の推移」, and what that window shows.
#include "search/rank_history.h"

#include <time.h>

#include <cstdlib>
#include <sstream>

#include "app/history_dlg.h"
#include "platform/ui/chart.h"
#include "search/page_fetch.h"
#include "tests/support/fake_engine.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;
using platform::ChartMark;
using platform::ChartPoint;

namespace {

// Midnight of the first day, so a test adds hours and days in seconds: kDay + 9 * 3600 is written
// to the history as "2026/12/15 09:00".
constexpr std::int64_t kDay = 1797292800;  // 2026-12-15 00:00:00 UTC
// Keeps its value from one test to the next, since SetUp installs the clock but leaves the time
// alone. A test whose result depends on today must set it first, directly or through RunOnce.
std::int64_t gNow = kDay;
std::int64_t FixedClock() { return gNow; }
// The chart counts whole days, so kDec15 + 1 is the 16th, whatever the hour of the run.
const std::int32_t kDec15 = platform::DayNumber(2026, 12, 15);

// Ten entries with the target at `rank` (0: not among them).
std::string EntriesJson(int rank, const std::string& target) {
    std::string s = "[";
    for (int i = 1; i <= 10; ++i) {
        if (i > 1) s += ",";
        s += FakeEngine::JsonString(i == rank ? target : "www.site" + std::to_string(i) + ".example/");
    }
    return s + "]";
}

// The total is only the figure the engine claims and need not agree with the ten entries: 1230
// hits are announced while one page is served.
std::string EngineJson(int total, int rank, const std::string& target) {
    return "{\"total\": " + std::to_string(total) + ", \"entries\": " + EntriesJson(rank, target) + "}";
}

// Each test writes its files, queues steps with ui.Then and then calls RunApp, which plays them in
// order. Steps must be queued before RunApp, and the last one has to close the main window so that
// RunApp returns.
class RankHistoryTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // The history holds local times, so the zone is pinned to keep the expected texts the same
        // on every machine. tzset makes the C library take up the changed variable.
        setenv("TZ", "UTC", 1);
        tzset();
        platform::SetClockForTesting(FixedClock);
    }

    // One start of the program that runs once (one page per engine) and ends.
    void RunOnce(std::int64_t when) {
        // Set before the program starts, so the whole start, and the line it appends, sees this
        // time.
        gNow = when;
        ui.Then([](HeadlessBackend& b) {
            // A click toggles the box, so it is clicked only when checked. A click without the
            // test would switch it on for a start that had it off.
            if (b.Main()->GetCheck(IDC_SEARCH_MAX) == 1) b.Click(IDC_SEARCH_MAX);
            b.Type(IDC_RANGE, "10");
            b.Click(IDC_RUN);
        });
        // The run goes on by timer after the first step has returned, so a second step drives it
        // to its end. A count above 0 proves that the click really started a run.
        ui.Then([](HeadlessBackend& b) {
            ASSERT_GT(FireRunTimerToEnd(b), 0);
            b.Close();
        });
        RunApp();
    }

    // A start that opens the history from the menu with `rows` selected.
    struct Opened {
        bool chosen = false;
        std::vector<platform::ChartSeries> series;
        platform::ChartLayout layout;                // as the window would draw it
        std::vector<std::vector<std::string>> rows;  // UTF-8
        std::string heading, caption;
    };
    // Needs three steps: the first opens the window from the menu, the second plays while that
    // window is on top, and the third closes the main window. The result is filled through a
    // reference, which holds because RunApp returns before this method does.
    Opened OpenHistory(const std::set<int>& rows = {}) {
        Opened out;
        ui.Then([&out, rows](HeadlessBackend& b) {
            b.SelectRows(IDC_ITEM_LIST, rows);
            out.chosen = b.ChooseSystemMenuItem(IDM_HISTORY);
            if (!out.chosen) b.Close();
        });
        ui.Then([&out](HeadlessBackend& b) {
            // Inside the history window's own modal loop.
            HeadlessWindow* w = b.Top();
            out.caption = U(w->caption);
            out.heading = U(w->GetText(IDC_HISTORY_ITEM));
            // The series are what the program handed to the chart and the layout is what was made
            // of them. Keeping both lets a test tell wrong data from wrong drawing.
            out.series = w->charts[IDC_HISTORY_CHART];
            out.layout = w->chartLayouts[IDC_HISTORY_CHART];
            for (const auto& r : w->ListRowsShown(IDC_HISTORY_LIST)) {
                std::vector<std::string> cells;
                for (const auto& c : r) cells.push_back(U(c));
                out.rows.push_back(cells);
            }
            // Everything is copied before this key, because it ends the window.
            b.Key(IDC_HISTORY_LIST, VK_ESCAPE);
        });
        ui.Then([](HeadlessBackend& b) { b.Close(); });
        RunApp();
        return out;
    }

    // Messages pile up over all the starts of one test, so three runs give three entries here, in
    // the order they were shown.
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> out;
        for (const auto& m : ui.messageBoxes) out.push_back(m.CaptionUtf8() + "|" + m.TextUtf8());
        return out;
    }

    // A Google line of the item, run at `when`.
    static std::string GoogleLine(const char* when, const char* rank) {
        // The line stops after the state: eleven fields, where a run writes twelve with the number
        // of results looked at. The window is expected to list such a shorter line all the same.
        return std::string(when) + ",0000001,t,target.example/,k,,,Google,1," + rank + "," + S("正常") + "\r\n";
    }

    // Goes on past the item's URL, target.example/, and must still count as a hit, so the runs
    // also cover a match that is not equal text.
    const std::string target = "target.example/top.html";
    ItemRecord item = MakeRecord(1, 1, "対象ページ", "target.example/", "abc", "検索");
};

TEST_F(RankHistoryTest, ThreeRunsOnThreeDaysThenTheWindow) {
    WriteFile("KOVANTIS.bin", RecordsBytes({item}));
    {
        // Each run has its own engine in its own block, so the answers of one day are gone before
        // the next day's engine starts.
        FakeEngine engine;
        ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + EngineJson(1230, 7, target) +
                                 ", \"google\": " + EngineJson(980, 3, target) + "}}"));
        RunOnce(kDay + 9 * 3600);
    }
    {
        // Google's page fails: its rank is エラー and the line says why.
        FakeEngine engine;
        ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + EngineJson(1250, 5, target) +
                                 "}, \"routes\": [{\"match\": {\"host\": \"www.google.co.jp\"}, \"status\": 503, "
                                 "\"body\": \"busy\"}]}"));
        RunOnce(kDay + 86400 + 9 * 3600 + 30 * 60);
    }
    {
        FakeEngine engine;
        // Rank 0 leaves the target out of Yahoo's page: the run succeeds but finds nothing, which
        // must be kept apart from Google's failure the day before.
        ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + EngineJson(1300, 0, target) +
                                 ", \"google\": " + EngineJson(990, 2, target) + "}}"));
        RunOnce(kDay + 2 * 86400 + 18 * 3600);
    }
    // The runs' own messages are those of runs without a history.
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{
                                  "確認|検索処理は正常に終了しました。",
                                  "エラー|検索処理は終了しましたが、次の問題がありました。\r\nGoogle 1～10件目：HTTP "
                                  "503\r\n時間をおいて、もう一度実行してください。",
                                  "確認|検索処理は正常に終了しました。",
                              }));
    // Two lines per run, Yahoo before Google, with the header once at the top. A search without a
    // hit has the rank "-" and still its total and the 10 results looked at; a failed one has エラー,
    // the reason as its state, and both figures empty.
    EXPECT_EQ(
        U(ReadFile(kHistoryFileName)),
        "日時,管理No.,項目名,検索URL,キーワード1,キーワード2,キーワード3,エンジン,検索総数,順位,状態,調べた件数\r\n"
        "2026/12/15 09:00,0000001,対象ページ,target.example/,abc,検索,,Yahoo! JAPAN,1230,7,正常,10\r\n"
        "2026/12/15 09:00,0000001,対象ページ,target.example/,abc,検索,,Google,980,3,正常,10\r\n"
        "2026/12/16 09:30,0000001,対象ページ,target.example/,abc,検索,,Yahoo! JAPAN,1250,5,正常,10\r\n"
        "2026/12/16 09:30,0000001,対象ページ,target.example/,abc,検索,,Google,,エラー,Google 1～10件目：HTTP 503,\r\n"
        "2026/12/17 18:00,0000001,対象ページ,target.example/,abc,検索,,Yahoo! JAPAN,1300,-,正常,10\r\n"
        "2026/12/17 18:00,0000001,対象ページ,target.example/,abc,検索,,Google,990,2,正常,10\r\n");

    // A fourth start without a run. The clock still stands at the last run, 18:00 on the 17th, so
    // all three days lie within the chart.
    const Opened shown = OpenHistory();
    ASSERT_TRUE(shown.chosen);
    EXPECT_EQ(shown.caption, "順位の推移");
    EXPECT_EQ(shown.heading, "管理No.：0000001　対象ページ　target.example/");
    ASSERT_EQ(shown.series.size(), 2u);
    EXPECT_EQ(U(shown.series[0].label), "Yahoo! JAPAN");
    EXPECT_EQ(shown.series[0].points, (std::vector<ChartPoint>{{kDec15, 7, ChartMark::Point},
                                                               {kDec15 + 1, 5, ChartMark::Point},
                                                               // The run looked at ten results.
                                                               {kDec15 + 2, 0, ChartMark::OutOfRange, 10}}));
    EXPECT_EQ(U(shown.series[1].label), "Google");
    // The failed day stays in the series as a gap instead of being left out. Without it the 3 of
    // the 15th and the 2 of the 17th would be joined as if nothing had happened between them.
    EXPECT_EQ(shown.series[1].points,
              (std::vector<ChartPoint>{
                  {kDec15, 3, ChartMark::Point}, {kDec15 + 1, 0, ChartMark::Gap}, {kDec15 + 2, 2, ChartMark::Point}}));
    // The chart's own words are the program's, handed down to the platform.
    ASSERT_TRUE(shown.layout.plotted);
    EXPECT_EQ(U(shown.layout.bandLabel.text), "圏外");
    ASSERT_EQ(shown.layout.legend.size(), 2u);
    EXPECT_EQ(U(shown.layout.legend[1].label.text), "Google");
    ASSERT_EQ(shown.layout.traces.size(), 2u);
    // The failed day is still marked, with a cross, although it has no rank to draw.
    EXPECT_EQ(shown.layout.traces[1].marks.at(1).shape, platform::ChartMarkShape::Cross);
    EXPECT_EQ(shown.layout.traces[1].runs.size(), 0u);  // the gap leaves single points
    // Newest first, and within one run Google above Yahoo, the reverse of the file. The sixth cell
    // is the move since the run before: Yahoo's 7 to 5 gives ↑2. It stays empty for a first run,
    // for a rank that is no number, and for Google's 2, which follows a failed run.
    const std::vector<std::vector<std::string>> rows = {
        {"2026/12/17 18:00", "Google", "abc 検索", "990", "2", "", "正常", "10"},
        {"2026/12/17 18:00", "Yahoo! JAPAN", "abc 検索", "1300", "-", "", "正常", "10"},
        {"2026/12/16 09:30", "Google", "abc 検索", "", "エラー", "", "Google 1～10件目：HTTP 503", ""},
        {"2026/12/16 09:30", "Yahoo! JAPAN", "abc 検索", "1250", "5", "↑2", "正常", "10"},
        {"2026/12/15 09:00", "Google", "abc 検索", "980", "3", "", "正常", "10"},
        {"2026/12/15 09:00", "Yahoo! JAPAN", "abc 検索", "1230", "7", "", "正常", "10"},
    };
    EXPECT_EQ(shown.rows, rows);
    // Escape closed the window; the main window was closed after it.
    EXPECT_TRUE(ui.all.back()->destroyed);
    EXPECT_EQ(ui.all.back()->tmpl.id, IDD_HISTORY);
}

TEST_F(RankHistoryTest, TheEntryStandsAboveAboutAndIsGreyedWithAnEmptyList) {
    std::vector<HeadlessWindow::MenuItem> menu;
    ui.Then([&menu](HeadlessBackend& b) {
        menu = b.OpenSystemMenu();
        EXPECT_FALSE(b.ChooseSystemMenuItem(IDM_HISTORY));
        b.Close();
    });
    RunApp();
    // The other entries and a separator come first.
    ASSERT_GE(menu.size(), 6u);
    // Counted from the end, so entries added further up do not disturb the test. The size check
    // above also keeps this unsigned subtraction from wrapping round.
    const std::size_t history = menu.size() - 2;
    EXPECT_EQ(menu[history - 1].command, 0u);
    EXPECT_EQ(menu[history].command, IDM_HISTORY);
    EXPECT_EQ(U(menu[history].text), "順位の推移(&H)...");
    EXPECT_FALSE(menu[history].enabled);
    EXPECT_EQ(menu[history + 1].command, IDM_ABOUTBOX);
    EXPECT_TRUE(menu[history + 1].enabled);
    // Counts every window the backend made, so 1 means the main window alone.
    EXPECT_EQ(ui.all.size(), 1u);  // no window opened

    // A second start, now with one item, shows that the entry depends on the list and not on a
    // history file: none has been written.
    WriteFile("KOVANTIS.bin", RecordsBytes({item}));
    ui.Then([&menu](HeadlessBackend& b) {
        menu = b.OpenSystemMenu();
        b.Close();
    });
    RunApp();
    ASSERT_GE(menu.size(), 2u);
    EXPECT_EQ(menu[menu.size() - 2].command, IDM_HISTORY);
    EXPECT_TRUE(menu[menu.size() - 2].enabled);
}

TEST_F(RankHistoryTest, TheSelectedRowOrElseTheFirstAndNoOtherItemsRuns) {
    const ItemRecord second = MakeRecord(2, 1, "二番目", "second.example/", "xyz");
    WriteFile("KOVANTIS.bin", RecordsBytes({item, second}));
    // Differs from GoogleLine in that the number and the URL vary, which is what this test tells
    // apart.
    auto line = [](const char* number, const char* url, const char* rank) {
        return std::string("2026/12/15 09:00,") + number + ",t," + url + ",k,,,Google,1," + rank + "," + S("正常") +
               "\r\n";
    };
    // The second item's number, once with another URL (from before everything was deleted).
    WriteFile(kHistoryFileName, HistoryHeaderLine() + line("0000001", "target.example/", "4") +
                                    line("0000002", "old.example/", "9") + line("0000002", "second.example/", "6"));
    const Opened first = OpenHistory();
    ASSERT_EQ(first.rows.size(), 1u);
    EXPECT_EQ(first.rows[0][4], "4");
    // Rows count from 0, so 1 selects the second item.
    const Opened selected = OpenHistory({1});
    EXPECT_EQ(selected.heading, "管理No.：0000002　二番目　second.example/");
    // Two lines carry the number 0000002, but the one of old.example/ with rank 9 is left out:
    // number and URL must both match.
    ASSERT_EQ(selected.rows.size(), 1u);
    EXPECT_EQ(selected.rows[0][4], "6");
}

TEST_F(RankHistoryTest, AnItemWithoutRunsShowsTheChartsWordsAlone) {
    WriteFile("KOVANTIS.bin", RecordsBytes({item}));
    const Opened shown = OpenHistory();
    ASSERT_TRUE(shown.chosen);
    EXPECT_TRUE(shown.series.empty());
    EXPECT_TRUE(shown.rows.empty());
    ASSERT_TRUE(shown.layout.message.has_value());
    EXPECT_EQ(U(shown.layout.message->text), "履歴はまだありません");
    EXPECT_FALSE(shown.layout.plotted);
}

// Runs that all lie before the 90 days shown: the chart says so and names the
// newest run's date, while the table lists them.
TEST_F(RankHistoryTest, RunsAllBeforeTheRangeAreSaidSoWithTheNewestDate) {
    WriteFile("KOVANTIS.bin", RecordsBytes({item}));
    // Today is 2026/12/15: the 90 days begin on 2026/09/17.
    WriteFile(kHistoryFileName,
              HistoryHeaderLine() + GoogleLine("2026/09/16 09:00", "4") + GoogleLine("2026/03/01 09:00", "6"));
    // With both ends counted, 14 days of September, 31 of October, 30 of November and 15 of
    // December make the 90. The run of 09/16 is therefore the nearest one that falls outside, and
    // a slip of one day would plot it.
    gNow = kDay + 12 * 3600;
    const Opened shown = OpenHistory();
    ASSERT_TRUE(shown.chosen);
    EXPECT_TRUE(shown.series.empty());
    EXPECT_EQ(shown.rows.size(), 2u);
    ASSERT_TRUE(shown.layout.message.has_value());
    EXPECT_EQ(U(shown.layout.message->text), "この期間の履歴はありません（最新：2026/09/16）");
    EXPECT_FALSE(shown.layout.plotted);
}

// A line of 2099 (written while the clock was far ahead) is listed in the
// table, but the chart ends today and draws nothing outside its frame.
TEST_F(RankHistoryTest, ALineFromTheFutureStaysInTheTableAndOutOfTheChart) {
    WriteFile("KOVANTIS.bin", RecordsBytes({item}));
    WriteFile(kHistoryFileName, HistoryHeaderLine() + GoogleLine("2026/12/10 09:00", "4") +
                                    GoogleLine("2099/01/01 09:00", "-") + GoogleLine("2026/12/14 09:00", "-"));
    gNow = kDay + 12 * 3600;
    const Opened shown = OpenHistory();
    ASSERT_TRUE(shown.chosen);
    ASSERT_EQ(shown.rows.size(), 3u);
    // This line stands second in the file and still comes first, so the table is ordered by date
    // and not by reversing the file.
    EXPECT_EQ(shown.rows[0][0], "2099/01/01 09:00");
    ASSERT_EQ(shown.series.size(), 1u);
    // Only the 10th and the 14th remain; the line of 2099 makes no point.
    EXPECT_EQ(shown.series[0].points.size(), 2u);
    ASSERT_TRUE(shown.layout.plotted);
    const platform::ChartRect& plot = shown.layout.plot;
    // The edges count as inside, since a mark of the first or last day may lie exactly on the
    // frame.
    auto inside = [&](const platform::ChartXY& at) {
        return at.x >= plot.left && at.x <= plot.right && at.y >= plot.top && at.y <= plot.bottom;
    };
    EXPECT_LE(shown.layout.band.right, plot.right);
    for (const auto& trace : shown.layout.traces) {
        for (const auto& run : trace.runs)
            for (const auto& at : run) EXPECT_TRUE(inside(at));
        for (const auto& mark : trace.marks) EXPECT_TRUE(inside(mark.centre));
        for (const auto& at : trace.points) EXPECT_TRUE(inside(at));
    }
    // The axis ends today.
    ASSERT_FALSE(shown.layout.dates.empty());
    // The newest plotted run is of the 14th, so the label 12/15 shows that the axis runs to today
    // and not just to the last point.
    EXPECT_EQ(shown.layout.dates.back().label.text, "12/15");
}

TEST_F(RankHistoryTest, EnterClosesTheWindowAsInTheAboutBox) {
    WriteFile("KOVANTIS.bin", RecordsBytes({item}));
    bool closedByEnter = false;
    ui.Then([](HeadlessBackend& b) { ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_HISTORY)); });
    ui.Then([&closedByEnter](HeadlessBackend& b) {
        HeadlessWindow* w = b.Top();
        b.Key(IDC_HISTORY_LIST, VK_RETURN);
        // The window object is read after it has ended, which works because the backend keeps
        // closed windows. IDOK tells Enter from a cancelled window.
        closedByEnter = w->ended && w->endResult == IDOK;
    });
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    EXPECT_TRUE(closedByEnter);
}

TEST_F(RankHistoryTest, AHistoryThatCannotBeWrittenMakesTheRunEndWithAnError) {
    WriteFile("KOVANTIS.bin", RecordsBytes({item}));
    // Opening a folder for writing fails for every user, whereas a read-only file would not stop a
    // test run as root.
    fs::create_directory(dir / kHistoryFileName);  // a folder where the file would be
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + EngineJson(10, 1, target) +
                             ", \"google\": " + EngineJson(10, 2, target) + "}}"));
    RunOnce(kDay + 9 * 3600);
    // The error takes the place of the usual closing message; the two are not shown one after the
    // other.
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0].CaptionUtf8(), "エラー");
    EXPECT_EQ(ui.messageBoxes[0].TextUtf8(),
              "検索処理は終了しましたが、次の問題がありました。\r\n"
              "履歴ファイルに書き込めませんでした：" +
                  (dir / kHistoryFileName).string() + "\r\nフォルダーの空き容量と書き込み権限を確認してください。");
    // The type holds buttons and icon in one value, so the mask leaves just the icon.
    EXPECT_EQ(ui.messageBoxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
}

TEST_F(RankHistoryTest, NoItemNoRunNoHistory) {
    // One step is enough, because without an item no run starts and there is no timer to drive.
    ui.Then([](HeadlessBackend& b) {
        b.Click(IDC_RUN);
        b.Close();
    });
    RunApp();
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0].TextUtf8(), "検索する項目が登録されていません。");
    // Neither starting the program nor a refused run creates the file.
    EXPECT_FALSE(Exists(kHistoryFileName));
}

}  // namespace
