// Whole runs whose engines are asked through a search API (the fake engine
// answering as SerpApi and SearchApi): requests, cells, result files, the
// history, the end message, and that the key reaches no file.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "search/page_fetch.h"
#include "tests/support/fake_engine.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;

namespace {

constexpr std::int64_t kDay = 1797292800;  // 2026-12-15 00:00:00 UTC
std::int64_t FixedClock() { return kDay + 12 * 3600; }

constexpr const char* kSerpKey = "serp-SECRET-4f2a9c";
constexpr const char* kSearchKey = "search-SECRET-7b1e03";

std::vector<std::string> Links(int count, int targetRank = 0, const std::string& target = "") {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i)
        out.push_back(i == targetRank ? target
                                      : "https://www.site" + std::to_string(i) + ".example/p" + std::to_string(i));
    return out;
}

std::string ListJson(const std::vector<std::string>& entries) {
    std::string s = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) s += (i ? "," : "") + FakeEngine::JsonString(entries[i]);
    return s + "]";
}

std::string ApiJson(const std::string& total, const std::vector<std::string>& links, const std::string& key,
                    const std::string& more = "") {
    return "{\"total\": " + total + ", \"entries\": " + ListJson(links) + ", \"key\": " + FakeEngine::JsonString(key) +
           more + "}";
}

class ApiSourceTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
        platform::SetClockForTesting(FixedClock);
        setenv("SERPAPI_API_KEY", kSerpKey, 1);
        setenv("SEARCHAPI_API_KEY", kSearchKey, 1);
    }
    void TearDown() override {
        unsetenv("SERPAPI_API_KEY");
        unsetenv("SEARCHAPI_API_KEY");
        ProgramFixture::TearDown();
    }

    // [検索元] naming the sources, the services reached at the fake engine; every
    // page asked, also after the item (stopping at it is tested on its own).
    void WriteSources(const std::string& yahoo, const std::string& google, const FakeEngine& engine,
                      const std::string& serpUrl = "") {
        const std::string local = "http://127.0.0.1:" + std::to_string(engine.Port()) + "/search";
        WriteFile("KOVANTIS.ini", S("[検索元]\r\nYahoo=" + yahoo + "\r\nGoogle=" + google +
                                    "\r\nSerpApiURL=" + (serpUrl.empty() ? local : serpUrl) +
                                    "\r\nSearchApiURL=" + local + "\r\nSerpApi打ち切り=0\r\nSearchApi打ち切り=0\r\n"));
    }

    // One run of the first item with MAX checked; the cells of its row (columns 6..9).
    std::vector<std::string> RunOnce() {
        WriteFile("KOVANTIS.bin", RecordsBytes({item}));
        std::vector<std::string> cells;
        ui.Then([](HeadlessBackend& b) {
            if (b.Main()->GetCheck(IDC_SEARCH_MAX) != 1) b.Click(IDC_SEARCH_MAX);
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

    // The history's lines after the header, UTF-8.
    std::vector<std::string> HistoryLines() const {
        std::vector<std::string> lines;
        std::istringstream in(U(ReadFile("KOVANTIS_history.csv")));
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }

    // Every file the run left in the program directory holds neither key.
    void ExpectNoKeyInAnyFile() const {
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(bytes.find(kSerpKey), std::string::npos) << e.path();
            EXPECT_EQ(bytes.find(kSearchKey), std::string::npos) << e.path();
            EXPECT_EQ(bytes.find("SECRET"), std::string::npos) << e.path();
        }
        for (const auto& m : ui.messageBoxes) EXPECT_EQ(m.TextUtf8().find("SECRET"), std::string::npos);
    }

    ItemRecord item = MakeRecord(1, 1, "対象ページ", "https://target.example/", "abc", "検索");
};

TEST_F(ApiSourceTest, BothServicesAskedAsDocumentedAndTheirFiguresKept) {
    FakeEngine engine;
    // Yahoo! JAPAN through SearchApi: found 5th; Google through SerpApi: found 13th on its second page.
    ASSERT_TRUE(engine.Start("{\"apis\": {\"yahoo\": " +
                             ApiJson("\"約 2,345 件\"", Links(30, 5, "https://target.example/a%20b"), kSearchKey) +
                             ", \"google\": " + ApiJson("25", Links(25, 13, "http://target.example/"), kSerpKey) +
                             "}}"));
    WriteSources("searchapi", "SerpApi", engine);
    EXPECT_EQ(RunOnce(), (std::vector<std::string>{"2345", "5", "25", "13"}));
    EXPECT_EQ(LastMessage(), "検索処理は正常に終了しました。");

    const auto requests = engine.Requests();
    std::vector<std::string> seen;
    for (const auto& r : requests) {
        EXPECT_EQ(r.Path(), "/search");
        if (r.Param("engine") == "yahoo") {
            EXPECT_EQ(r.Param("yahoo_domain"), "search.yahoo.co.jp");
            EXPECT_EQ(r.Param("q"), "%61%62%63%20%E6%A4%9C%E7%B4%A2");
            EXPECT_EQ(r.Header("Authorization"), std::string("Bearer ") + kSearchKey);
            EXPECT_FALSE(r.HasParam("api_key"));
            seen.push_back("y" + r.Param("page"));
        } else {
            EXPECT_EQ(r.Param("engine"), "google");
            EXPECT_EQ(r.Param("q"), "%61%62%63%20%E6%A4%9C%E7%B4%A2");
            EXPECT_EQ(r.Param("google_domain"), "google.co.jp");
            EXPECT_EQ(r.Param("gl"), "jp");
            EXPECT_EQ(r.Param("hl"), "ja");
            EXPECT_EQ(r.Param("api_key"), kSerpKey);
            EXPECT_FALSE(r.HasHeader("Authorization"));
            seen.push_back("g" + r.Param("start"));
        }
    }
    // Yahoo! JAPAN pages on to its 100th entry... until a page holds none; Google up to its total.
    EXPECT_EQ(seen, (std::vector<std::string>{"y1", "y2", "y3", "y4", "g0", "g10", "g20"}));

    // The entries as the result pages would show them: without the scheme, decoded.
    const std::string yahoo = U(ReadFile("20261215_y.csv"));
    EXPECT_EQ(yahoo.substr(0, yahoo.find("\r\n", yahoo.find("5,"))),
              "1,www.site1.example/p1\r\n2,www.site2.example/p2\r\n3,www.site3.example/p3\r\n"
              "4,www.site4.example/p4\r\n5,target.example/a b");
    EXPECT_EQ(std::count(yahoo.begin(), yahoo.end(), '\n'), 30);
    const std::string google = U(ReadFile("20261215_g.csv"));
    EXPECT_NE(google.find("\r\n13,target.example/\r\n14,www.site14.example/p14\r\n"), std::string::npos);
    EXPECT_EQ(std::count(google.begin(), google.end(), '\n'), 25);

    const auto history = HistoryLines();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_NE(history[0].find(",Yahoo! JAPAN,2345,5,正常（SearchApi）"), std::string::npos) << history[0];
    EXPECT_NE(history[1].find(",Google,25,13,正常（SerpApi）"), std::string::npos) << history[1];
    ExpectNoKeyInAnyFile();
}

struct FailureCase {
    const char* name;
    std::string route;  // the answer to Google's first page
    const char* line;   // the end message's line, or "" for a clean run
    const char* rank;
};

class ApiFailureTest : public ApiSourceTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ApiFailureTest, EachAnswerHasItsCause) {
    const FailureCase& c = GetParam();
    FakeEngine engine;
    ASSERT_TRUE(
        engine.Start("{\"apis\": {\"google\": " + ApiJson("40", Links(40, 3, "https://target.example/"), kSerpKey) +
                     "}, \"routes\": [" + c.route + "]}"));
    fetchTimeouts = {.stallMs = 1500, .totalMs = 3000};
    WriteSources("標準", "SerpApi", engine);
    // Yahoo! JAPAN keeps its result pages; the fake engine has none configured, so it is answered 404.
    WriteFile("20261215_g.csv", "earlier\r\n");
    const auto cells = RunOnce();
    EXPECT_EQ(cells[3], c.rank);
    const std::string message = LastMessage();
    if (*c.line == '\0') {
        EXPECT_EQ(message.find("Google"), std::string::npos) << message;
    } else {
        EXPECT_NE(message.find(std::string("\r\n") + c.line), std::string::npos) << message;
        // A failed first page keeps the day's earlier file.
        EXPECT_EQ(ReadFile("20261215_g.csv"), "earlier\r\n");
    }
    ExpectNoKeyInAnyFile();
}

