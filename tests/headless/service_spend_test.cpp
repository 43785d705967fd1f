// Runs of many items through the paid services: a refused key or a used-up
// quota ends the run's use of that service; each billed request is counted
// into the month's line of KOVANTIS_usage.csv; a month's limit stops the
// service where it would be passed. Requests counted, cells, the end message.
#include <stdlib.h>
#include <time.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "search/page_fetch.h"
#include "tests/support/fake_engine.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;

namespace {

constexpr std::int64_t kDay = 1797292800;  // 2026-12-15 00:00:00 UTC
std::int64_t clockNow = kDay + 12 * 3600;
std::int64_t TestClock() { return clockNow; }

constexpr const char* kSerpKey = "serp-SECRET-4f2a9c";
constexpr const char* kSearchKey = "search-SECRET-7b1e03";
constexpr const char* kLogin = "owner@site.example";
constexpr const char* kPassword = "dfs-SECRET-pass-91c2";

std::string ListJson(const std::vector<std::string>& entries) {
    std::string s = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) s += (i ? "," : "") + FakeEngine::JsonString(entries[i]);
    return s + "]";
}

// Thirty results with the item `site<N>.example` of every keyword k<N> nowhere
// but where `links` put it.
std::vector<std::string> Links(int count, int at, const std::string& target) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i)
        out.push_back(i == at ? target : "https://www.other" + std::to_string(i) + ".example/p");
    return out;
}

class ServiceSpendTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
        clockNow = kDay + 12 * 3600;
        platform::SetClockForTesting(TestClock);
        setenv("SERPAPI_API_KEY", kSerpKey, 1);
        setenv("SEARCHAPI_API_KEY", kSearchKey, 1);
        setenv("DATAFORSEO_LOGIN", kLogin, 1);
        setenv("DATAFORSEO_PASSWORD", kPassword, 1);
    }
    void TearDown() override {
        for (const char* v : {"SERPAPI_API_KEY", "SEARCHAPI_API_KEY", "DATAFORSEO_LOGIN", "DATAFORSEO_PASSWORD"})
            unsetenv(v);
        ProgramFixture::TearDown();
    }

    // The settings: no wait between items, the range, and the sources at the fake.
    void WriteSettings(const std::string& yahoo, const std::string& google, const FakeEngine& engine,
                       const std::string& more = "", const std::string& range = "30") {
        const std::string local = "http://127.0.0.1:" + std::to_string(engine.Port());
        WriteFile("KOVANTIS.ini",
                  S("[実行]\r\n検索範囲=" + range + "\r\n[詳細]\r\n項目間隔=0\r\n[検索元]\r\nYahoo=" + yahoo +
                    "\r\nGoogle=" + google + "\r\nSerpApiURL=" + local + "/search\r\nSearchApiURL=" + local +
                    "/api/v1/search\r\nDataForSEOURL=" + local + "/v3/serp/google/organic/live/advanced\r\n" + more));
    }

    // Items 1..n, item N `site<N>.example` with the keyword k<N>.
    void WriteItemsUpTo(int n) {
        std::vector<ItemRecord> records;
        for (int i = 1; i <= n; ++i)
            records.push_back(MakeRecord(i, 1, "t" + std::to_string(i), "site" + std::to_string(i) + ".example",
                                         "k" + std::to_string(i)));
        WriteFile("KOVANTIS.bin", RecordsBytes(records));
    }

    // Runs every item; the rows' cells (columns 6..9).
    // A run of every item; `summary`, when given, reads the end box of a run with problems.
    std::vector<std::vector<std::string>> RunAll(Summary* summary = nullptr) {
        std::vector<std::vector<std::string>> rows;
        ui.Then([](HeadlessBackend& b) { ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_RUN_ALL)); });
        ui.Then([&rows](HeadlessBackend& b) {
            ASSERT_GT(FireRunTimerToEnd(b), 0);
            for (const auto& row : RowsUtf8(b.Main())) rows.emplace_back(row.begin() + 6, row.begin() + 10);
            b.Close();
        });
        if (summary != nullptr) ReadSummary(*summary);
        RunApp();
        return rows;
    }

    std::string LastMessage() const { return ui.messageBoxes.empty() ? "" : ui.messageBoxes.back().TextUtf8(); }

    static std::vector<FakeRequest> ServiceRequests(const FakeEngine& engine) {
        std::vector<FakeRequest> out;
        for (const auto& r : engine.Requests())
            if (r.Host() == "127.0.0.1") out.push_back(r);
        return out;
    }

    void ExpectNoSecretAnywhere() const {
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(bytes.find("SECRET"), std::string::npos) << e.path();
        }
        for (const auto& m : ui.messageBoxes) EXPECT_EQ(m.TextUtf8().find("SECRET"), std::string::npos);
    }
};

