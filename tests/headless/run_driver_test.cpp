// Whole runs on the headless backend against the fake search engine, reached
// through http_proxy: requests, list cells, progress, lastRank, result files
// and the end message.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <thread>

#include "platform/system/temporary_files.h"
#include "search/page_fetch.h"
#include "search/rank_history.h"
#include "tests/support/fake_engine.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;

namespace {

constexpr std::int64_t kDay = 1797292800;  // 2026-12-15 00:00:00 UTC
std::int64_t gNow = kDay + 12 * 3600;
std::int64_t FixedClock() { return gNow; }

// Entries with a host of their own each, so that no entry repeats the one before.
std::vector<std::string> Entries(int count, int targetRank = 0, const std::string& target = "") {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i) {
        std::ostringstream s;
        if (i == targetRank) {
            s << target;
        } else {
            s << "www.site" << i << ".example/page" << i << ".html";
        }
        out.push_back(s.str());
    }
    return out;
}

std::string ListJson(const std::vector<std::string>& entries) {
    std::string s = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) s += (i ? "," : "") + FakeEngine::JsonString(entries[i]);
    return s + "]";
}

std::string EngineJson(const std::string& total, const std::vector<std::string>& entries) {
    return "{\"total\": " + total + ", \"entries\": " + ListJson(entries) + "}";
}

// The CSV bytes a run writes for entries first..last (1-based) of a list.
std::string CsvLines(const std::vector<std::string>& entries, int first, int last) {
    std::string out;
    for (int i = first; i <= last; ++i)
        out += std::to_string(i) + "," + entries[static_cast<std::size_t>(i - 1)] + "\r\n";
    return out;
}

struct RunResult {
    std::vector<std::string> cells;  // columns 6..9 of the first row, UTF-8
    std::int32_t lastRank[2] = {-1, -1};
    std::vector<int> progress;
    bool runEnabled = true, stopEnabled = true;
};

class RunDriverTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
        gNow = kDay + 12 * 3600;
        platform::SetClockForTesting(FixedClock);
    }

    void WriteItems(const std::vector<ItemRecord>& records) { WriteFile("KOVANTIS.bin", RecordsBytes(records)); }

    // Queues: the options, Execute, the run timer, a snapshot, and the close.
    void QueueRun(RunResult& out, bool max, const std::string& range, int recordIndex = 0) {
        ui.Then([max, range](HeadlessBackend& b) {
            if (max != (b.Main()->GetCheck(IDC_SEARCH_MAX) == 1)) b.Click(IDC_SEARCH_MAX);
            b.Type(IDC_RANGE, range);
            b.Click(IDC_RUN);
        });
        ui.Then([this, &out, recordIndex](HeadlessBackend& b) {
            HeadlessWindow* w = b.Main();
            w->progressHistory.clear();
            ASSERT_GT(FireRunTimerToEnd(b), 0);
            for (int c = 6; c <= 9; ++c) out.cells.push_back(U(w->ListGetItemText(IDC_ITEM_LIST, 0, c)));
            const ItemRecord& record = MainDlg()->Items().Records()[recordIndex];
            out.lastRank[0] = record.lastRank[0];
            out.lastRank[1] = record.lastRank[1];
            out.progress = w->progressHistory;
            out.runEnabled = w->IsEnabled(IDC_RUN);
            out.stopEnabled = w->IsEnabled(IDC_STOP);
        });
    }

    // A whole run with MAX checked, through a proxy that refuses every connection.
    void RunThroughARefusingProxy(RunResult& out) {
        setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(FakeEngine::UnusedPort())).c_str(), 1);
        WriteItems({item});
        QueueRun(out, true, "");
        ui.Then([](HeadlessBackend& b) { b.Close(); });
        RunApp();
        unsetenv("http_proxy");
    }

    // "y0 y10 g0 g10": the engine and offset of every request, in order.
    static std::string RequestList(const FakeEngine& engine) {
        std::string out;
        for (const auto& r : engine.Requests()) {
            if (!out.empty()) out += " ";
            if (r.Host() == "search.yahoo.co.jp") {
                out += "y" + std::to_string(std::atoi(r.Param("b").c_str()) - 1);
            } else {
                out += "g" + std::to_string(r.HasParam("start") ? std::atoi(r.Param("start").c_str()) : 0);
            }
        }
        return out;
    }

    std::string LastMessage() const { return ui.messageBoxes.empty() ? "" : ui.messageBoxes.back().TextUtf8(); }

    // Files in the program directory with the shape of our temporary files.
    std::vector<std::string> TemporaryFiles() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (platform::IsTemporaryName(e.path().filename().string())) out.push_back(e.path().filename().string());
        return out;
    }

    ItemRecord item = MakeRecord(1, 1, "対象ページ", "target.example", "abc", "検索");
};

// The rows of the paging table: pages asked for and progress after each page.
struct PagingCase {
    const char* name;
    bool max;
    const char* range;
    int total;
    const char* requests;
    std::vector<int> progress;  // per engine: 0, then after each page
};

class PagingTest : public RunDriverTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(PagingTest, PagesAndProgressFollowTheTotalTheLimitAndTheRange) {
    const PagingCase& c = GetParam();
    auto entries = Entries(std::min(c.total, 100));
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + EngineJson(std::to_string(c.total), entries) +
                             ", \"google\": " + EngineJson(std::to_string(c.total), entries) + "}}"));
    WriteItems({item});
    RunResult r;
    QueueRun(r, c.max, c.range);
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();

    // Both engines are asked for the same offsets: the Yahoo! JAPAN ones, then Google's.
    std::string google;
    std::istringstream offsets(c.requests);
    for (std::string t; offsets >> t;) google += " g" + t.substr(1);
    EXPECT_EQ(RequestList(engine), c.requests + google);
    std::vector<int> expected = c.progress;
    expected.insert(expected.end(), c.progress.begin(), c.progress.end());
    expected.push_back(100);
    EXPECT_EQ(r.progress, expected);
    std::string total = std::to_string(c.total);
    EXPECT_EQ(r.cells, (std::vector<std::string>{total, "-", total, "-"}));
    EXPECT_EQ(LastMessage(), "検索処理は正常に終了しました。");
    // Every entry counted is written, numbered without gaps.
    int pages = static_cast<int>(c.progress.size()) - 1;
    int counted = std::min(pages * 10, std::min(c.total, 100));
    EXPECT_EQ(ReadFile("20261215_y.csv"), CsvLines(entries, 1, counted));
    EXPECT_EQ(ReadFile("20261215_g.csv"), CsvLines(entries, 1, counted));
}

INSTANTIATE_TEST_SUITE_P(Table, PagingTest,
                         ::testing::Values(PagingCase{"max_1000",
                                                      true,
                                                      "",
                                                      1000,
                                                      "y0 y10 y20 y30 y40 y50 y60 y70 y80 y90",
                                                      {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
                                           PagingCase{"max_35", true, "7", 35, "y0 y10 y20 y30", {0, 10, 20, 30, 40}},
                                           PagingCase{"range_30", false, "30", 1000, "y0 y10 y20", {0, 33, 66, 100}},
                                           PagingCase{"range_25", false, "25", 1000, "y0 y10 y20", {0, 40, 80, 100}},
                                           PagingCase{"range_500",
                                                      false,
                                                      "500",
                                                      1000,
                                                      "y0 y10 y20 y30 y40 y50 y60 y70 y80 y90",
                                                      {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}},
                                           PagingCase{"range_5", false, "5", 1000, "y0", {0, 100}},
                                           PagingCase{"range_empty", false, "", 1000, "y0", {0, 0}}),
                         [](const ::testing::TestParamInfo<PagingCase>& info) { return std::string(info.param.name); });

TEST_F(RunDriverTest, NoFigureOnTheFirstPageAsksOnePageAndLeavesTheTotalCell) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + EngineJson("null", Entries(10)) + ", \"google\": " +
                             EngineJson("\"1,234\"", Entries(10, 4, "www.target.example/x")) + "}}"));
    WriteItems({item});
    RunResult r;
    QueueRun(r, true, "");
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    EXPECT_EQ(RequestList(engine), "y0 g0 g10 g20 g30 g40 g50 g60 g70 g80 g90");
    EXPECT_EQ(r.cells, (std::vector<std::string>{"", "-", "1234", "4"}));
    EXPECT_EQ(r.lastRank[0], 0);
    EXPECT_EQ(r.lastRank[1], 4);
}

