// Whole runs whose Google results come in one answer for the whole range:
// DataForSEO (a POST with Basic authentication) and SearchApi's rank tracking.
// Requests, cells, result files, the end message, and that neither the key nor
// the password reaches a file.
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "search/page_fetch.h"
#include "tests/support/fake_engine.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;

namespace {

constexpr std::int64_t kDay = 1797292800;  // 2026-12-15 00:00:00 UTC
std::int64_t FixedClock() { return kDay + 12 * 3600; }

constexpr const char* kLogin = "owner@site.example";
constexpr const char* kPassword = "dfs-SECRET-pass-91c2";
constexpr const char* kSearchKey = "search-SECRET-7b1e03";

std::string ListJson(const std::vector<std::string>& items) {
    std::string s = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        s += (i ? "," : "") + (items[i][0] == '{' ? items[i] : FakeEngine::JsonString(items[i]));
    return s + "]";
}

std::vector<std::string> Links(int count, int targetAt = 0) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i)
        out.push_back(i == targetAt ? "https://www.target.example/page"
                                    : "https://site" + std::to_string(i) + ".example/p" + std::to_string(i));
    return out;
}

class ApiAtOnceTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
        platform::SetClockForTesting(FixedClock);
        setenv("DATAFORSEO_LOGIN", kLogin, 1);
        setenv("DATAFORSEO_PASSWORD", kPassword, 1);
        setenv("SEARCHAPI_API_KEY", kSearchKey, 1);
    }
    void TearDown() override {
        unsetenv("DATAFORSEO_LOGIN");
        unsetenv("DATAFORSEO_PASSWORD");
        unsetenv("SEARCHAPI_API_KEY");
        ProgramFixture::TearDown();
    }

    void WriteSources(const std::string& google, const FakeEngine& engine) {
        const std::string local = "http://127.0.0.1:" + std::to_string(engine.Port());
        WriteFile("KOVANTIS.ini", S("[検索元]\r\nYahoo=標準\r\nGoogle=" + google + "\r\nSearchApiURL=" + local +
                                    "/api/v1/search\r\nDataForSEOURL=" + local +
                                    "/v3/serp/google/organic/live/advanced\r\nDataForSEO打ち切り=0\r\n"));
    }

    // One run of the item, with MAX or a range; the cells of its row (columns 6..9).
    std::vector<std::string> RunOnce(const std::string& range = "") {
        WriteFile("KOVANTIS.bin", RecordsBytes({item}));
        std::vector<std::string> cells;
        ui.Then([range](HeadlessBackend& b) {
            const bool max = range.empty();
            if (max != (b.Main()->GetCheck(IDC_SEARCH_MAX) == 1)) b.Click(IDC_SEARCH_MAX);
            if (!max) b.Type(IDC_RANGE, range);
            b.Click(IDC_RUN);
        });
        ui.Then([this, &cells](HeadlessBackend& b) {
            ASSERT_GT(FireRunTimerToEnd(b), 0);
            for (int c = 6; c <= 9; ++c) cells.push_back(U(b.Main()->ListGetItemText(IDC_ITEM_LIST, 0, c)));
            b.Close();
        });
        RunApp();
        return cells;
    }

    std::string LastMessage() const { return ui.messageBoxes.empty() ? "" : ui.messageBoxes.back().TextUtf8(); }

    // The service's requests (Yahoo! JAPAN's result pages left out).
    static std::vector<FakeRequest> ServiceRequests(const FakeEngine& engine) {
        std::vector<FakeRequest> out;
        for (const auto& r : engine.Requests())
            if (r.Host() == "127.0.0.1") out.push_back(r);
        return out;
    }

    void ExpectNoSecretAnywhere(const FakeEngine& engine) const {
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(bytes.find("SECRET"), std::string::npos) << e.path();
        }
        for (const auto& m : ui.messageBoxes) EXPECT_EQ(m.TextUtf8().find("SECRET"), std::string::npos);
        // Only the request's own Authorization header carries it, never its line or body.
        for (const auto& r : engine.Requests()) {
            EXPECT_EQ(r.requestLine.find("SECRET"), std::string::npos);
            EXPECT_EQ(r.body.find("SECRET"), std::string::npos);
        }
    }

    ItemRecord item = MakeRecord(1, 1, "対象ページ", "https://target.example/", "abc", "検索");
};