std::string Route(const std::string& answer) {
    return "{\"match\": {\"query\": {\"engine\": \"google\"}}, " + answer + "}";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ApiFailureTest,
    ::testing::Values(FailureCase{"Status401", Route("\"status\": 401, \"body\": \"{}\""),
                                  "Google（SerpApi） 1～10件目：APIキーが無効です", "エラー"},
                      FailureCase{"Status429", Route("\"status\": 429, \"body\": \"{}\""),
                                  "Google（SerpApi） 1～10件目：APIの利用上限に達しました", "エラー"},
                      FailureCase{"Status500", Route("\"status\": 500, \"body\": \"oops\""),
                                  "Google（SerpApi） 1～10件目：HTTP 500", "エラー"},
                      FailureCase{"KeyNamedInError", Route(R"("body": "{\"error\": \"Invalid API key.\"}")"),
                                  "Google（SerpApi） 1～10件目：APIキーが無効です", "エラー"},
                      FailureCase{"SearchesLeftNamedInError",
                                  Route(R"("body": "{\"error\": \"Your account has run out of searches.\"}")"),
                                  "Google（SerpApi） 1～10件目：APIの利用上限に達しました", "エラー"},
                      FailureCase{"NotJson", Route("\"body\": \"<html>enable JavaScript</html>\""),
                                  "Google（SerpApi） 1～10件目：APIの応答を読み取れません", "エラー"},
                      FailureCase{"RedirectNotFollowed", Route("\"redirect\": \"http://127.0.0.1:1/elsewhere\""),
                                  "Google（SerpApi） 1～10件目：HTTP 302", "エラー"},
                      FailureCase{"SlowAnswer", Route("\"delayMs\": 20000, \"body\": \"{}\""),
                                  "Google（SerpApi） 1～10件目：応答がありません", "エラー"},
                      // A service's "nothing found" and an empty list are pages with no entry.
                      FailureCase{"NoResultsError",
                                  Route(R"("body": "{\"error\": \"Google hasn't returned any results.\"}")"), "", "-"},
                      FailureCase{"EmptyList", Route(R"("body": "{\"organic_results\": []}")"), "", "-"},
                      // A total with nothing to read is no answer, nor are results without links.
                      FailureCase{"TotalWithoutResults",
                                  Route(R"("body": "{\"search_information\": {\"total_results\": 4560000}}")"),
                                  "Google（SerpApi） 1～10件目：検索結果を読み取れません", "エラー"},
                      FailureCase{"ResultsWithoutLinks",
                                  Route(R"("body": "{\"organic_results\": [{\"title\": \"a\"}, {\"link\": 3}]}")"),
                                  "Google（SerpApi） 1～10件目：検索結果を読み取れません", "エラー"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// The service's JSON for a list of results, each a link or an object of fields.
std::string ResultsJson(const std::vector<std::string>& items, const std::string& key, const std::string& total) {
    std::string list = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        list += (i ? "," : "") + (items[i][0] == '{' ? items[i] : FakeEngine::JsonString(items[i]));
    return "{\"total\": " + total + ", \"entries\": " + list + "], \"key\": " + FakeEngine::JsonString(key) + "}";
}

std::vector<std::string> Others(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back("https://www.site" + std::to_string(i) + ".example/p");
    return out;
}

TEST_F(ApiSourceTest, LinksAreMatchedByHostAndPathAfterUnwrapping) {
    // Google: the item's address in another link's query, a host that only ends with its name, then its own
    // host with "www." and in capitals. Yahoo! JAPAN: a wrapped link to a subdomain of it, first.
    std::vector<std::string> google = {"https://other.example/?u=target.example", "https://nottarget.example/",
                                       "https://www.TARGET.example/a"};
    std::vector<std::string> yahoo = {"https://www.google.com/goto?url=https%3A%2F%2Fblog.target.example%2Fp%3Fx%3D1"};
    for (const auto& link : Others(4, 10)) google.push_back(link);
    for (const auto& link : Others(2, 10)) yahoo.push_back(link);
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"apis\": {\"google\": " + ResultsJson(google, kSerpKey, "10") +
                             ", \"yahoo\": " + ResultsJson(yahoo, kSearchKey, "10") + "}}"));
    WriteSources("SearchApi", "SerpApi", engine);
    EXPECT_EQ(RunOnce(), (std::vector<std::string>{"10", "1", "10", "3"}));
    EXPECT_EQ(LastMessage(), "検索処理は正常に終了しました。");
    // The unwrapped link is the one written.
    EXPECT_EQ(U(ReadFile("20261215_y.csv")).substr(0, 25), "1,blog.target.example/p?x");
    EXPECT_EQ(U(ReadFile("20261215_g.csv")).substr(0, 41), "1,other.example/?u=target.example\r\n2,nott");
}

TEST_F(ApiSourceTest, AWrappedLinkWithoutItsTargetMakesALaterRankUnsure) {
    // Google: a wrapper without its target at 5, the item at 23. Yahoo! JAPAN: the item at 2, before one.
    std::vector<std::string> google = Others(1, 4);
    google.push_back("https://www.google.com/goto?sa=t&source=web");
    for (const auto& link : Others(6, 22)) google.push_back(link);
    google.push_back("https://target.example/");
    std::vector<std::string> yahoo = {"https://www.site1.example/", "https://target.example/deep/page",
                                      "https://www.site3.example/", "https://www.site4.example/",
                                      "https://www.google.co.jp/url?sa=t"};
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"apis\": {\"google\": " + ResultsJson(google, kSerpKey, "23") +
                             ", \"yahoo\": " + ResultsJson(yahoo, kSearchKey, "5") + "}}"));
    WriteSources("SearchApi", "SerpApi", engine);
    EXPECT_EQ(RunOnce(), (std::vector<std::string>{"5", "2", "23", "23?"}));
    EXPECT_EQ(LastMessage(),
              "検索処理は終了しましたが、次の問題がありました。\r\n"
              "Google（SerpApi） 1～10件目：リンク先を確認できない結果があります");
    // Written as it came: there is nothing else to write.
    EXPECT_NE(U(ReadFile("20261215_g.csv")).find("\r\n5,www.google.com/goto?sa=t&source=web\r\n"), std::string::npos);
    ExpectNoKeyInAnyFile();
}

TEST_F(ApiSourceTest, AServicePlaceThatDisagreesMakesTheRankUnsure) {
    // Google through SerpApi: the item counted 3rd, placed 7th by the service. Yahoo! JAPAN through SearchApi:
    // counted 13th, placed 3rd, its place within its page: that agrees.
    std::vector<std::string> google = Others(1, 2);
    google.push_back("{\"link\": \"https://target.example/\", \"position\": 7}");
    std::vector<std::string> yahoo = Others(1, 12);
    yahoo.push_back("{\"link\": \"https://target.example/\", \"position\": 3}");
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"apis\": {\"google\": " + ResultsJson(google, kSerpKey, "3") +
                             ", \"yahoo\": " + ResultsJson(yahoo, kSearchKey, "13") + "}}"));
    WriteSources("SearchApi", "SerpApi", engine);
    EXPECT_EQ(RunOnce(), (std::vector<std::string>{"13", "13", "3", "3?"}));
    EXPECT_EQ(LastMessage(),
              "検索処理は終了しましたが、次の問題がありました。\r\n"
              "Google（SerpApi） 1～10件目：APIの示す順位と数えた順位が異なります");
}

TEST_F(ApiSourceTest, AKeyNeverPassesAProxyInTheClear) {
    FakeEngine service;
    ASSERT_TRUE(
        service.Start("{\"apis\": {\"google\": " + ApiJson("10", Links(10, 4, "https://target.example/"), kSerpKey) +
                      ", \"yahoo\": " + ApiJson("10", Links(10, 2, "https://target.example/"), kSearchKey) + "}}"));
    // A second engine stands as the proxy that http_proxy names from now on.
    FakeEngine proxy;
    ASSERT_TRUE(proxy.Start());
    ASSERT_EQ(std::string(getenv("http_proxy")), proxy.ProxyUrl());
    WriteSources("SearchApi", "SerpApi", service);
    EXPECT_EQ(RunOnce(), (std::vector<std::string>{"10", "2", "10", "4"}));
    // The loopback address was asked directly.
    EXPECT_TRUE(proxy.Requests().empty()) << proxy.LogText();
    EXPECT_EQ(service.Requests().size(), 2u);
    for (const auto& r : service.Requests()) EXPECT_EQ(r.target.rfind("/search?", 0), 0u) << r.requestLine;
    ExpectNoKeyInAnyFile();
}

TEST_F(ApiSourceTest, AnHttpsAddressPassesAProxyOnlyAsATunnel) {
    FakeEngine proxy;
    ASSERT_TRUE(proxy.Start());
    // The proxy refuses tunnels: the page fails, and nothing but the tunnel's request reached it.
    WriteFile("KOVANTIS.ini",
              S("[検索元]\r\nYahoo=標準\r\nGoogle=SerpApi\r\nSerpApiURL=https://serpapi.example/search\r\n"));
    EXPECT_EQ(RunOnce()[3], "エラー");
    const auto requests = proxy.Requests();
    ASSERT_FALSE(requests.empty());
    for (const auto& r : requests) {
        if (r.target.rfind("http://search.yahoo.co.jp/", 0) == 0) continue;  // the result pages of 標準
        EXPECT_EQ(r.method, "CONNECT") << r.requestLine;
        EXPECT_EQ(r.target, "serpapi.example:443");
    }
    EXPECT_EQ(proxy.LogText().find("SECRET"), std::string::npos);
    ExpectNoKeyInAnyFile();
}

TEST_F(ApiSourceTest, AMissingKeyFailsOnlyItsEngineAndAsksNothing) {
    unsetenv("SERPAPI_API_KEY");
    FakeEngine engine;
    ASSERT_TRUE(
        engine.Start("{\"apis\": {\"yahoo\": " + ApiJson("10", Links(10, 2, "https://target.example/"), kSearchKey) +
                     ", \"google\": " + ApiJson("10", Links(10), kSerpKey) + "}}"));
    WriteSources("SearchApi", "SerpApi", engine);
    EXPECT_EQ(RunOnce(), (std::vector<std::string>{"10", "2", "", "エラー"}));
    EXPECT_EQ(LastMessage(),
              "検索処理は終了しましたが、次の問題がありました。\r\n"
              "Google（SerpApi） 1～10件目：APIキーが設定されていません\r\n"
              "検索元の設定で、APIキーを確認してください。");
    for (const auto& r : engine.Requests()) EXPECT_EQ(r.Param("engine"), "yahoo");
    const auto history = HistoryLines();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_NE(history[0].find("正常（SearchApi）"), std::string::npos);
    EXPECT_NE(history[1].find(",エラー,Google（SerpApi） 1～10件目：APIキーが設定されていません"), std::string::npos);
}

TEST_F(ApiSourceTest, AnHttpAddressElsewhereIsRefusedBeforeAnyRequest) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"apis\": {\"google\": " + ApiJson("10", Links(10), kSerpKey) + "}}"));
    WriteSources("標準", "SerpApi", engine, "http://serpapi.example/search");
    RunOnce();
    EXPECT_NE(LastMessage().find("Google（SerpApi） 1～10件目：APIのURLはhttpsで指定してください"), std::string::npos);
    for (const auto& r : engine.Requests()) EXPECT_NE(r.Host(), "serpapi.example");
    ExpectNoKeyInAnyFile();
}

TEST_F(ApiSourceTest, WithoutATotalPagesGoOnWhileTheyHoldEntries) {
    FakeEngine engine;
    // Twelve results on a page, no total: every one is counted, the item 23rd on the second page.
    ASSERT_TRUE(engine.Start("{\"apis\": {\"google\": " +
                             ApiJson("null", Links(30, 23, "https://target.example/x"), kSearchKey,
                                     ", \"perPage\": 12, \"omitEmptyList\": true") +
                             "}}"));
    WriteSources("標準", "SearchApi", engine);
    const auto cells = RunOnce();
    EXPECT_EQ(cells[2], "");
    EXPECT_EQ(cells[3], "23");
    std::vector<std::string> pages;
    for (const auto& r : engine.Requests())
        if (r.Param("engine") == "google") pages.push_back(r.Param("page"));
    // Page 3 holds results 25..30; page 4 none, which ends it.
    EXPECT_EQ(pages, (std::vector<std::string>{"1", "2", "3", "4"}));
}

// A total the answer gives but that cannot be read (negative, not a number)
// leaves the total's cell empty: never the figure of the run before.
class UnreadableTotalTest : public ApiSourceTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnreadableTotalTest, LeavesNoEarlierTotal) {
    {
        const std::string total = GetParam();
        FakeEngine engine;
        ASSERT_TRUE(engine.Start(
            "{\"apis\": {\"google\": " + ApiJson(total, Links(10, 4, "https://target.example/x"), kSerpKey) + "}}"));
        WriteSources("標準", "SerpApi", engine);
        WriteFile("KOVANTIS.bin", RecordsBytes({item}));
        HistoryLine earlier;
        earlier.dateTime = "2026/12/14 09:00";
        earlier.itemNumber = "0000001";
        earlier.title = item.title;
        earlier.url = item.url;
        earlier.keywords[0] = item.keyword1;
        earlier.keywords[1] = item.keyword2;
        earlier.engine = EngineGoogle;
        earlier.total = "12300";
        earlier.rank = "6";
        earlier.state = S("正常（SerpApi）");
        WriteFile("KOVANTIS_history.csv", HistoryHeaderLine() + FormatHistoryLine(earlier));
        std::string rememberedTotal;
        std::vector<std::string> cells;
        ui.Then([&](HeadlessBackend& b) {
            b.FirstPicture();
            while (b.FireTimer(TIMER_REMEMBERED_CELLS)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            rememberedTotal = U(b.Main()->ListGetItemText(IDC_ITEM_LIST, 0, 8));
            b.Type(IDC_RANGE, "10");
            b.Click(IDC_RUN);
        });
        ui.Then([&](HeadlessBackend& b) {
            ASSERT_GT(FireRunTimerToEnd(b), 0);
            for (int c = 8; c <= 9; ++c) cells.push_back(U(b.Main()->ListGetItemText(IDC_ITEM_LIST, 0, c)));
            b.Close();
        });
        RunApp();
        EXPECT_EQ(rememberedTotal, "12300");
        EXPECT_EQ(cells, (std::vector<std::string>{"", "4"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, UnreadableTotalTest, ::testing::Values("-5", "\"many\"", "null"));

// A TLS server whose certificate no store vouches for (self-signed).
class UntrustedTlsServer {
public:
    explicit UntrustedTlsServer(const fs::path& dir) : port_(FakeEngine::UnusedPort()) {
        const std::string key = (dir / "k.pem").string(), cert = (dir / "c.pem").string();
        const std::string pidFile = (dir / "tls.pid").string();
        if (std::system(("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 -keyout " + key +
                         " -out " + cert + " >/dev/null 2>&1")
                            .c_str()) != 0)
            return;
        std::system(("openssl s_server -quiet -www -accept " + std::to_string(port_) + " -key " + key + " -cert " +
                     cert + " >/dev/null 2>&1 & echo $! > " + pidFile)
                        .c_str());
        std::ifstream(pidFile) >> pid_;
        for (int i = 0; i < 100 && !Listening(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~UntrustedTlsServer() {
        if (pid_ > 0) kill(pid_, SIGTERM);
    }
    bool Listening() const {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port_));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(fd);
        return ok;
    }
    int Port() const { return port_; }

private:
    int port_;
    pid_t pid_ = -1;
};

TEST_F(ApiSourceTest, AnUnverifiedCertificateIsItsOwnFailure) {
    UntrustedTlsServer server(dir);
    ASSERT_TRUE(server.Listening());
    // No proxy between: the program speaks TLS to the server itself.
    unsetenv("http_proxy");
    const std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/search";
    WriteFile("KOVANTIS.ini", S("[検索元]\r\nYahoo=SearchApi\r\nGoogle=SerpApi\r\nSerpApiURL=" + url +
                                "\r\nSearchApiURL=" + url + "\r\n"));
    EXPECT_EQ(RunOnce(), (std::vector<std::string>{"", "エラー", "", "エラー"}));
    EXPECT_EQ(LastMessage(),
              "検索処理は終了しましたが、次の問題がありました。\r\n"
              "Yahoo! JAPAN（SearchApi） 1～10件目：証明書を確認できません\r\n"
              "Google（SerpApi） 1～10件目：証明書を確認できません\r\n"
              "ネットワークとプロキシの設定を確認してください。");
    ExpectNoKeyInAnyFile();
}

}  // namespace