// A key the service refused is not offered again: the first engine's request
// is the only one, every later engine of the run fails at once with its cause.
TEST_F(ServiceSpendTest, ARefusedKeyEndsTheServiceForTheRest) {
    FakeEngine engine;
    const std::string api =
        "{\"total\": 5, \"key\": \"another-key\", \"entries\": " + ListJson(Links(5, 1, "https://site1.example/")) +
        "}";
    ASSERT_TRUE(engine.Start("{\"apis\": {\"google\": " + api + ", \"yahoo\": " + api + "}}"));
    WriteSettings("SearchApi", "SearchApi", engine);
    WriteItemsUpTo(3);
    Summary summary;
    const auto rows = RunAll(&summary);
    EXPECT_EQ(ServiceRequests(engine).size(), 1u);
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) EXPECT_EQ(row, (std::vector<std::string>{"", "エラー", "", "エラー"}));
    std::string want = "項目\tエンジン\t原因\tファイル\r\n";
    for (int i = 1; i <= 3; ++i)
        want += "000000" + std::to_string(i) + "\tYahoo! JAPAN（SearchApi）\tAPIキーが無効です\t\r\n000000" +
                std::to_string(i) + "\tGoogle（SearchApi）\tAPIキーが無効です\t\r\n";
    EXPECT_EQ(summary.copied, want);
    EXPECT_NE(summary.text.find("\r\n検索元の設定で、APIキーを確認してください。"), std::string::npos) << summary.text;
    // Refused requests are not billed.
    EXPECT_FALSE(Exists("KOVANTIS_usage.csv"));
    ExpectNoSecretAnywhere();
}

// SerpApi answering 429 (its searches used up) for the third item: the later
// items ask it nothing, while Yahoo! JAPAN's result pages go on.
TEST_F(ServiceSpendTest, AQuotaReachedMidRunEndsTheServiceAndOnlyIt) {
    FakeEngine engine;
    const std::string yahoo = "{\"total\": 3, \"entries\": [\"www.site1.example/\", \"www.site3.example/\"]}";
    ASSERT_TRUE(engine.Start(
        "{\"engines\": {\"yahoo\": " + yahoo +
        "}, \"routes\": [{\"match\": {\"host\": \"127.0.0.1\", \"query\": "
        "{\"q\": \"k3\"}}, \"status\": 429, \"headers\": {\"Content-Type\": \"application/json\"}, \"body\": "
        "\"{\\\"error\\\": \\\"Your account has run out of searches.\\\"}\"}], \"apis\": {\"google\": "
        "{\"total\": 5, \"key\": " +
        FakeEngine::JsonString(kSerpKey) + ", \"entries\": " +
        ListJson({"https://site1.example/", "https://site2.example/", "https://site4.example/"}) + "}}}"));
    WriteSettings("標準", "SerpApi", engine);
    WriteItemsUpTo(5);
    Summary summary;
    const auto rows = RunAll(&summary);
    // Items 1 and 2 asked once each (found on the first page, which holds every
    // result), item 3 refused; 4 and 5 never asked.
    const auto requests = ServiceRequests(engine);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].Param("q"), "%6B%33");  // k3
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"3", "1", "5", "1"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"3", "-", "5", "2"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"3", "2", "", "エラー"}));
    for (int r : {3, 4}) EXPECT_EQ(rows[r], (std::vector<std::string>{"3", "-", "", "エラー"})) << r;
    EXPECT_EQ(summary.copied,
              "項目\tエンジン\t原因\tファイル\r\n"
              "0000003\tGoogle（SerpApi）\tAPIの利用上限に達しました\t\r\n"
              "0000004\tGoogle（SerpApi）\tAPIの利用上限に達しました\t\r\n"
              "0000005\tGoogle（SerpApi）\tAPIの利用上限に達しました\t\r\n");
    EXPECT_NE(summary.text.find("\r\n検索APIの契約内容を確認してください。"), std::string::npos) << summary.text;
    ExpectNoSecretAnywhere();
}