TEST_F(RunDriverTest, ItemFoundOnALaterGooglePageAndTheRequestsCarryTheKeywords) {
    auto yahoo = Entries(50);
    auto google = Entries(50, 23, "www.target.example/deep/page.html");
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + EngineJson("50", yahoo) +
                             ", \"google\": " + EngineJson("50", google) + "}}"));
    WriteItems({item});
    RunResult r;
    QueueRun(r, true, "");
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    EXPECT_EQ(r.cells, (std::vector<std::string>{"50", "-", "50", "23"}));
    EXPECT_EQ(r.lastRank[0], 0);
    EXPECT_EQ(r.lastRank[1], 23);
    auto requests = engine.Requests();
    ASSERT_EQ(requests.size(), 10u);
    EXPECT_EQ(requests[0].requestLine,
              "GET http://search.yahoo.co.jp/search?p=%61%62%63+%E6%A4%9C%E7%B4%A2&b=1&n=100 HTTP/1.1");
    EXPECT_EQ(requests[5].requestLine,
              "GET http://www.google.co.jp/search?hl=ja&q=%61%62%63+%E6%A4%9C%E7%B4%A2 HTTP/1.1");
    EXPECT_EQ(requests[6].requestLine,
              "GET http://www.google.co.jp/search?hl=ja&q=%61%62%63+%E6%A4%9C%E7%B4%A2&start=10&sa=N HTTP/1.1");
    EXPECT_EQ(ReadFile("20261215_g.csv"), CsvLines(google, 1, 50));
    // lastRank stays in memory: the file is unchanged after the run.
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), RecordsBytes({item}));
    // Connections are reused across the pages of the run.
    EXPECT_LE(engine.ConnectionCount(), 2);
    // After a run Execute is enabled again; Stop is disabled again.
    EXPECT_TRUE(r.runEnabled);
    EXPECT_FALSE(r.stopEnabled);
}

TEST_F(RunDriverTest, StopBeforeTheTimerFiresMakesNoRequestAndTouchesNoFile) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + EngineJson("10", Entries(10)) + "}}"));
    WriteFile("20261215_y.csv", "old\r\n");
    WriteItems({item});
    bool runEnabled = true, stopEnabled = true;
    ui.Then([](HeadlessBackend& b) {
        b.Click(IDC_RUN);
        b.Click(IDC_STOP);
        ASSERT_GT(FireRunTimerToEnd(b), 0);
    });
    ui.Then([&](HeadlessBackend& b) {
        runEnabled = b.Main()->IsEnabled(IDC_RUN);
        stopEnabled = b.Main()->IsEnabled(IDC_STOP);
        EXPECT_EQ(b.Main()->timers.count(TIMER_RUN), 0u);
        b.Close();
    });
    RunApp();
    EXPECT_TRUE(engine.Requests().empty());
    EXPECT_EQ(ReadFile("20261215_y.csv"), "old\r\n");
    EXPECT_FALSE(Exists("20261215_g.csv"));
    // A run stopped before it began gives Execute back as any other.
    EXPECT_TRUE(runEnabled);
    EXPECT_FALSE(stopEnabled);
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0].TextUtf8(), "検索処理を停止しました。");
    EXPECT_EQ(ui.messageBoxes[0].CaptionUtf8(), "確認");
    EXPECT_EQ(ui.messageBoxes[0].type, MB_OK | MB_ICONINFORMATION);
}

TEST_F(RunDriverTest, TwoRunsOnOneDayLeaveOnlyTheSecondRunsLines) {
    auto entries = Entries(20);
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + EngineJson("20", entries) + "}}"));
    WriteItems({item});
    RunResult a, b;
    QueueRun(a, true, "");
    ui.Then([](HeadlessBackend& h) { h.Close(); });
    RunApp();
    ASSERT_EQ(ReadFile("20261215_y.csv"), CsvLines(entries, 1, 20));
    // Execute is enabled again after a run.
    EXPECT_TRUE(a.runEnabled);
    QueueRun(b, false, "");
    ui.Then([](HeadlessBackend& h) { h.Close(); });
    RunApp();
    EXPECT_EQ(ReadFile("20261215_y.csv"), CsvLines(entries, 1, 10));
}

TEST_F(RunDriverTest, ARunAcrossMidnightKeepsTheDateOfExecute) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + EngineJson("10", Entries(10)) + "}}"));
    WriteItems({item});
    gNow = kDay - 1;  // 2026-12-14 23:59:59
    RunResult r;
    ui.Then([](HeadlessBackend& b) { b.Click(IDC_RUN); });
    ui.Then([](HeadlessBackend& b) {
        gNow = kDay + 5;  // the run itself takes place on the next day
        ASSERT_GT(FireRunTimerToEnd(b), 0);
        b.Close();
    });
    RunApp();
    EXPECT_TRUE(Exists("20261214_y.csv"));
    EXPECT_TRUE(Exists("20261214_g.csv"));
    EXPECT_FALSE(Exists("20261215_y.csv"));
}

TEST_F(RunDriverTest, FailedPagesAndFilesAreReportedNeverAsSuccess) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start(
        "{\"engines\": {\"yahoo\": " + EngineJson("40", Entries(40)) +
        ", \"google\": " + EngineJson("40", Entries(40)) +
        "}, \"routes\": [{\"match\": {\"host\": \"search.yahoo.co.jp\", \"query\": {\"b\": \"11\"}}, \"status\": 503," +
        " \"body\": \"busy\"}, {\"match\": {\"host\": \"www.google.co.jp\"}, \"body\": [{\"repeat\": \"x\", \"size\": "
        "1000}]," +
        " \"stallAfterBytes\": 10, \"stallMs\": 600000}]}"));
    fetchTimeouts = {.stallMs = 3000};
    fs::create_directory(dir / "20261215_g.csv");  // the Google result file cannot be made
    WriteItems({item});
    RunResult r;
    QueueRun(r, true, "");
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    ASSERT_FALSE(ui.messageBoxes.empty());
    const auto& box = ui.messageBoxes.back();
    EXPECT_EQ(box.CaptionUtf8(), "エラー");
    EXPECT_EQ(box.type, MB_OK | MB_ICONWARNING);
    // The file is named when the engine's lines are complete, after its pages.
    EXPECT_EQ(
        box.TextUtf8(),
        "検索処理は終了しましたが、次の問題がありました。\r\n"
        "Yahoo! JAPAN 11～20件目：HTTP 503\r\n"
        "Google 1～10件目：応答がありません\r\n"
        "結果ファイルを作成できません：" +
            Path("20261215_g.csv") +
            "\r\n時間をおいて、もう一度実行してください。\r\nフォルダーの空き容量と書き込み権限を確認してください。");
    // The failed Yahoo page is scanned as an empty page; the run goes on.
    EXPECT_EQ(RequestList(engine), "y0 y10 y20 y30 g0");
    EXPECT_EQ(r.cells, (std::vector<std::string>{"40", "エラー", "", "エラー"}));
    auto lines = CsvLines(Entries(40), 1, 10);
    EXPECT_EQ(
        ReadFile("20261215_y.csv"), lines + [] {
            std::string s;
            auto e = Entries(40);
            for (int i = 21; i <= 40; ++i)
                s += std::to_string(i - 10) + "," + e[static_cast<std::size_t>(i - 1)] + "\r\n";
            return s;
        }());
    EXPECT_TRUE(fs::is_directory(dir / "20261215_g.csv"));
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