std::string DataForSeoJson(const std::vector<std::string>& entries, const std::string& more = "") {
    return "{\"dataforseo\": {\"login\": " + FakeEngine::JsonString(kLogin) +
           ", \"password\": " + FakeEngine::JsonString(kPassword) + ", \"entries\": " + ListJson(entries) + more + "}}";
}

TEST_F(ApiAtOnceTest, DataForSeoGivesAHundredInOneAnswer) {
    // 120 organic results with two other kinds among them; the item is the 57th organic one.
    std::vector<std::string> entries = Links(120, 57);
    entries.insert(entries.begin() + 2, "{\"type\": \"people_also_ask\", \"title\": \"q\"}");
    entries.insert(entries.begin() + 30, "{\"type\": \"paid\", \"url\": \"https://www.target.example/ad\"}");
    FakeEngine engine;
    ASSERT_TRUE(engine.Start(DataForSeoJson(entries, ", \"total\": 4560000, \"cut\": false")));
    WriteSources("DataForSEO", engine);
    EXPECT_EQ(RunOnce(), (std::vector<std::string>{"", "エラー", "4560000", "57"}));

    const auto requests = ServiceRequests(engine);
    ASSERT_EQ(requests.size(), 1u);
    const FakeRequest& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.Path(), "/v3/serp/google/organic/live/advanced");
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    EXPECT_EQ(r.Header("Authorization"), "Basic b3duZXJAc2l0ZS5leGFtcGxlOmRmcy1TRUNSRVQtcGFzcy05MWMy");
    EXPECT_EQ(r.body,
              "[{\"keyword\":\"%61%62%63%20%E6%A4%9C%E7%B4%A2\",\"location_code\":2392,\"language_code\":\"ja\","
              "\"device\":\"desktop\",\"depth\":100}]");

    // The organic items in order, cut at a hundred.
    const std::string google = U(ReadFile("20261215_g.csv"));
    EXPECT_EQ(std::count(google.begin(), google.end(), '\n'), 100);
    EXPECT_EQ(google.substr(0, 36), "1,site1.example/p1\r\n2,site2.example/");
    EXPECT_NE(google.find("\r\n57,www.target.example/page\r\n"), std::string::npos);
    EXPECT_NE(google.find("\r\n100,site100.example/p100\r\n"), std::string::npos);
    EXPECT_EQ(google.find("site101."), std::string::npos);
    // Yahoo! JAPAN's pages went to the engine, which has none: only Google's line is about the service.
    EXPECT_EQ(LastMessage().find("DataForSEO"), std::string::npos) << LastMessage();
    ExpectNoSecretAnywhere(engine);
}

TEST_F(ApiAtOnceTest, TheDepthIsTheRangeRoundedUpToTen) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start(DataForSeoJson(Links(100, 28), ", \"total\": 500")));
    WriteSources("DataForSEO", engine);
    EXPECT_EQ(RunOnce("25")[3], "28");
    const auto requests = ServiceRequests(engine);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].body.find("\"depth\":30}"), std::string::npos) << requests[0].body;
    const std::string google = U(ReadFile("20261215_g.csv"));
    EXPECT_EQ(std::count(google.begin(), google.end(), '\n'), 30);
}

struct DataForSeoCase {
    const char* name;
    std::string more;  // added to the service's configuration
    const char* line;  // the end message's line about the service, or "" for none
    const char* rank;
};

class DataForSeoFailureTest : public ApiAtOnceTest, public ::testing::WithParamInterface<DataForSeoCase> {};