// DataForSEO's balance used up (HTTP 402, as its errors appendix gives it):
// one request for the run.
TEST_F(ServiceSpendTest, DataForSeoWithoutBalanceIsAskedOnce) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"dataforseo\": {\"login\": " + FakeEngine::JsonString(kLogin) +
                             ", \"password\": " + FakeEngine::JsonString(kPassword) +
                             ", \"status\": 402, \"statusCode\": 40200, \"entries\": []}}"));
    WriteSettings("標準", "DataForSEO", engine, "", "100");
    WriteItemsUpTo(3);
    Summary summary;
    RunAll(&summary);
    EXPECT_EQ(ServiceRequests(engine).size(), 1u);
    EXPECT_NE(summary.copied.find("0000003\tGoogle（DataForSEO）\tAPIの利用上限に達しました\t\r\n"), std::string::npos)
        << summary.copied;
    ExpectNoSecretAnywhere();
}

// Found on the first page, SerpApi and SearchApi are asked one page each
// (打ち切り on by default); found on the third, three; with 打ち切り=0 every
// page of the range, as before. The rank is the same.
struct StopCase {
    const char* name;
    int at;  // the item's place in thirty results; 0: not there
    const char* more;
    std::size_t requests;  // both engines'
    const char* rank;
    const char* yahooDepth;  // 調べた件数 in the history
    const char* googleDepth;
};

class StopAtFoundTest : public ServiceSpendTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopAtFoundTest, APaidServiceIsAskedNoPageAfterTheItemsUnlessTold) {
    const StopCase& c = GetParam();
    FakeEngine engine;
    const std::string links = ListJson(Links(30, c.at, "https://www.site1.example/top"));
    ASSERT_TRUE(engine.Start("{\"apis\": {\"google\": {\"total\": 30, \"key\": " + FakeEngine::JsonString(kSerpKey) +
                             ", \"entries\": " + links + "}, \"yahoo\": {\"total\": 30, \"key\": " +
                             FakeEngine::JsonString(kSearchKey) + ", \"entries\": " + links + "}}}"));
    WriteSettings("SearchApi", "SerpApi", engine, c.more);
    WriteItemsUpTo(1);
    const auto rows = RunAll();
    EXPECT_EQ(ServiceRequests(engine).size(), c.requests);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"30", c.rank, "30", c.rank}));
    // A run of every item with the range at 30 says so in its end message.
    EXPECT_EQ(LastMessage(), "1項目を検索しました（正常1・エラー0）\r\n上位30件まで調べました。");
    ExpectNoSecretAnywhere();
}

INSTANTIATE_TEST_SUITE_P(
    Table, StopAtFoundTest,
    ::testing::Values(StopCase{"first_page", 3, "", 2, "3", "10", "10"},
                      StopCase{"third_page", 23, "", 6, "23", "30", "30"},
                      StopCase{"every_page", 3, "SerpApi打ち切り=0\r\nSearchApi打ち切り=0\r\n", 6, "3", "30", "30"},
                      // Yahoo! JAPAN through SearchApi still stops.
                      StopCase{"serpapi_every_page", 3, "SerpApi打ち切り=0\r\n", 4, "3", "10", "30"},
                      StopCase{"not_found", 0, "", 6, "-", "30", "30"}),
    [](const auto& info) { return std::string(info.param.name); });

// DataForSEO stops its crawl at the item's host (its own stop_crawl_on_match,
// organic results only): the entries it returned are read, and only their
// pages of ten are counted. An item with a path is asked for the whole depth:
// another page of its host would stop the crawl before the item's own.
struct CrawlCase {
    const char* name;
    const char* url;
    const char* more;
    const char* stop;  // the host the crawl is asked to stop at; empty: none
    const char* rank;
    const char* usage;
    const char* depth;  // 調べた件数 in the history
};