TEST_F(RunDriverTest, RefusedConnectionIsReportedForEveryPage) {
    RunResult r;
    RunThroughARefusingProxy(r);
    EXPECT_EQ(LastMessage(),
              "検索処理は終了しましたが、次の問題がありました。\r\n"
              "Yahoo! JAPAN 1～10件目：接続できません\r\n"
              "Google 1～10件目：接続できません\r\n"
              "ネットワークとプロキシの設定を確認してください。");
    EXPECT_EQ(r.cells, (std::vector<std::string>{"", "エラー", "", "エラー"}));
    EXPECT_EQ(ReadFile("20261215_y.csv"), "");
}

TEST_F(RunDriverTest, ExecuteWithNoItemInUseChangesNothing) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{}"));
    WriteItems({MakeRecord(1, 0, "gone", "x", "k")});
    bool runEnabled = false, stopEnabled = true, timerArmed = true;
    ui.Then([&](HeadlessBackend& b) {
        b.Click(IDC_RUN);
        runEnabled = b.Main()->IsEnabled(IDC_RUN);
        stopEnabled = b.Main()->IsEnabled(IDC_STOP);
        timerArmed = b.Main()->timers.count(TIMER_RUN) != 0;
        b.Close();
    });
    RunApp();
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0].TextUtf8(), "検索する項目が登録されていません。");
    EXPECT_EQ(ui.messageBoxes[0].CaptionUtf8(), "入力エラー");
    EXPECT_EQ(ui.messageBoxes[0].type, MB_OK | MB_ICONWARNING);
    EXPECT_TRUE(runEnabled);
    EXPECT_FALSE(stopEnabled);
    EXPECT_FALSE(timerArmed);
    EXPECT_TRUE(engine.Requests().empty());
    EXPECT_FALSE(Exists("20261215_y.csv"));
}

TEST_F(RunDriverTest, ADeletedFirstRecordLeavesTheRunToTheFirstRecordInUse) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + EngineJson("10", Entries(10, 3, "www.second.example/")) +
                             ", \"google\": " + EngineJson("10", Entries(10)) + "}}"));
    WriteItems({MakeRecord(1, 0, "gone", "first.example", "old"), MakeRecord(2, 1, "kept", "second.example", "new")});
    RunResult r;
    QueueRun(r, true, "", 1);
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    ASSERT_FALSE(engine.Requests().empty());
    EXPECT_EQ(engine.Requests()[0].Param("p"), "%6E%65%77");
    EXPECT_EQ(r.cells, (std::vector<std::string>{"10", "3", "10", "-"}));
    EXPECT_EQ(r.lastRank[0], 3);
}

// The engines show addresses without their scheme; an item typed with one is
// still found, and keeps its URL as typed.
TEST_F(RunDriverTest, AUrlTypedWithItsSchemeIsFoundAtItsRank) {
    const auto yahoo = Entries(30, 24, "www.example.jp/");
    const auto google = Entries(10, 7, "example.jp/index.html");
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + EngineJson("30", yahoo) +
                             ", \"google\": " + EngineJson("10", google) + "}}"));
    const ItemRecord typed = MakeRecord(1, 1, "対象ページ", "https://example.jp/", "abc");
    WriteItems({typed});
    RunResult r;
    QueueRun(r, true, "");
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    EXPECT_EQ(r.cells, (std::vector<std::string>{"30", "24", "10", "7"}));
    EXPECT_EQ(r.lastRank[0], 24);
    EXPECT_EQ(r.lastRank[1], 7);
    EXPECT_EQ(LastMessage(), "検索処理は正常に終了しました。");
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), RecordsBytes({typed}));
}

// A day's result file after an earlier run of the same day. Yahoo! JAPAN's one
// page fails (HTTP 503, its entries still counted) or not; Google never fails
// and its day's file always takes the new lines.
struct ResultFileCase {
    const char* name;
    bool yahooFails;
    const char* dayBefore;      // the Yahoo day's file before the run; null: none
    const char* partialBefore;  // the Yahoo partial file before the run; null: none
    const char* dayAfter;       // "new": this run's lines; otherwise the bytes expected
    const char* partialAfter;   // likewise; null: no partial file
};

void PrintTo(const ResultFileCase& c, std::ostream* out) { *out << c.name; }

class ResultFileTest : public RunDriverTest, public ::testing::WithParamInterface<ResultFileCase> {};

constexpr const char* kOldLines = "1,www.earlier.example/\r\n";
constexpr const char* kStaleLines = "1,www.stale.example/\r\n";

TEST_P(ResultFileTest, AnIncompleteRunNeverTakesTheDaysEarlierResults) {
    const ResultFileCase& c = GetParam();
    const auto entries = Entries(10);
    std::string routes;
    if (c.yahooFails)
        routes =
            ", \"routes\": [{\"match\": {\"host\": \"search.yahoo.co.jp\"}, \"status\": 503, \"body\": "
            "[{\"page\": {\"engine\": \"yahoo\", \"total\": 10, \"entries\": " +
            ListJson(entries) + "}}]}]";
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + EngineJson("10", entries) +
                             ", \"google\": " + EngineJson("10", entries) + "}" + routes + "}"));
    if (c.dayBefore != nullptr) WriteFile("20261215_y.csv", c.dayBefore);
    if (c.partialBefore != nullptr) WriteFile("20261215_y_partial.csv", c.partialBefore);
    WriteFile("20261215_g.csv", kOldLines);
    WriteItems({item});
    RunResult r;
    QueueRun(r, true, "");
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();

    const std::string fresh = CsvLines(entries, 1, 10);
    auto expected = [&](const char* after) { return std::string(after) == "new" ? fresh : std::string(after); };
    EXPECT_EQ(ReadFile("20261215_y.csv"), expected(c.dayAfter));
    if (c.partialAfter == nullptr) {
        EXPECT_FALSE(Exists("20261215_y_partial.csv"));
    } else {
        EXPECT_EQ(ReadFile("20261215_y_partial.csv"), expected(c.partialAfter));
    }
    EXPECT_EQ(ReadFile("20261215_g.csv"), fresh);
    EXPECT_FALSE(Exists("20261215_g_partial.csv"));
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});

    std::string message = "検索処理は正常に終了しました。";
    if (c.yahooFails) {
        message = "検索処理は終了しましたが、次の問題がありました。\r\nYahoo! JAPAN 1～10件目：HTTP 503";
        if (c.partialAfter != nullptr && std::string(c.partialAfter) == "new")
            message += "\r\n前回の結果ファイルを残しました：" + Path("20261215_y.csv") + "（今回の結果：" +
                       Path("20261215_y_partial.csv") + "）";
        // The day's file kept beside this run's is no folder problem: no hint of its own.
        message += "\r\n時間をおいて、もう一度実行してください。";
    }
    EXPECT_EQ(LastMessage(), message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResultFileTest,
    ::testing::Values(ResultFileCase{"failed_beside_earlier_results", true, kOldLines, nullptr, kOldLines, "new"},
                      ResultFileCase{"failed_replaces_an_earlier_partial_file", true, kOldLines, kStaleLines, kOldLines,
                                     "new"},
                      ResultFileCase{"failed_with_no_earlier_file", true, nullptr, nullptr, "new", nullptr},
                      ResultFileCase{"failed_beside_an_empty_earlier_file", true, "", nullptr, "new", nullptr},
                      ResultFileCase{"complete_replaces_the_days_file_and_its_partial_file", false, kOldLines,
                                     kStaleLines, "new", nullptr}),
    [](const ::testing::TestParamInfo<ResultFileCase>& info) { return std::string(info.param.name); });