TEST_P(DataForSeoFailureTest, EachStatusHasItsCause) {
    const DataForSeoCase& c = GetParam();
    FakeEngine engine;
    ASSERT_TRUE(engine.Start(DataForSeoJson(Links(50, 3), ", \"total\": 50" + c.more)));
    WriteSources("DataForSEO", engine);
    WriteFile("20261215_g.csv", "earlier\r\n");
    EXPECT_EQ(RunOnce()[3], c.rank);
    const std::string message = LastMessage();
    if (*c.line == '\0') {
        EXPECT_EQ(message.find("DataForSEO"), std::string::npos) << message;
    } else {
        EXPECT_NE(message.find(std::string("\r\n") + c.line), std::string::npos) << message;
        EXPECT_EQ(ReadFile("20261215_g.csv"), "earlier\r\n");
    }
    EXPECT_EQ(ServiceRequests(engine).size(), 1u);
    ExpectNoSecretAnywhere(engine);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DataForSeoFailureTest,
    ::testing::Values(DataForSeoCase{"WrongPassword", ", \"password\": \"other\"",
                                     "Google（DataForSEO） 1～100件目：APIキーが無効です", "エラー"},
                      DataForSeoCase{"Http402", ", \"status\": 402",
                                     "Google（DataForSEO） 1～100件目：APIの利用上限に達しました", "エラー"},
                      DataForSeoCase{"TaskPaymentRequired", ", \"taskStatus\": 40200",
                                     "Google（DataForSEO） 1～100件目：APIの利用上限に達しました", "エラー"},
                      DataForSeoCase{"AnswerNotAuthorised", ", \"statusCode\": 40100",
                                     "Google（DataForSEO） 1～100件目：APIキーが無効です", "エラー"},
                      DataForSeoCase{"OtherCode", ", \"taskStatus\": 40501",
                                     "Google（DataForSEO） 1～100件目：APIのエラー（40501）", "エラー"},
                      DataForSeoCase{"SearchEngineError", ", \"taskStatus\": 40101",
                                     "Google（DataForSEO） 1～100件目：APIのエラー（40101）", "エラー"},
                      // No results is a page with no entry, not a failure.
                      DataForSeoCase{"NoSearchResults", ", \"taskStatus\": 40102", "", "-"}),
    [](const ::testing::TestParamInfo<DataForSeoCase>& info) { return info.param.name; });

TEST_F(ApiAtOnceTest, HalfAPairIsNoKeyAndAsksNothing) {
    unsetenv("DATAFORSEO_LOGIN");
    // The store's pair does not stand in for the environment's half.
    secrets.secrets["DataForSEO"] = "stored-SECRET";
    secrets.logins["DataForSEO"] = "stored-login";
    FakeEngine engine;
    ASSERT_TRUE(engine.Start(DataForSeoJson(Links(10, 3))));
    WriteSources("DataForSEO", engine);
    EXPECT_EQ(RunOnce()[3], "エラー");
    EXPECT_NE(LastMessage().find("Google（DataForSEO） 1～100件目：APIキーが設定されていません"), std::string::npos)
        << LastMessage();
    EXPECT_TRUE(ServiceRequests(engine).empty());
}

TEST_F(ApiAtOnceTest, ThePairFromTheStoreWhenTheEnvironmentSaysNothing) {
    unsetenv("DATAFORSEO_LOGIN");
    unsetenv("DATAFORSEO_PASSWORD");
    secrets.secrets["DataForSEO"] = kPassword;
    secrets.logins["DataForSEO"] = kLogin;
    FakeEngine engine;
    ASSERT_TRUE(engine.Start(DataForSeoJson(Links(10, 3), ", \"total\": 10")));
    WriteSources("DataForSEO", engine);
    EXPECT_EQ(RunOnce()[3], "3");
    ExpectNoSecretAnywhere(engine);
}

TEST_F(ApiAtOnceTest, SearchApiRankTrackingGivesAHundredInOneRequest) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"apis\": {\"google_rank_tracking\": {\"total\": 900, \"perPage\": 120, \"entries\": " +
                             ListJson(Links(120, 88)) + ", \"key\": " + FakeEngine::JsonString(kSearchKey) + "}}}"));
    WriteSources("SearchApi100", engine);
    EXPECT_EQ(RunOnce(), (std::vector<std::string>{"", "エラー", "900", "88"}));
    const auto requests = ServiceRequests(engine);
    ASSERT_EQ(requests.size(), 1u);
    const FakeRequest& r = requests[0];
    EXPECT_EQ(r.Path(), "/api/v1/search");
    EXPECT_EQ(r.Param("engine"), "google_rank_tracking");
    EXPECT_EQ(r.Param("q"), "%61%62%63%20%E6%A4%9C%E7%B4%A2");
    EXPECT_EQ(r.Param("num"), "100");
    EXPECT_EQ(r.Param("gl"), "jp");
    EXPECT_EQ(r.Param("hl"), "ja");
    EXPECT_EQ(r.Param("google_domain"), "google.co.jp");
    EXPECT_EQ(r.Header("Authorization"), std::string("Bearer ") + kSearchKey);
    const std::string google = U(ReadFile("20261215_g.csv"));
    EXPECT_EQ(std::count(google.begin(), google.end(), '\n'), 100);
    ExpectNoSecretAnywhere(engine);
}

}  // namespace