class DataForSeoStopTest : public ServiceSpendTest, public ::testing::WithParamInterface<CrawlCase> {};

TEST_P(DataForSeoStopTest, TheCrawlStopsAtAnItemWithoutAPath) {
    const CrawlCase& c = GetParam();
    FakeEngine engine;
    std::vector<std::string> links = Links(60, 13, "https://blog.site1.example/");
    links[46] = "https://site1.example/shop/item";
    ASSERT_TRUE(engine.Start("{\"dataforseo\": {\"login\": " + FakeEngine::JsonString(kLogin) +
                             ", \"password\": " + FakeEngine::JsonString(kPassword) +
                             ", \"total\": 60, \"entries\": " + ListJson(links) + "}}"));
    WriteSettings("標準", "DataForSEO", engine, c.more, "100");
    WriteFile("KOVANTIS.bin", RecordsBytes({MakeRecord(1, 1, "t", c.url, "k1")}));
    const auto rows = RunAll();
    const auto requests = ServiceRequests(engine);
    ASSERT_EQ(requests.size(), 1u);
    const std::string stop = std::string("\"stop_crawl_on_match\":[{\"match_value\":\"") + c.stop +
                             "\",\"match_type\":\"with_subdomains\"}],\"find_targets_in\":[\"organic\"]";
    if (*c.stop == '\0')
        EXPECT_EQ(requests[0].body.find("stop_crawl_on_match"), std::string::npos) << requests[0].body;
    else
        EXPECT_NE(requests[0].body.find(stop), std::string::npos) << requests[0].body;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][3], c.rank);
    EXPECT_EQ(U(ReadFile("KOVANTIS_usage.csv")), std::string("年月,サービス,回数\r\n") + c.usage + "\r\n");
    const std::string history = U(ReadFile("KOVANTIS_history.csv"));
    EXPECT_NE(history.find(std::string(",Google,60,") + c.rank + ",正常（DataForSEO）," + c.depth + "\r\n"),
              std::string::npos)
        << history;
    ExpectNoSecretAnywhere();
}

INSTANTIATE_TEST_SUITE_P(
    Table, DataForSeoStopTest,
    ::testing::Values(
        CrawlCase{"host", "site1.example", "", "site1.example", "13", "2026/12,DataForSEO,2", "20"},
        CrawlCase{"www_and_case", "www.Site1.example/", "", "site1.example", "13", "2026/12,DataForSEO,2", "20"},
        CrawlCase{"told_not_to", "site1.example", "DataForSEO打ち切り=0\r\n", "", "13", "2026/12,DataForSEO,10", "100"},
        // The host's other page at 13 would stop the crawl; the item's own is at 47.
        CrawlCase{"path", "site1.example/shop", "", "", "47", "2026/12,DataForSEO,10", "100"}),
    [](const auto& info) { return std::string(info.param.name); });

// A history file begun before 調べた件数 keeps its header; the lines added to it
// carry the depth at the end, and a first page that failed leaves it empty.
TEST_F(ServiceSpendTest, AnOlderHistoryKeepsItsHeaderAndGainsTheDepth) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"apis\": {\"google\": {\"total\": 30, \"key\": \"another-key\", \"entries\": []}}}"));
    const std::string old =
        "日時,管理No.,項目名,検索URL,キーワード1,キーワード2,キーワード3,エンジン,検索総数,順位,状態\r\n"
        "2026/12/14 09:00,0000001,t1,site1.example,k1,,,Google,30,4,正常\r\n";
    WriteFile("KOVANTIS_history.csv", S(old));
    WriteSettings("標準", "SerpApi", engine, "", "10");
    WriteItemsUpTo(1);
    RunAll();
    const std::string history = U(ReadFile("KOVANTIS_history.csv"));
    ASSERT_EQ(history.substr(0, old.size()), old);
    EXPECT_EQ(
        history.substr(old.size()),
        "2026/12/15 12:00,0000001,t1,site1.example,k1,,,Yahoo! JAPAN,,エラー,Yahoo! JAPAN 1～10件目：HTTP 404,\r\n"
        "2026/12/15 12:00,0000001,t1,site1.example,k1,,,Google,,エラー,Google（SerpApi） "
        "1～10件目：APIキーが無効です,\r\n");
}