// A second run of the day with both engines out of reach: the first run's
// files stay, and the second run's (empty) results lie beside them.
TEST_F(RunDriverTest, ARerunWithTheEnginesOutOfReachKeepsTheDaysResults) {
    const std::string yahoo = CsvLines(Entries(3), 1, 3), google = CsvLines(Entries(2), 1, 2);
    WriteFile("20261215_y.csv", yahoo);
    WriteFile("20261215_g.csv", google);
    RunResult r;
    RunThroughARefusingProxy(r);
    EXPECT_EQ(ReadFile("20261215_y.csv"), yahoo);
    EXPECT_EQ(ReadFile("20261215_g.csv"), google);
    for (const char* partial : {"20261215_y_partial.csv", "20261215_g_partial.csv"}) {
        EXPECT_TRUE(Exists(partial)) << partial;
        EXPECT_EQ(ReadFile(partial), "") << partial;
    }
    EXPECT_EQ(LastMessage(),
              "検索処理は終了しましたが、次の問題がありました。\r\n"
              "Yahoo! JAPAN 1～10件目：接続できません\r\n"
              "前回の結果ファイルを残しました：" +
                  Path("20261215_y.csv") + "（今回の結果：" + Path("20261215_y_partial.csv") +
                  "）\r\n"
                  "Google 1～10件目：接続できません\r\n"
                  "前回の結果ファイルを残しました：" +
                  Path("20261215_g.csv") + "（今回の結果：" + Path("20261215_g_partial.csv") +
                  "）\r\nネットワークとプロキシの設定を確認してください。");
}

TEST_F(RunDriverTest, AKilledRunLeavesTheDaysFileAsItWas) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + EngineJson("30", Entries(30)) +
                             "}, \"routes\": [{\"match\": {\"host\": \"search.yahoo.co.jp\", \"query\": {\"b\": "
                             "\"11\"}}, \"delayMs\": 600000}]}"));
    fetchTimeouts = {.stallMs = 600'000, .totalMs = 600'000};
    WriteFile("20261215_y.csv", kOldLines);
    WriteItems({item});
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The program, killed below while it waits for its second page.
        RunResult r;
        QueueRun(r, true, "");
        RunApp();
        _exit(0);
    }
    auto waiting = [&] {
        for (const auto& request : engine.Requests())
            if (request.Param("b") == "11") return true;
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!waiting() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(waiting()) << "the program never asked for its second page";

    EXPECT_EQ(ReadFile("20261215_y.csv"), kOldLines);
    // What the run had written lies under a temporary name, for start-up to clear.
    EXPECT_EQ(TemporaryFiles().size(), 1u);
}

// Killed while Google's page is under way after Yahoo! JAPAN ended: the
// history holds Yahoo! JAPAN's line, the record 停止 at that point leaves.
TEST_F(RunDriverTest, AKillDuringTheSecondEngineLeavesTheFirstEnginesHistoryLine) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + EngineJson("10", Entries(10, 4, "www.target.example/")) +
                             "}, \"routes\": [{\"match\": {\"host\": \"www.google.co.jp\"}, \"delayMs\": 600000}]}"));
    fetchTimeouts = {.stallMs = 600'000, .totalMs = 600'000};
    WriteItems({item});
    int googleBefore = 0;  // Google's requests before the run watched
    auto googleAsked = [&] {
        int n = 0;
        for (const auto& request : engine.Requests())
            if (request.Host() == "www.google.co.jp") ++n;
        return n > googleBefore;
    };
    auto waitForGoogle = [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!googleAsked() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        RunResult r;
        QueueRun(r, true, "");
        RunApp();
        _exit(0);
    }
    waitForGoogle();
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(googleAsked()) << "the program never asked Google";
    const std::string killed = ReadFile(kHistoryFileName);

    // The same run stopped at the same point.
    fs::remove(dir / kHistoryFileName);
    googleBefore = 1;
    ui.Then([](HeadlessBackend& b) {
        if (b.Main()->GetCheck(IDC_SEARCH_MAX) != 1) b.Click(IDC_SEARCH_MAX);
        b.Click(IDC_RUN);
    });
    ui.Then([&](HeadlessBackend& b) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!googleAsked() && std::chrono::steady_clock::now() < deadline) {
            b.FireTimer(TIMER_RUN);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(googleAsked());
        b.Click(IDC_STOP);
        ASSERT_GT(FireRunTimerToEnd(b), 0);
        b.Close();
    });
    RunApp();
    const std::string stopped = ReadFile(kHistoryFileName);
    EXPECT_EQ(U(killed),
              U(HistoryHeaderLine()) +
                  "2026/12/15 12:00,0000001,対象ページ,target.example,abc,検索,,Yahoo! JAPAN,10,4,正常,10\r\n");
    EXPECT_EQ(killed, stopped);
}

// The rank cell when a Google page fails (HTTP 503) before, on or after the
// page where the item is found. The CSV lines and lastRank keep the plain number.
struct RankCase {
    const char* name;
    int targetAt;             // the item's true place among Google's 50 results; 0: absent
    const char* failing;      // the start parameter of the failing page
    bool failedPageDelivers;  // the failed page still carries its entries
    const char* cell;
    std::int32_t lastRank;
};

void PrintTo(const RankCase& c, std::ostream* out) { *out << c.name; }

class RankCellTest : public RunDriverTest, public ::testing::WithParamInterface<RankCase> {};

