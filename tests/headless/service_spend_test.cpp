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
        SetFetchTimeouts(FetchTimeouts{});
        setenv("SERPAPI_API_KEY", kSerpKey, 1);
        setenv("SEARCHAPI_API_KEY", kSearchKey, 1);
        setenv("DATAFORSEO_LOGIN", kLogin, 1);
        setenv("DATAFORSEO_PASSWORD", kPassword, 1);
    }
    void TearDown() override {
        for (const char* v : {"SERPAPI_API_KEY", "SEARCHAPI_API_KEY", "DATAFORSEO_LOGIN", "DATAFORSEO_PASSWORD"})
            unsetenv(v);
        SetFetchTimeouts(FetchTimeouts{});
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
    std::vector<std::vector<std::string>> RunAll() {
        std::vector<std::vector<std::string>> rows;
        ui.Then([](HeadlessBackend& b) { ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_RUN_ALL)); });
        ui.Then([&rows](HeadlessBackend& b) {
            ASSERT_GT(FireRunTimerToEnd(b), 0);
            for (const auto& row : RowsUtf8(b.Main())) rows.emplace_back(row.begin() + 6, row.end());
            b.Close();
        });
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
    const auto rows = RunAll();
    EXPECT_EQ(ServiceRequests(engine).size(), 1u);
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) EXPECT_EQ(row, (std::vector<std::string>{"", "エラー", "", "エラー"}));
    std::string want = "検索処理は終了しましたが、次の問題がありました。\r\n";
    for (int i = 1; i <= 3; ++i)
        want += "000000" + std::to_string(i) + " Yahoo! JAPAN（SearchApi） 1～10件目：APIキーが無効です\r\n000000" +
                std::to_string(i) + " Google（SearchApi） 1～10件目：APIキーが無効です\r\n";
    EXPECT_EQ(LastMessage(), want + "検索元の設定で、APIキーを確認してください。");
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
    const auto rows = RunAll();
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
    EXPECT_EQ(LastMessage(),
              "検索処理は終了しましたが、次の問題がありました。\r\n"
              "0000003 Google（SerpApi） 1～10件目：APIの利用上限に達しました\r\n"
              "0000004 Google（SerpApi） 1～10件目：APIの利用上限に達しました\r\n"
              "0000005 Google（SerpApi） 1～10件目：APIの利用上限に達しました\r\n"
              "検索APIの契約内容を確認してください。");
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
    RunAll();
    EXPECT_EQ(ServiceRequests(engine).size(), 1u);
    EXPECT_NE(LastMessage().find("0000003 Google（DataForSEO） 1～100件目：APIの利用上限に達しました"),
              std::string::npos)
        << LastMessage();
    ExpectNoSecretAnywhere();
}

}  // namespace