// The month's count lives in KOVANTIS_usage.csv and follows the clock: at the
// limit the service is asked no more this month, with the limit as the cause;
// the next month starts its own line and asks again. Other lines are kept.
TEST_F(ServiceSpendTest, TheMonthsLimitStopsTheServiceAndANewMonthStartsAgain) {
    FakeEngine engine;
    ASSERT_TRUE(
        engine.Start("{\"engines\": {\"yahoo\": {\"total\": 1, \"entries\": [\"www.x.example/\"]}}, \"apis\": "
                     "{\"google\": {\"total\": 3, \"key\": " +
                     FakeEngine::JsonString(kSerpKey) + ", \"entries\": " +
                     ListJson({"https://site1.example/", "https://site2.example/", "https://site3.example/"}) + "}}}"));
    WriteSettings("標準", "SerpApi", engine, "SerpApi月上限=10\r\n", "10");
    WriteItemsUpTo(3);
    WriteFile("KOVANTIS_usage.csv", S("年月,サービス,回数\r\n2026/10,SerpApi,400\r\n2026/11,SerpApi,9\r\n"
                                      "2026/11,DataForSEO,30\r\n"));
    clockNow = kDay - 14 * 86400 - 3600;  // 2026-11-30 23:00
    Summary summary;
    auto rows = RunAll(&summary);
    EXPECT_EQ(ServiceRequests(engine).size(), 1u);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][3], "1");
    EXPECT_EQ(rows[1][3], "エラー");
    EXPECT_EQ(rows[2][3], "エラー");
    EXPECT_NE(summary.copied.find("0000002\tGoogle（SerpApi）\t今月の上限（10回）に達しました\t\r\n"
                                  "0000003\tGoogle（SerpApi）\t今月の上限（10回）に達しました\t\r\n"),
              std::string::npos)
        << summary.copied;
    EXPECT_NE(summary.text.find("\r\n検索APIの契約内容を確認してください。"), std::string::npos) << summary.text;
    EXPECT_EQ(U(ReadFile("KOVANTIS_usage.csv")),
              "年月,サービス,回数\r\n2026/10,SerpApi,400\r\n2026/11,SerpApi,10\r\n2026/11,DataForSEO,30\r\n");

    clockNow = kDay - 14 * 86400 + 1800;  // 2026-12-01 00:30
    rows = RunAll();
    EXPECT_EQ(ServiceRequests(engine).size(), 4u);
    ASSERT_EQ(rows.size(), 3u);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(rows[static_cast<std::size_t>(r)][3], std::to_string(r + 1));
    EXPECT_EQ(U(ReadFile("KOVANTIS_usage.csv")),
              "年月,サービス,回数\r\n2026/10,SerpApi,400\r\n2026/11,SerpApi,10\r\n"
              "2026/11,DataForSEO,30\r\n2026/12,SerpApi,3\r\n");
    ExpectNoSecretAnywhere();
}

// DataForSEO counts pages of ten: a request of a hundred that would take the
// month past its limit is not made.
TEST_F(ServiceSpendTest, DataForSeosLimitCountsPagesOfTen) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"dataforseo\": {\"login\": " + FakeEngine::JsonString(kLogin) +
                             ", \"password\": " + FakeEngine::JsonString(kPassword) +
                             ", \"total\": 60, \"entries\": " + ListJson(Links(60, 0, "")) + "}}"));
    WriteSettings("標準", "DataForSEO", engine, "DataForSEO月上限=25\r\n", "100");
    WriteItemsUpTo(3);
    Summary summary;
    const auto rows = RunAll(&summary);
    // 10 + 10 pages; a third hundred would make 30.
    EXPECT_EQ(ServiceRequests(engine).size(), 2u);
    EXPECT_EQ(rows[1][3], "-");
    EXPECT_EQ(rows[2][3], "エラー");
    EXPECT_NE(summary.copied.find("0000003\tGoogle（DataForSEO）\t今月の上限（25回）に達しました\t\r\n"),
              std::string::npos)
        << summary.copied;
    EXPECT_EQ(U(ReadFile("KOVANTIS_usage.csv")), "年月,サービス,回数\r\n2026/12,DataForSEO,20\r\n");
}

}  // namespace