TEST_P(RankCellTest, ARankCountedAfterAFailedPageIsMarkedUnsure) {
    const RankCase& c = GetParam();
    const std::string target = "www.target.example/x";
    const auto google = Entries(50, c.targetAt, target);
    const std::string body =
        c.failedPageDelivers
            ? "[{\"page\": {\"engine\": \"google\", \"total\": 50, \"offset\": " + std::string(c.failing) +
                  ", \"entries\": " + ListJson(google) + "}}]"
            : "\"busy\"";
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + EngineJson("10", Entries(10)) +
                             ", \"google\": " + EngineJson("50", google) +
                             "}, \"routes\": [{\"match\": {\"host\": \"www.google.co.jp\", \"query\": {\"start\": \"" +
                             c.failing + "\"}}, \"status\": 503, \"body\": " + body + "}]}"));
    WriteItems({item});
    RunResult r;
    QueueRun(r, true, "");
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    EXPECT_EQ(r.cells[3], c.cell);
    EXPECT_EQ(r.lastRank[1], c.lastRank);
    if (c.lastRank != 0) {
        const std::string line = std::to_string(c.lastRank) + "," + target + "\r\n";
        EXPECT_NE(ReadFile("20261215_g.csv").find(line), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RankCellTest,
                         ::testing::Values(
                             // Entries 11 to 20 are lost, so the item's place 23 is counted as 13.
                             RankCase{"failed_before_the_item", 23, "10", false, "13?", 13},
                             RankCase{"failed_after_the_item", 5, "10", false, "5", 5},
                             // A 503 whose body still lists the results: the item read from it is unsure.
                             RankCase{"failed_on_the_items_page", 23, "20", true, "23?", 23},
                             RankCase{"failed_and_not_found", 0, "10", false, "エラー", 0}),
                         [](const ::testing::TestParamInfo<RankCase>& info) { return std::string(info.param.name); });

// The engine's time runs out while its second page gets no answer: that page
// fails, the pages it would still have asked for are named in one line after
// its page lines, and the window keeps its turns while the run waits.
TEST_F(RunDriverTest, AnEngineWhoseTimeRunsOutStopsAndSaysWhichPagesItLeftOut) {
    const auto google = Entries(50, 4, "www.target.example/x");
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + EngineJson("10", Entries(10)) +
                             ", \"google\": " + EngineJson("50", google) +
                             "}, \"routes\": [{\"match\": {\"host\": \"www.google.co.jp\", \"query\": {\"start\": "
                             "\"10\"}}, \"delayMs\": 600000}]}"));
    fetchTimeouts = {.stallMs = 600'000, .totalMs = 600'000, .engineMs = 5000};
    WriteItems({item});
    RunResult r;
    int turns = 0;
    ui.Then([&](HeadlessBackend& b) {
        // A first start searches to the full depth.
        EXPECT_EQ(b.Main()->controls.at(IDC_SEARCH_MAX).check, 1);
        b.Click(IDC_RUN);
    });
    ui.Then([&](HeadlessBackend& b) {
        turns = FireRunTimerToEnd(b);
        for (int c = 6; c <= 9; ++c) r.cells.push_back(U(b.Main()->ListGetItemText(IDC_ITEM_LIST, 0, c)));
        r.lastRank[1] = MainDlg()->Items().Records()[0].lastRank[1];
        b.Close();
    });
    RunApp();
    EXPECT_EQ(RequestList(engine), "y0 g0 g10");
    EXPECT_EQ(LastMessage(),
              "検索処理は終了しましたが、次の問題がありました。\r\n"
              "Google 11～20件目：応答がありません\r\n"
              "Google 21件目以降：時間切れのため検索しませんでした\r\n"
              "時間をおいて、もう一度実行してください。");
    // Found on the first page, before anything failed: a sure rank.
    EXPECT_EQ(r.cells, (std::vector<std::string>{"10", "-", "50", "4"}));
    EXPECT_EQ(r.lastRank[1], 4);
    EXPECT_EQ(ReadFile("20261215_g.csv"), CsvLines(google, 1, 10));
    // The window kept its turns while the run waited the engine's seconds out.
    EXPECT_GE(turns, 3 + 2);
}

}  // namespace

namespace {

// Runs of several items: three items, each with keywords of its own, so that
// the engine can tell their requests apart.
class ItemRunTest : public RunDriverTest {
protected:
    void SetUp() override {
        RunDriverTest::SetUp();
        // No wait between items: the tests would only sleep.
        WriteFile("KOVANTIS.ini", S("[実行]\r\n検索範囲=10\r\n[詳細]\r\n項目間隔=0\r\n"));
        WriteItems(items);
    }

    std::vector<std::string> HistoryLines() const {
        std::vector<std::string> out;
        std::istringstream in(U(ReadFile("KOVANTIS_history.csv")));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    std::vector<ItemRecord> items = {MakeRecord(1, 1, "一", "one.example", "abc"),
                                     MakeRecord(2, 1, "二", "two.example", "def"),
                                     MakeRecord(3, 1, "三", "three.example", "ghi")};
    const std::vector<std::string> yahoo = {"www.two.example/", "www.one.example/", "www.x.example/"};
};

TEST_F(ItemRunTest, EveryItemGetsItsFilesCellsAndHistoryAndProblemsNameTheirItem) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + EngineJson("3", yahoo) +
                             ", \"google\": " + EngineJson("3", yahoo) +
                             "}, \"routes\": [{\"match\": {\"host\": \"www.google.co.jp\", \"query\": {\"q\": "
                             "\"def\"}}, \"status\": 503}]}"));
    std::vector<std::vector<std::string>> rows;
    bool runEnabled = false, runAllEnabled = false;
    std::string captionDuring;
    ui.Then([&](HeadlessBackend& b) {
        ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_RUN_ALL));
        EXPECT_FALSE(b.Main()->IsEnabled(IDC_RUN));
        EXPECT_FALSE(b.Main()->IsEnabled(IDC_NEW_ITEM));
        EXPECT_FALSE(b.Main()->IsEnabled(IDC_RANGE));
        // A second run cannot be started while this one is armed.
        EXPECT_FALSE(b.ChooseSystemMenuItem(IDM_RUN_SELECTED));
        ASSERT_GT(FireRunTimerToEnd(b), 0);
        rows = RowsUtf8(b.Main());
        runEnabled = b.Main()->IsEnabled(IDC_RUN);
        for (const auto& m : b.OpenSystemMenu())
            if (m.command == IDM_RUN_ALL) runAllEnabled = m.enabled;
        captionDuring = U(b.Main()->caption);
        b.Close();
    });
    Summary summary;
    ReadSummary(summary);
    RunApp();
    EXPECT_EQ(KeywordsAsked(engine), "abc abc def def ghi ghi");
    for (int row = 0; row < 3; ++row) {
        const std::vector<std::string> cells(rows[row].begin() + 6, rows[row].begin() + 10);
        const std::vector<std::vector<std::string>> want = {
            {"3", "2", "3", "2"}, {"3", "1", "", "エラー"}, {"3", "-", "3", "-"}};
        EXPECT_EQ(cells, want[static_cast<std::size_t>(row)]) << "row " << row;
    }
    // Each item's own files; the day's files of Execute are not written.
    EXPECT_EQ(ReadFile("20261215_0000001_y.csv"), CsvLines(yahoo, 1, 3));
    EXPECT_EQ(ReadFile("20261215_0000003_g.csv"), CsvLines(yahoo, 1, 3));
    EXPECT_TRUE(Exists("20261215_0000002_y.csv"));
    EXPECT_FALSE(Exists("20261215_y.csv"));
    EXPECT_FALSE(Exists("20261215_g.csv"));
    EXPECT_TRUE(TemporaryFiles().empty());
    const auto history = HistoryLines();
    ASSERT_EQ(history.size(), 1u + 6u);
    EXPECT_NE(history[3].find("0000002"), std::string::npos);
    // A run of many items: the counts, the short line (item, engine, cause), the
    // hint; ranks were found, so 確認. 詳細 lists the problem and copies it.
    EXPECT_TRUE(ui.messageBoxes.empty());
    EXPECT_EQ(summary.caption, "確認");
    EXPECT_EQ(summary.text,
              "3項目を検索しました（正常2・エラー1）\r\n上位10件まで調べました。\r\n"
              "0000002 Google：HTTP 503\r\n"
              "時間をおいて、もう一度実行してください。");
    EXPECT_EQ(summary.problems, (std::vector<std::vector<std::string>>{{"0000002", "Google", "HTTP 503", ""}}));
    EXPECT_EQ(summary.copied, "項目\tエンジン\t原因\tファイル\r\n0000002\tGoogle\tHTTP 503\t\r\n");
    // The caption is the window's own again; Execute and the menu entries are back.
    EXPECT_EQ(captionDuring, "Kovantis【順位検索】");
    EXPECT_TRUE(runEnabled);
    EXPECT_TRUE(runAllEnabled);
    EXPECT_EQ(MainDlg(), nullptr);
}

// The end message's hints follow its lines, after 「ほか%d件」, one per kind of
// cause, also of the lines the message leaves out.
TEST_F(ItemRunTest, HintsFollowTheLinesAndTheCountOfTheRest) {
    std::vector<ItemRecord> many;
    for (int n = 1; n <= 11; ++n) many.push_back(MakeRecord(n, 1, "t", "site.example", "k" + std::to_string(n)));
    WriteItems(many);
    FakeEngine engine;
    // Every page is refused, but the last item's, which are no result pages.
    ASSERT_TRUE(engine.Start(R"({"routes": [
        {"match": {"host": "search.yahoo.co.jp", "query": {"p": "k11"}}, "body": "<p>x</p>"},
        {"match": {"host": "www.google.co.jp", "query": {"q": "k11"}}, "body": "<p>x</p>"},
        {"match": {"host": "search.yahoo.co.jp"}, "status": 503},
        {"match": {"host": "www.google.co.jp"}, "status": 503}]})"));
    ui.Then([&](HeadlessBackend& b) {
        ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_RUN_ALL));
        FireRunTimerToEnd(b);
        b.Close();
    });
    Summary summary;
    ReadSummary(summary);
    RunApp();
    // Five short lines at most, the rest counted; no rank found: captioned エラー.
    // 詳細 lists every problem, in the run's order.
    EXPECT_EQ(summary.problems.size(), 22u);
    ASSERT_FALSE(summary.problems.empty());
    EXPECT_EQ(summary.problems.back(), (std::vector<std::string>{"0000011", "Google", summary.problems.back()[2], ""}));
    EXPECT_EQ(std::count(summary.copied.begin(), summary.copied.end(), '\n'), 23);
    EXPECT_EQ(summary.caption, "エラー");
    EXPECT_EQ(summary.text,
              "11項目を検索しました（正常0・エラー11）\r\n上位10件まで調べました。\r\n"
              "0000001 Yahoo! JAPAN：HTTP 503\r\n0000001 Google：HTTP 503\r\n"
              "0000002 Yahoo! JAPAN：HTTP 503\r\n0000002 Google：HTTP 503\r\n"
              "0000003 Yahoo! JAPAN：HTTP 503\r\nほか17件\r\n時間をおいて、もう一度実行してください。\r\n"
              "検索元の設定で、検索APIの利用を検討してください。");
}

TEST_F(ItemRunTest, TheSelectedRowsAloneAreSearchedInListOrder) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + EngineJson("3", yahoo) +
                             ", \"google\": " + EngineJson("3", yahoo) + "}}"));
    bool selectedGreyedWithout = false, runEnabled = false;
    ui.Then([&](HeadlessBackend& b) {
        EXPECT_FALSE(b.ChooseSystemMenuItem(IDM_RUN_SELECTED));  // nothing selected
        selectedGreyedWithout = true;
        b.SelectRows(IDC_ITEM_LIST, {2, 0});
        ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_RUN_SELECTED));
        ASSERT_GT(FireRunTimerToEnd(b), 0);
        runEnabled = b.Main()->IsEnabled(IDC_RUN);
        b.Close();
    });
    RunApp();
    EXPECT_TRUE(selectedGreyedWithout);
    EXPECT_EQ(KeywordsAsked(engine), "abc abc ghi ghi");
    EXPECT_TRUE(Exists("20261215_0000001_g.csv"));
    EXPECT_TRUE(Exists("20261215_0000003_g.csv"));
    EXPECT_FALSE(Exists("20261215_0000002_y.csv"));
    EXPECT_EQ(LastMessage(), "2項目を検索しました（正常2・エラー0）\r\n上位10件まで調べました。");
    EXPECT_TRUE(runEnabled);
}

// 前回比 and 最終確認 of the first item: after its first run 新 on both
// engines; the next start shows them from the history; the second run's
// places against the first run's, and its time.
TEST_F(RunDriverTest, TwoRunsShowTheMoveAndTheLastRun) {
    const auto tail = [](const HeadlessWindow* w, int row) {
        std::vector<std::string> cells;
        for (int c = 6; c <= 12; ++c) cells.push_back(U(w->ListGetItemText(IDC_ITEM_LIST, row, c)));
        return cells;
    };
    const auto writeRemembered = [](HeadlessBackend& b) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (b.FireTimer(TIMER_REMEMBERED_CELLS) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    WriteItems({item, MakeRecord(2, 1, "他", "other.example", "xyz")});
    std::vector<std::string> first, remembered, second, otherRow;
    {
        FakeEngine engine;
        ASSERT_TRUE(
            engine.Start("{\"engines\": {\"yahoo\": " + EngineJson("20", Entries(20, 5, "www.target.example/")) +
                         ", \"google\": " + EngineJson("20", Entries(20, 3, "www.target.example/")) + "}}"));
        ui.Then([&](HeadlessBackend& b) {
            b.FirstPicture();
            writeRemembered(b);
            b.Click(IDC_RUN);
            ASSERT_GT(FireRunTimerToEnd(b), 0);
            first = tail(b.Main(), 0);
            b.Close();
        });
        RunApp();
    }
    {
        FakeEngine engine;
        ASSERT_TRUE(
            engine.Start("{\"engines\": {\"yahoo\": " + EngineJson("20", Entries(20, 2, "www.target.example/")) +
                         ", \"google\": " + EngineJson("20", Entries(20)) + "}}"));
        ui.Then([&](HeadlessBackend& b) {
            b.FirstPicture();
            writeRemembered(b);
            remembered = tail(b.Main(), 0);
            gNow = kDay + 12 * 3600 + 30 * 60 + 59;
            b.Click(IDC_RUN);
            ASSERT_GT(FireRunTimerToEnd(b), 0);
            second = tail(b.Main(), 0);
            otherRow = tail(b.Main(), 1);
            b.Close();
        });
        RunApp();
    }
    EXPECT_EQ(first, (std::vector<std::string>{"20", "5", "20", "3", "新", "新", "12/15 12:00"}));
    EXPECT_EQ(remembered, first);
    EXPECT_EQ(second, (std::vector<std::string>{"20", "2", "20", "-", "↑3", "圏外", "12/15 12:30"}));
    EXPECT_EQ(otherRow, (std::vector<std::string>{"", "", "", "", "", "", ""}));
}

// A heading's click sorts the rows by their values, a second reverses them;
// 実行 still searches the store's first record and writes its row wherever
// it stands; the order is kept for the next start and the store is unchanged.
TEST_F(ItemRunTest, SortingByARankKeepsExecuteOnTheFirstRecord) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + EngineJson("3", yahoo) +
                             ", \"google\": " + EngineJson("3", yahoo) + "}}"));
    const auto numbers = [](const HeadlessWindow* w) {
        std::vector<std::string> out;
        for (const auto& row : RowsUtf8(w)) out.push_back(row[0] + " " + row[7] + " " + row[12]);
        return out;
    };
    const std::string iniBefore = ReadFile("KOVANTIS.ini");
    std::vector<std::string> ascending, descending, afterRun;
    std::string iniAscending, askedBefore;
    ui.Then([&](HeadlessBackend& b) {
        ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_RUN_ALL));
        ASSERT_GT(FireRunTimerToEnd(b), 0);
        b.ClickColumn(IDC_ITEM_LIST, 7);  // Y順位
        ascending = numbers(b.Main());
        iniAscending = ReadFile("KOVANTIS.ini");
        b.ClickColumn(IDC_ITEM_LIST, 7);
        descending = numbers(b.Main());
        b.ClickColumn(IDC_ITEM_LIST, 7);
        askedBefore = KeywordsAsked(engine);
        gNow += 30 * 60;
        b.Click(IDC_RUN);
        ASSERT_GT(FireRunTimerToEnd(b), 0);
        afterRun = numbers(b.Main());
        b.Close();
    });
    RunApp();
    EXPECT_EQ(ascending,
              (std::vector<std::string>{"0000002 1 12/15 12:00", "0000001 2 12/15 12:00", "0000003 - 12/15 12:00"}));
    EXPECT_EQ(descending,
              (std::vector<std::string>{"0000003 - 12/15 12:00", "0000001 2 12/15 12:00", "0000002 1 12/15 12:00"}));
    EXPECT_EQ(iniAscending, iniBefore + S("一覧の並び=7,1\r\n"));
    // The first record (abc) is searched and its row, the second, written.
    EXPECT_EQ(KeywordsAsked(engine).substr(askedBefore.size()), " abc abc");
    EXPECT_EQ(afterRun,
              (std::vector<std::string>{"0000002 1 12/15 12:00", "0000001 2 12/15 12:30", "0000003 - 12/15 12:00"}));
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), RecordsBytes(items));

    // The next start: store order while loading, then the kept order once the
    // history's ranks are there.
    std::vector<std::string> loaded, remembered;
    ui.Then([&](HeadlessBackend& b) {
        loaded = numbers(b.Main());
        b.FirstPicture();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (b.FireTimer(TIMER_REMEMBERED_CELLS) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        remembered = numbers(b.Main());
        b.Close();
    });
    RunApp();
    EXPECT_EQ(loaded, (std::vector<std::string>{"0000001  ", "0000002  ", "0000003  "}));
    EXPECT_EQ(remembered, afterRun);
}

// Stop while the second item's first page gets no answer: the page is
// abandoned, the first item keeps everything, the second writes nothing and
// the third is never asked for.
TEST_F(ItemRunTest, StopDuringTheSecondItemKeepsTheFirstAndAsksNoFurther) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + EngineJson("3", yahoo) +
                             ", \"google\": " + EngineJson("3", yahoo) +
                             "}, \"routes\": [{\"match\": {\"host\": \"search.yahoo.co.jp\", \"query\": {\"p\": "
                             "\"def\"}}, \"delayMs\": 600000}]}"));
    WriteFile("20261215_0000002_y.csv", "old\r\n");
    bool runEnabled = false, stopEnabled = true;
    std::vector<std::vector<std::string>> rows;
    ui.Then([&](HeadlessBackend& b) {
        ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_RUN_ALL));
        // Until the second item's page is under way.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (KeywordsAsked(engine).find("def") == std::string::npos && std::chrono::steady_clock::now() < limit) {
            b.FireTimer(TIMER_RUN);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        b.Click(IDC_STOP);
        ASSERT_GT(FireRunTimerToEnd(b), 0);
        rows = RowsUtf8(b.Main());
        runEnabled = b.Main()->IsEnabled(IDC_RUN);
        stopEnabled = b.Main()->IsEnabled(IDC_STOP);
        b.Close();
    });
    RunApp();
    EXPECT_EQ(KeywordsAsked(engine), "abc abc def");
    EXPECT_EQ(LastMessage(), "検索処理を停止しました（3項目中1項目）。\r\n上位10件まで調べました。");
    EXPECT_EQ(ReadFile("20261215_0000001_y.csv"), CsvLines(yahoo, 1, 3));
    EXPECT_EQ(ReadFile("20261215_0000001_g.csv"), CsvLines(yahoo, 1, 3));
    EXPECT_EQ(ReadFile("20261215_0000002_y.csv"), "old\r\n");
    EXPECT_FALSE(Exists("20261215_0000002_y_partial.csv"));
    EXPECT_FALSE(Exists("20261215_0000002_g.csv"));
    EXPECT_FALSE(Exists("20261215_0000003_y.csv"));
    EXPECT_TRUE(TemporaryFiles().empty());
    EXPECT_EQ(HistoryLines().size(), 1u + 2u);
    EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 6, rows[0].begin() + 10),
              (std::vector<std::string>{"3", "2", "3", "2"}));
    EXPECT_EQ(std::vector<std::string>(rows[1].begin() + 6, rows[1].begin() + 10),
              (std::vector<std::string>{"", "", "", ""}));
    EXPECT_TRUE(runEnabled);
    EXPECT_FALSE(stopEnabled);
}

// What would change the items or the run, while a run is under way: greyed,
// and refused without a word when its command arrives all the same. Each
// control is given back as it was before the run.
TEST_F(ItemRunTest, WhileARunIsUnderWayNothingChangesTheItemsOrTheRun) {
    const int kLocked[] = {IDC_NEW_ITEM, IDC_DELETE_ALL, IDC_SEARCH_MAX, IDC_RANGE, IDC_MANUAL, IDC_AUTO};
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"routes\": [{\"match\": {\"host\": \"search.yahoo.co.jp\"}, \"delayMs\": 600000}]}"));
    // Manual mode with the range greyed by MAX, and the automatic mode.
    for (const char* mode : {"0", "1"}) {
        SCOPED_TRACE(std::string("mode ") + mode);
        WriteFile("KOVANTIS.ini", S(std::string("[実行]\r\n方法=") + mode + "\r\n検索=1\r\n[詳細]\r\n項目間隔=0\r\n"));
        std::map<int, bool> before, during, after;
        ui.Then([&](HeadlessBackend& b) {
            HeadlessWindow* w = b.Main();
            for (int id : kLocked) before[id] = w->IsEnabled(id);
            const std::int32_t runMode = MainDlg()->ProgramSettings().RunMode();
            const std::size_t windows = b.all.size();
            ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_RUN_ALL));
            ASSERT_TRUE(b.FireTimer(TIMER_RUN));  // the run's thread is started
            for (int id : kLocked) during[id] = w->IsEnabled(id);

            // Each command as if its control had been reached all the same.
            auto command = [&](int id) {
                w->dialog.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), BN_CLICKED));
            };
            command(IDC_NEW_ITEM);
            command(IDC_DELETE_ALL);
            b.SelectRows(IDC_ITEM_LIST, {1});
            b.DoubleClickRow(IDC_ITEM_LIST, 1);  // edit
            b.RightClickRow(IDC_ITEM_LIST, 1);   // delete
            w->controls.at(IDC_SEARCH_MAX).check = 0;
            command(IDC_SEARCH_MAX);
            EXPECT_EQ(w->GetCheck(IDC_SEARCH_MAX), 1);
            EXPECT_EQ(MainDlg()->ProgramSettings().SearchToMax(), 1);
            command(IDC_MANUAL);
            command(IDC_AUTO);
            EXPECT_EQ(MainDlg()->ProgramSettings().RunMode(), runMode);
            EXPECT_EQ(w->GetCheck(IDC_MANUAL), runMode == 0 ? 1 : 0);
            EXPECT_EQ(w->GetCheck(IDC_AUTO), runMode == 0 ? 0 : 1);
            EXPECT_EQ(w->IsVisible(IDC_HOUR), runMode != 0);
            EXPECT_EQ(b.all.size(), windows);  // no item dialog was opened
            EXPECT_TRUE(b.messageBoxes.empty());
            EXPECT_EQ(RowsUtf8(w).size(), 3u);

            b.Click(IDC_STOP);
            ASSERT_GT(FireRunTimerToEnd(b), 0);
            for (int id : kLocked) after[id] = w->IsEnabled(id);
            b.Close();
        });
        RunApp();
        for (int id : kLocked) {
            EXPECT_FALSE(during[id]) << id;
            EXPECT_EQ(after[id], before[id]) << id;
        }
        EXPECT_FALSE(before[IDC_RANGE]);
        EXPECT_TRUE(before[IDC_NEW_ITEM]);
        ASSERT_EQ(ui.messageBoxes.size(), 1u);
        EXPECT_EQ(ui.messageBoxes[0].TextUtf8(), "検索処理を停止しました（3項目中0項目）。");
        EXPECT_EQ(ReadFile("KOVANTIS.bin"), RecordsBytes(items));
        EXPECT_FALSE(ui.scriptExhausted);
        ui.messageBoxes.clear();
    }
}

// The run under way when 停止 comes or the window is closed: within an
// item's page, or in the wait after the first item. The first item keeps
// everything, the second leaves nothing, and no further item is asked for.
struct StopCase {
    const char* name;
    bool close;            // the window is closed instead of 停止
    bool betweenItems;     // in the wait after the first item; otherwise the second item's page
    const char* keywords;  // the requests made
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class ItemRunStopTest : public ItemRunTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ItemRunStopTest, TheFirstItemIsKeptAndNoFurtherItemIsAskedFor) {
    const StopCase& c = GetParam();
    // Ten minutes: a wait or a page that went on to its end would not go unnoticed.
    if (c.betweenItems) WriteFile("KOVANTIS.ini", S("[実行]\r\n検索範囲=10\r\n[詳細]\r\n項目間隔=600\r\n"));
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + EngineJson("3", yahoo) +
                             ", \"google\": " + EngineJson("3", yahoo) +
                             "}, \"routes\": [{\"match\": {\"host\": \"search.yahoo.co.jp\", \"query\": {\"p\": "
                             "\"def\"}}, \"delayMs\": 600000}]}"));
    bool runEnabled = false;
    std::vector<std::vector<std::string>> rows;
    ui.Then([&](HeadlessBackend& b) {
        ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_RUN_ALL));
        // Until the first item has ended, or the second item's page is under way.
        auto reached = [&] {
            if (c.betweenItems) return MainDlg()->Items().Records()[0].lastRank[1] != 0;
            return KeywordsAsked(engine).find("def") != std::string::npos;
        };
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!reached() && std::chrono::steady_clock::now() < limit) {
            b.FireTimer(TIMER_RUN);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(reached());
        // Time for the run's thread to settle into its wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (c.close) {
            b.Close();
            return;
        }
        b.Click(IDC_STOP);
        ASSERT_GT(FireRunTimerToEnd(b), 0);
        rows = RowsUtf8(b.Main());
        runEnabled = b.Main()->IsEnabled(IDC_RUN);
        b.Close();
    });
    RunApp();
    EXPECT_FALSE(ui.scriptExhausted);
    EXPECT_EQ(KeywordsAsked(engine), c.keywords);
    EXPECT_EQ(ReadFile("20261215_0000001_y.csv"), CsvLines(yahoo, 1, 3));
    EXPECT_EQ(ReadFile("20261215_0000001_g.csv"), CsvLines(yahoo, 1, 3));
    for (const char* name : {"20261215_0000002_y.csv", "20261215_0000002_y_partial.csv", "20261215_0000002_g.csv",
                             "20261215_0000003_y.csv"})
        EXPECT_FALSE(Exists(name)) << name;
    EXPECT_TRUE(TemporaryFiles().empty());
    EXPECT_EQ(HistoryLines().size(), 1u + 2u);
    if (c.close) {
        // Closed as any other time: no word of the run, and the settings written.
        EXPECT_TRUE(ui.messageBoxes.empty());
        EXPECT_NE(U(ReadFile("KOVANTIS.ini")).find("方法=0"), std::string::npos);
        return;
    }
    EXPECT_EQ(LastMessage(), "検索処理を停止しました（3項目中1項目）。\r\n上位10件まで調べました。");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 6, rows[0].begin() + 10),
              (std::vector<std::string>{"3", "2", "3", "2"}));
    EXPECT_EQ(std::vector<std::string>(rows[1].begin() + 6, rows[1].begin() + 10),
              (std::vector<std::string>{"", "", "", ""}));
    EXPECT_TRUE(runEnabled);
}

INSTANTIATE_TEST_SUITE_P(Table, ItemRunStopTest,
                         ::testing::Values(StopCase{"stop_in_the_wait", false, true, "abc abc"},
                                           StopCase{"close_in_a_page", true, false, "abc abc def"},
                                           StopCase{"close_in_the_wait", true, true, "abc abc"}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Google answers with a page that asks for JavaScript: no figure, no entry, no
// "nothing found". Its rank is no sure "-": the cell says 「エラー」, the day's
// earlier file stays, and this run's lines go to the partial file.
TEST_F(RunDriverTest, APageThatIsNoResultPageIsAnErrorNeverAMiss) {
    FakeEngine engine;
    ASSERT_TRUE(
        engine.Start("{\"engines\": {\"yahoo\": " + EngineJson("10", Entries(10)) +
                     "}, \"routes\": [{\"match\": {\"host\": \"www.google.co.jp\"}, \"body\": [{\"text\": "
                     "\"<html><body><noscript>Please enable JavaScript to continue.</noscript></body></html>\"}]}]}"));
    WriteFile("20261215_g.csv", "1,www.earlier.example/\r\n");
    WriteItems({item});
    RunResult r;
    QueueRun(r, true, "");
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    EXPECT_EQ(r.cells, (std::vector<std::string>{"10", "-", "", "エラー"}));
    EXPECT_EQ(LastMessage(),
              "検索処理は終了しましたが、次の問題がありました。\r\n"
              "Google 1～10件目：検索結果のページではありません\r\n"
              "前回の結果ファイルを残しました：" +
                  Path("20261215_g.csv") + "（今回の結果：" + Path("20261215_g_partial.csv") +
                  "）\r\n検索元の設定で、検索APIの利用を検討してください。");
    EXPECT_EQ(ReadFile("20261215_g.csv"), "1,www.earlier.example/\r\n");
    EXPECT_EQ(ReadFile("20261215_g_partial.csv"), "");
}

// Yahoo! JAPAN's page 2 comes back without an entry and the item stands on page
// 3: the entries page 2 should have held were never counted, so the rank is
// unsure and that page is named; an empty page after the item changes nothing.
TEST_F(RunDriverTest, AnEmptyPageBeforeTheItemMakesItsRankUnsure) {
    const auto entries = Entries(40, 23, "www.target.example/");
    FakeEngine engine;
    ASSERT_TRUE(engine.Start(
        "{\"engines\": {\"yahoo\": " + EngineJson("40", entries) +
        ", \"google\": " + EngineJson("40", Entries(40, 3, "www.target.example/")) +
        "}, \"routes\": [{\"match\": {\"host\": \"search.yahoo.co.jp\", \"query\": {\"b\": \"11\"}}, \"body\": [{"
        "\"text\": \"<html></html>\"}]}, {\"match\": {\"host\": \"www.google.co.jp\", \"query\": {\"start\": "
        "\"20\"}}, \"body\": [{\"text\": \"<html></html>\"}]}]}"));
    ItemRecord target = item;
    std::snprintf(target.url, sizeof target.url, "www.target.example/");
    WriteItems({target});
    RunResult r;
    QueueRun(r, true, "");
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    EXPECT_EQ(r.cells, (std::vector<std::string>{"40", "13?", "40", "3"}));
    EXPECT_EQ(LastMessage(),
              "検索処理は終了しましたが、次の問題がありました。\r\n"
              "Yahoo! JAPAN 11～20件目：検索結果のページではありません\r\n"
              "検索元の設定で、検索APIの利用を検討してください。");
    EXPECT_TRUE(Exists("20261215_y.csv"));
    EXPECT_TRUE(Exists("20261215_g.csv"));
}

}  // namespace
