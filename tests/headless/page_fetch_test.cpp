// Page fetch against the fake search engine, reached through http_proxy.
#include "search/page_fetch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/libraries.h"
#include "tests/support/fake_engine.h"

namespace {

using testing_support::FakeEngine;
using testing_support::FakeRequest;

// The exact User-Agent text the first case expects at the engine; a change to the string that the
// fetch sends must be matched here.
constexpr const char* kAgent = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)";
// A first-page search URL. Its percent escapes must reach the proxy unchanged, since the request
// line is compared with this string byte for byte.
constexpr const char* kYahooFirst = "http://search.yahoo.co.jp/search?p=%E6%A4%9C%E7%B4%A2&b=1&n=100";

// Quotes and escapes a string as a JSON value, for configurations put together at run time.
std::string J(const std::string& s) { return FakeEngine::JsonString(s); }

// A body whose every byte tells its position, so a shifted or mangled cut shows.
std::string Pattern(std::size_t size) {
    // The unit is 37 bytes long, so a shift by a power of two never lands on the same character:
    // 4096 is 110 units and 26 bytes over. ABodyTooLargeForTheBufferIsCut repeats the same text in
    // its routes, and the two must stay equal.
    static const std::string unit = "0123456789abcdefghijklmnopqrstuvwxyzA";
    std::string out;
    out.reserve(size);
    while (out.size() < size) out += unit;
    // The loop adds whole units and may overshoot; for a size of 100 it stops at 111 bytes, and
    // this trims the tail.
    out.resize(size);
    return out;
}

// Sets one environment variable for a scope.
class EnvVar {
public:
    // A null value unsets the variable for the scope, which differs from setting it to an empty
    // string. Only the name's pointer is kept, so the name must outlive the object; the cases pass
    // literals.
    EnvVar(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        // The old value is copied, because the pointer from getenv may no longer hold it once
        // setenv has run.
        if (had_) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Puts back what the constructor found. Objects for the same variable must end in reverse
    // order of creation, which nested scopes give, or an older value would be restored too early.
    ~EnvVar() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    // Tells a variable that was absent from one that was set but empty, so that the destructor
    // unsets the first and restores the second.
    bool had_ = false;
    std::string old_;
};

// Gives each case its own engine, library handle and session. A case configures and starts the
// engine, sets any further variables or limits, calls Open, and then fetches. Pages pass through
// the one PageBuffer, so its content is that of the latest fetch.
class PageFetchTest : public ::testing::Test {
protected:
    // Only the library is loaded here. The session waits for Open, because a case first has to
    // start its engine and set its proxy variables.
    void SetUp() override {
        library = platform::LoadLibraryByName("libcurl.so.4");
        ASSERT_NE(library, nullptr);
    }
    void TearDown() override {
        // The session goes first, while the library it was opened with is still loaded and the
        // engine still holds the other end of the connection. The pointer is still null in a case
        // that never called Open.
        CloseInternet(internet);
        engine.Stop();
        platform::FreeLibraryHandle(library);
    }

    // Starts a new run: a second call drops the earlier session together with its connection and
    // cookies. The limits are handed over here, so a case changes `limits` before calling this, or
    // uses SetFetchTimeouts on the open session.
    void Open() {
        CloseInternet(internet);
        internet = OpenInternet(library, limits);
        ASSERT_NE(internet, nullptr);
    }

    // Fetches a page the way the run does and gives its bytes.
    std::string Fetch(const std::string& url, FetchOutcome* outcome) {
        // The page is copied out by its length rather than up to the first zero byte, so a body
        // such as "ab\0cd" comes back with all 5 bytes. The copy also keeps the page when the next
        // fetch overwrites the buffer.
        RequestHandle* request = FetchPage(internet, url.c_str(), outcome);
        const std::string page(PageBuffer(), outcome->length);
        CloseRequest(request);
        return page;
    }

    // Leaves something in the buffer that a page that failed must not show.
    static void Soil() { std::memset(PageBuffer(), 'x', 1000); }

    // The page ends at its length with the terminator, and nothing shorter ends it.
    static void ExpectTerminatedAt(std::size_t length) { EXPECT_EQ(PageBuffer()[length], '\0'); }

    platform::LibraryHandle library = nullptr;
    // Null until Open succeeds; owned by the fixture, and replaced by each Open.
    InternetHandle* internet = nullptr;
    // The limits Open gives the session: the program's own, so that no page a
    // case expects is cut on a busy machine; a case that expects a limit to
    // end a page sets its own.
    FetchTimeouts limits;
    FakeEngine engine;
};

// A client that talks to a proxy puts the whole URL in the request line, while the Host header
// still names the site. That lets one fake engine stand in for any http host.
TEST_F(PageFetchTest, RequestReachesTheProxyInAbsoluteFormWithTheAgent) {
    ASSERT_TRUE(engine.Start(R"({"engines": {"yahoo": {"total": 1230000, "entries": ["www.a.example/"]}}})"));
    Open();
    FetchOutcome outcome;
    const std::string page = Fetch(kYahooFirst, &outcome);

    EXPECT_EQ(outcome.error, FetchError::None) << outcome.reason;
    EXPECT_EQ(outcome.httpStatus, 200);
    EXPECT_FALSE(outcome.cut);
    // Equal only if the terminator sits right at the length and no zero byte comes earlier in the
    // page.
    EXPECT_EQ(std::strlen(PageBuffer()), outcome.length);
    EXPECT_NE(page.find("<h2>ウェブ</h2>"), std::string::npos);
    EXPECT_NE(page.find("<em class=\"yschurl\">www.a.example/</em>"), std::string::npos);

    const auto requests = engine.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, std::string("GET ") + kYahooFirst + " HTTP/1.1");
    EXPECT_EQ(requests[0].Header("User-Agent"), kAgent);
    EXPECT_EQ(requests[0].Header("Host"), "search.yahoo.co.jp");
    // Nothing that would ask for a compressed or cached answer, and no cookie yet.
    for (const char* name : {"Accept-Encoding", "Cache-Control", "Pragma", "If-Modified-Since", "Cookie"})
        EXPECT_FALSE(requests[0].HasHeader(name)) << name;
}

// Both requests use one session, so options set for the POST could linger. The plain GET that
// follows shows that method, body, credentials and content type were all put back.
TEST_F(PageFetchTest, APostOfJsonWithBasicAuthenticationAndNothingOfItLeftForTheNextRequest) {
    ASSERT_TRUE(engine.Start(R"({"routes": [{"match": {"path": "/task"}, "body": "{\"ok\": 1}"}],
                                 "engines": {"yahoo": {"total": 1, "entries": ["www.a.example/"]}}})"));
    Open();
    // The engine is addressed by its own port here, and `direct` keeps the request off the proxy
    // although the variables still name one.
    const std::string url = "http://127.0.0.1:" + std::to_string(engine.Port()) + "/task";
    platform::InternetRequestOptions options;
    // The %61 inside the body must arrive as these three characters; the body is compared whole
    // with what the engine received.
    options.postJson = R"([{"keyword":"%61","depth":100}])";
    options.basicUser = "u";
    options.basicPassword = "p-SECRET";
    options.carriesSecret = true;
    options.direct = true;
    options.followRedirects = false;
    FetchOutcome outcome;
    // The buffer does not belong to the request, so the body can still be read after the request
    // is closed.
    CloseRequest(FetchPage(internet, url.c_str(), options, &outcome));
    EXPECT_EQ(outcome.error, FetchError::None) << outcome.reason;
    EXPECT_EQ(std::string(PageBuffer(), outcome.length), "{\"ok\": 1}");
    // A page of the same session afterwards, through the proxy.
    Fetch(kYahooFirst, &outcome);

    const auto requests = engine.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].requestLine, "POST /task HTTP/1.1");  // to the server itself, not through the proxy
    EXPECT_EQ(requests[0].body, options.postJson);
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
    // Basic authentication sends the user name, a colon and the password, joined and encoded in
    // Base64.
    EXPECT_EQ(requests[0].Header("Authorization"), "Basic dTpwLVNFQ1JFVA==");
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_TRUE(requests[1].body.empty());
    // A leftover Authorization would hand the credentials to the proxy and another host; a
    // leftover Content-Length would announce a body that a GET does not send.
    for (const char* name : {"Authorization", "Content-Type", "Content-Length"})
        EXPECT_FALSE(requests[1].HasHeader(name)) << name;
}

// The five URLs name two hosts, yet all go to the same proxy, so one kept connection can carry
// them. Opening a connection per host or per page would raise the count.
TEST_F(PageFetchTest, OneConnectionServesTheWholeRunAndANewRunOpensItsOwn) {
    ASSERT_TRUE(engine.Start(R"({"engines": {"yahoo": {"total": 35, "entries": ["www.a.example/"]},
                                             "google": {"total": 35, "entries": ["www.a.example/"]}}})"));
    Open();
    const std::vector<std::string> urls = {
        "http://search.yahoo.co.jp/search?p=%61&b=1&n=100", "http://search.yahoo.co.jp/search?p=%61&b=11&n=100",
        "http://search.yahoo.co.jp/search?p=%61&b=21&n=100", "http://www.google.co.jp/search?hl=ja&q=%61",
        "http://www.google.co.jp/search?hl=ja&q=%61&start=10&sa=N"};
    for (const auto& url : urls) {
        FetchOutcome outcome;
        Fetch(url, &outcome);
        EXPECT_EQ(outcome.error, FetchError::None) << url << ": " << outcome.reason;
        EXPECT_EQ(outcome.httpStatus, 200) << url;
    }
    EXPECT_EQ(engine.ConnectionCount(), 1);
    // Checked as fatal before the loop, which indexes the requests by the position of their URL.
    ASSERT_EQ(engine.Requests().size(), urls.size());
    for (std::size_t i = 0; i < urls.size(); ++i) EXPECT_EQ(engine.Requests()[i].target, urls[i]);

    // The second Open closes the first session and its connection, so the next fetch has to
    // connect again and the count goes from 1 to 2.
    Open();
    FetchOutcome outcome;
    Fetch(urls[0], &outcome);
    EXPECT_EQ(engine.ConnectionCount(), 2);
}

// The route answers the first request only and sets the cookie there. The second request must
// return it within the session, and the third, made after a new Open, must not.
TEST_F(PageFetchTest, CookiesLastForOneRun) {
    ASSERT_TRUE(engine.Start(R"({"engines": {"yahoo": {"total": 35, "entries": ["www.a.example/"]}},
        "routes": [{"match": {"host": "search.yahoo.co.jp", "times": 1},
                    "headers": {"Set-Cookie": "B=3kf2a; path=/"}, "body": "<html>first</html>"}]})"));
    Open();
    FetchOutcome outcome;
    Fetch(kYahooFirst, &outcome);
    Fetch("http://search.yahoo.co.jp/search?p=%E6%A4%9C%E7%B4%A2&b=11&n=100", &outcome);
    Open();
    Fetch(kYahooFirst, &outcome);

    const auto requests = engine.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(requests[0].HasHeader("Cookie"));
    EXPECT_EQ(requests[1].Header("Cookie"), "B=3kf2a");
    EXPECT_FALSE(requests[2].HasHeader("Cookie"));
}

// The file and ftp targets must end the fetch rather than be opened, and a loop must end by the
// redirect limit. In those cases the page is empty and the status stays that of the last redirect
// received.
TEST_F(PageFetchTest, RedirectsAreFollowedOnlyToHttp) {
    ASSERT_TRUE(engine.Start(R"({"routes": [
        {"match": {"path": "/moved"}, "status": 301, "redirect": "http://search.yahoo.co.jp/new?b=1"},
        {"match": {"path": "/new"}, "body": "<html>新しい場所</html>"},
        {"match": {"path": "/relative"}, "redirect": "/new"},
        {"match": {"path": "/to-file"}, "redirect": "file:///etc/passwd"},
        {"match": {"path": "/to-ftp"}, "redirect": "ftp://127.0.0.1/pub/x.html"},
        {"match": {"path": "/loop"}, "redirect": "http://search.yahoo.co.jp/loop"}]})"));
    struct Case {
        const char* path;
        FetchError error;
        // Status of the last response: 200 once a redirect was followed to its page, 302 where the
        // chain was given up.
        long status;
        std::string page;
    };
    const Case cases[] = {
        {"/moved", FetchError::None, 200, "<html>新しい場所</html>"},
        {"/relative", FetchError::None, 200, "<html>新しい場所</html>"},
        {"/to-file", FetchError::Other, 302, ""},
        {"/to-ftp", FetchError::Other, 302, ""},
        {"/loop", FetchError::Other, 302, ""},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Fills the buffer first, so that an empty page proves the fetch wrote the terminator
        // itself and did not merely find a clean buffer.
        Soil();
        FetchOutcome outcome;
        const std::string page = Fetch(std::string("http://search.yahoo.co.jp") + c.path, &outcome);
        EXPECT_EQ(outcome.error, c.error) << outcome.reason;
        EXPECT_EQ(outcome.httpStatus, c.status);
        EXPECT_EQ(page, c.page);
        ExpectTerminatedAt(c.page.size());
        // A reason is given exactly when there is an error.
        EXPECT_EQ(outcome.reason.empty(), c.error == FetchError::None) << outcome.reason;
    }
    // Every request, the followed ones included, went through the proxy.
    int loops = 0;
    for (const FakeRequest& r : engine.Requests()) {
        EXPECT_EQ(r.Host(), "search.yahoo.co.jp") << r.requestLine;
        if (r.Path() == "/loop") ++loops;
    }
    EXPECT_EQ(loops, 11);  // the first request and ten redirects
}

// A redirect to https goes through the proxy that carries http, as a tunnel
// (the engine refuses tunnels, so the fetch fails, but the CONNECT shows where
// the request went), unless the environment names another proxy for it or
// lists the host in no_proxy.
TEST_F(PageFetchTest, AnHttpsRedirectKeepsToTheProxy) {
    // A port on which nothing listens, so the local https target refuses the connection at once.
    const std::string closedPort = std::to_string(FakeEngine::UnusedPort());
    ASSERT_TRUE(engine.Start(R"({"routes": [
        {"match": {"path": "/to-https"}, "redirect": "https://secure.example/next"},
        {"match": {"path": "/to-local-https"}, "redirect": "https://127.0.0.1:)" +
                             closedPort + R"(/next"}]})"));
    // A second proxy, started last so that it hands the variables back first.
    FakeEngine other;
    ASSERT_TRUE(other.Start());
    // Starting `other` points the proxy variables at itself, so http_proxy is set back to `engine`
    // here. Being declared later, this object also restores its variable before `other` ends.
    EnvVar httpProxy("http_proxy", engine.ProxyUrl().c_str());
    struct Case {
        const char* name;
        const char* variable;  // set besides http_proxy, or null
        std::string value;
        const char* path;
        std::vector<std::string> connectsAtEngine;  // CONNECT targets the http proxy sees
        std::vector<std::string> connectsAtOther;
        FetchError error;
    };
    // A CONNECT request names host and port instead of a URL, with 443 as the default port for
    // https.
    const std::vector<std::string> none, secure = {"secure.example:443"};
    // The first four cases redirect to a host reached by tunnel and differ in which proxy gets the
    // CONNECT. An empty https_proxy counts as naming no proxy, so the tunnel falls back to the one
    // for http.
    const Case cases[] = {
        {"http_proxy alone", nullptr, "", "/to-https", secure, none, FetchError::Other},
        {"https_proxy names another", "https_proxy", other.ProxyUrl(), "/to-https", none, secure, FetchError::Other},
        {"all_proxy names another", "all_proxy", other.ProxyUrl(), "/to-https", none, secure, FetchError::Other},
        {"an empty https_proxy names none", "https_proxy", "", "/to-https", secure, none, FetchError::Other},
        // Past the proxy to a port where nothing listens: refused, and no proxy sees it.
        {"the host in no_proxy", "no_proxy", "localhost,127.0.0.1", "/to-local-https", none, none,
         FetchError::CannotConnect},
    };
    // Targets of the `method` requests a proxy saw after its first `from` requests.
    auto seenSince = [](const FakeEngine& e, std::size_t from, const char* method) {
        std::vector<std::string> out;
        const auto requests = e.Requests();
        for (std::size_t i = from; i < requests.size(); ++i)
            if (requests[i].method == method) out.push_back(requests[i].target);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Held by pointer because one case sets no variable. It is created before Open and ends
        // with the iteration, so no case sees the variable of the one before.
        std::unique_ptr<EnvVar> variable;
        if (c.variable != nullptr) variable = std::make_unique<EnvVar>(c.variable, c.value.c_str());
        // Both engines record requests over the whole loop, so each case looks only at those after
        // these marks.
        const std::size_t engineBefore = engine.Requests().size(), otherBefore = other.Requests().size();
        Open();
        FetchOutcome outcome;
        const std::string url = std::string("http://search.yahoo.co.jp") + c.path;
        EXPECT_EQ(Fetch(url, &outcome), "");
        EXPECT_EQ(outcome.error, c.error) << outcome.reason;
        // The plain request always goes to the http proxy.
        EXPECT_EQ(seenSince(engine, engineBefore, "GET"), std::vector<std::string>{url});
        EXPECT_EQ(seenSince(engine, engineBefore, "CONNECT"), c.connectsAtEngine);
        EXPECT_EQ(seenSince(other, otherBefore, "CONNECT"), c.connectsAtOther);
        // Even with all_proxy set, the plain request keeps to http_proxy, as the more specific
        // variable wins.
        EXPECT_EQ(seenSince(other, otherBefore, "GET"), none);
    }
}

// An HTTP error status is no fetch error: the transfer itself succeeded, so `error` stays None,
// and callers must look at `httpStatus` to tell a 503 page from a result.
TEST_F(PageFetchTest, AnErrorStatusDeliversItsBodyAsThePage) {
    ASSERT_TRUE(engine.Start(R"({"routes": [
        {"match": {"path": "/busy"}, "status": 503, "body": "<html>只今混み合っています</html>"},
        {"match": {"path": "/gone"}, "status": 404, "body": "<html>ページが見つかりません</html>"},
        {"match": {"path": "/denied"}, "status": 403, "transfer": "chunked", "body": "<html>forbidden</html>"},
        {"match": {"path": "/broken"}, "status": 500, "body": ""}]})"));
    struct Case {
        const char* path;
        long status;
        std::string page;
    };
    const Case cases[] = {
        {"/busy", 503, "<html>只今混み合っています</html>"},
        {"/gone", 404, "<html>ページが見つかりません</html>"},
        {"/denied", 403, "<html>forbidden</html>"},
        {"/broken", 500, ""},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Soil();
        FetchOutcome outcome;
        EXPECT_EQ(Fetch(std::string("http://www.google.co.jp") + c.path, &outcome), c.page);
        EXPECT_EQ(outcome.error, FetchError::None) << outcome.reason;
        EXPECT_EQ(outcome.httpStatus, c.status);
        ExpectTerminatedAt(c.page.size());
    }
    // Four error answers in a row, one of them chunked and one empty, leave the connection usable.
    EXPECT_EQ(engine.ConnectionCount(), 1);
}

// Checks that framing is removed and nothing else is changed: no character conversion, no removal
// of a byte order mark, no stop at a zero byte.
TEST_F(PageFetchTest, BodyBytesAreStoredAsSent) {
    struct Case {
        const char* name;
        const char* route;  // JSON members of the route besides its match
        std::string body;
    };
    // The body with a zero byte is built with its length of 5, since a plain literal would end at
    // the zero. The invalid UTF-8 literal is split before "b", because a hex escape takes in every
    // hex digit that follows it.
    const Case cases[] = {
        {"empty", R"("body": "")", ""},
        {"chunked", R"("transfer": "chunked", "chunkSize": 7, "body": "<html>検索結果</html>")",
         "<html>検索結果</html>"},
        {"ends with the connection", R"("transfer": "close", "body": "<p>約 12 件</p>")", "<p>約 12 件</p>"},
        {"zero byte inside", R"("body": ["ab", {"hex": "00"}, "cd"])", std::string("ab\0cd", 5)},
        {"byte order mark", R"("body": [{"hex": "efbbbf"}, "<html>"])", "\xEF\xBB\xBF<html>"},
        {"invalid UTF-8", R"("body": ["a", {"hex": "ff c3 28 e3 81"}, "b"])",
         "a\xFF\xC3\x28\xE3\x81"
         "b"},
        {"in small pieces", R"("throttle": {"bytes": 3, "intervalMs": 5}, "body": "0123456789abcdef")",
         "0123456789abcdef"},
    };
    std::string routes;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (i) routes += ",";
        // Joins a path made from the index to the case's own members; the first route becomes
        // {"match": {"path": "/c0"}, "body": ""}.
        routes += R"({"match": {"path": "/c)" + std::to_string(i) + R"("}, )" + cases[i].route + "}";
    }
    ASSERT_TRUE(engine.Start(R"({"routes": [)" + routes + "]}"));
    Open();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        Soil();
        FetchOutcome outcome;
        const std::string page = Fetch("http://search.yahoo.co.jp/c" + std::to_string(i), &outcome);
        EXPECT_EQ(outcome.error, FetchError::None) << outcome.reason;
        EXPECT_EQ(outcome.httpStatus, 200);
        EXPECT_FALSE(outcome.cut);
        EXPECT_EQ(page, cases[i].body);
        ExpectTerminatedAt(cases[i].body.size());
    }
}

TEST_F(PageFetchTest, AShorterPageEndsAtItsOwnTerminator) {
    ASSERT_TRUE(engine.Start(R"({"routes": [
        {"match": {"path": "/long"}, "body": [{"repeat": "長いページ", "size": 3000}]},
        {"match": {"path": "/short"}, "body": "short"}]})"));
    Open();
    FetchOutcome outcome;
    Fetch("http://www.google.co.jp/long", &outcome);
    // The size counts bytes, not repeats: the text is 5 characters of 3 bytes each, so 3000 bytes
    // hold it 200 times.
    ASSERT_EQ(outcome.length, 3000u);
    Fetch("http://www.google.co.jp/short", &outcome);
    EXPECT_EQ(outcome.length, 5u);
    // The old page still lies behind the new one in the buffer; without a fresh terminator after
    // "short", this would read on into it.
    EXPECT_STREQ(PageBuffer(), "short");
}

TEST_F(PageFetchTest, ABodyTooLargeForTheBufferIsCut) {
    // The last byte of the buffer is kept for the terminator.
    const std::size_t kept = kPageBufferSize - 1;
    struct Case {
        const char* name;
        const char* transfer;
        std::size_t size;
        bool cut;
    };
    // The last two cases sit on either side of the edge: a body of kPageBufferSize bytes loses one
    // byte and is marked as cut, one of `kept` bytes fills the buffer and is not. The first three
    // reach the cut through each way of marking a body's end.
    const Case cases[] = {
        {"6 MB with its length declared", "length", 6'000'000, true},
        {"6 MB in chunks", "chunked", 6'000'000, true},
        {"6 MB ended by closing", "close", 6'000'000, true},
        {"one byte too many", "length", kPageBufferSize, true},
        {"exactly what fits", "length", kept, false},
    };
    std::string routes;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (i) routes += ",";
        routes += R"({"match": {"path": "/big)" + std::to_string(i) + R"("}, "transfer": ")" + cases[i].transfer +
                  R"(", "body": [{"repeat": "0123456789abcdefghijklmnopqrstuvwxyzA", "size": )" +
                  std::to_string(cases[i].size) + "}]}";
    }
    routes += R"(, {"match": {"path": "/after"}, "body": "after"})";
    ASSERT_TRUE(engine.Start(R"({"routes": [)" + routes + "]}"));
    Open();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        FetchOutcome outcome;
        const std::string page = Fetch("http://search.yahoo.co.jp/big" + std::to_string(i), &outcome);
        // Being cut is not an error; only the `cut` flag tells that the page is incomplete.
        EXPECT_EQ(outcome.error, FetchError::None) << outcome.reason;
        EXPECT_EQ(outcome.httpStatus, 200);
        EXPECT_EQ(outcome.cut, cases[i].cut);
        ASSERT_EQ(outcome.length, std::min(cases[i].size, kept));
        // Compared inside EXPECT_TRUE so that a failure does not print megabytes of page text.
        EXPECT_TRUE(page == Pattern(outcome.length)) << "the stored bytes differ from the bytes sent";
        ExpectTerminatedAt(outcome.length);

        // The handle goes on working after a cut transfer.
        EXPECT_EQ(Fetch("http://search.yahoo.co.jp/after", &outcome), "after");
        EXPECT_EQ(outcome.error, FetchError::None) << outcome.reason;
    }
}

TEST_F(PageFetchTest, ABrokenTransferEndsWithWhatArrivedAndItsError) {
    // A limit expected to end a page is short, and the server's fault outlasts
    // it by far; a fault the server ends itself meets no limit but the defaults.
    const FetchTimeouts defaults;
    // Members not named keep their defaults, so only the stall window is shortened.
    const FetchTimeouts shortWindow{.stallMs = 3000};
    // The page limit of 2 s is shorter than the stall window of 3 s, so it is the one that ends
    // the page.
    const FetchTimeouts shortPage{.stallMs = 3000, .totalMs = 2000};
    struct Case {
        const char* name;
        const char* route;
        FetchTimeouts limits;
        FetchError error;
        long status;
        // Zero also stands for a count that depends on timing; the exact length is then not
        // checked.
        std::size_t kept;   // body bytes that arrived before the failure
        bool stallMessage;  // ended by the stall limit rather than the library's own
    };
    // The first trickle sends 1 byte per 300 ms, about 10 in a 3 s window and far below 1024, so
    // it counts as a stall. The second sends 2000 bytes per 100 ms, about 60,000 a window, which
    // is no stall; its million bytes would need some 50 s, so the page limit ends it.
    const Case cases[] = {
        {"closed before the declared length", R"("declaredLength": 1000, "body": [{"repeat": "a", "size": 300}])",
         defaults, FetchError::Other, 200, 300, false},
        {"chunks closed mid-body", R"("transfer": "chunked", "closeAfterBytes": 300,
                                       "body": [{"repeat": "a", "size": 1000}])",
         defaults, FetchError::Other, 200, 300, false},
        {"stalls mid-body", R"("stallAfterBytes": 200, "stallMs": 600000, "body": [{"repeat": "a", "size": 1000}])",
         shortWindow, FetchError::Timeout, 200, 200, true},
        {"never answers", R"("delayMs": 600000, "body": "late")", shortWindow, FetchError::Timeout, 0, 0, true},
        // No gap between bytes is ever near the window, but fewer than 1024 come in any one of them.
        {"trickles after a first burst", R"("throttle": {"afterBytes": 5000, "bytes": 1, "intervalMs": 300},
                                            "body": [{"repeat": "a", "size": 100000}])",
         shortWindow, FetchError::Timeout, 200, 0, true},
        {"trickles past the page limit", R"("throttle": {"bytes": 2000, "intervalMs": 100},
                                            "body": [{"repeat": "a", "size": 1000000}])",
         shortPage, FetchError::Timeout, 200, 0, false},
    };
    std::string routes;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (i) routes += ",";
        routes += R"({"match": {"path": "/b)" + std::to_string(i) + R"("}, )" + cases[i].route + "}";
    }
    routes += R"(, {"match": {"path": "/after"}, "body": "after"})";
    ASSERT_TRUE(engine.Start(R"({"routes": [)" + routes + "]}"));
    Open();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Changes the limits of the open session, so all the cases run on the same one and each
        // must leave it usable.
        SetFetchTimeouts(internet, cases[i].limits);
        Soil();
        FetchOutcome outcome;
        const std::string page = Fetch("http://www.google.co.jp/b" + std::to_string(i), &outcome);
        EXPECT_EQ(outcome.error, cases[i].error) << outcome.reason;
        EXPECT_EQ(outcome.httpStatus, cases[i].status);
        EXPECT_FALSE(outcome.reason.empty());
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(outcome.reason.rfind("Fewer than 1024 bytes received in", 0) == 0, cases[i].stallMessage)
            << outcome.reason;
        if (cases[i].kept > 0) {
            EXPECT_EQ(page, std::string(cases[i].kept, 'a'));
        }
        // Holds for an empty page too. Any 'x' left by Soil, or any byte of an error text, would
        // be found here.
        EXPECT_EQ(page.find_first_not_of('a'), std::string::npos);
        ExpectTerminatedAt(outcome.length);

        EXPECT_EQ(Fetch("http://www.google.co.jp/after", &outcome), "after");
        EXPECT_EQ(outcome.error, FetchError::None) << outcome.reason;
    }
}

TEST_F(PageFetchTest, AnEnginesPagesShareItsTimeAndAPageUnderWayWhenItRunsOutEnds) {
    // The stall and page limits are ten minutes, so only the engine's 2 s can end the page that
    // never answers. They are set before Open, which passes them on.
    limits = {.stallMs = 600'000, .totalMs = 600'000, .engineMs = 2000};
    ASSERT_TRUE(engine.Start(R"({"routes": [
        {"match": {"path": "/never"}, "delayMs": 600000, "body": "late"},
        {"match": {"path": "/quick"}, "body": "quick"}]})"));
    Open();
    // Before an engine's clock starts, nothing is up.
    EXPECT_FALSE(EngineTimeIsUp(internet));
    StartEngineTime(internet);
    FetchOutcome outcome;
    EXPECT_EQ(Fetch("http://www.google.co.jp/never", &outcome), "");
    EXPECT_EQ(outcome.error, FetchError::Timeout) << outcome.reason;
    EXPECT_TRUE(EngineTimeIsUp(internet));
    // The next engine starts with time of its own.
    StartEngineTime(internet);
    // Restarting the clock clears the expired state; without it the quick page would have no time
    // left.
    EXPECT_FALSE(EngineTimeIsUp(internet));
    EXPECT_EQ(Fetch("http://www.google.co.jp/quick", &outcome), "quick");
    EXPECT_EQ(outcome.error, FetchError::None) << outcome.reason;
}

TEST_F(PageFetchTest, AProxyThatCannotBeReachedIsCannotConnect) {
    // A resolver that answers slowly must still end in a failed lookup, not in the connect limit.
    limits = {.connectMs = 20'000, .stallMs = 20'000, .totalMs = 30'000};
    const std::string refused = "http://127.0.0.1:" + std::to_string(FakeEngine::UnusedPort());
    for (const std::string& proxy : {refused, std::string("http://proxy.invalid:8080")}) {
        SCOPED_TRACE(proxy);
        // An inherited no_proxy could exempt the host and send the request past the unreachable
        // proxy.
        EnvVar noProxy("no_proxy", nullptr);
        EnvVar httpProxy("http_proxy", proxy.c_str());
        Open();
        Soil();
        FetchOutcome outcome;
        EXPECT_EQ(Fetch(kYahooFirst, &outcome), "");
        EXPECT_EQ(outcome.error, FetchError::CannotConnect) << outcome.reason;
        EXPECT_FALSE(outcome.reason.empty());
        // No response arrived, so there is no status to report.
        EXPECT_EQ(outcome.httpStatus, 0);
        ExpectTerminatedAt(0);
    }
}

// libm loads but has none of the functions a session needs, so opening must fail just as it does
// without a library. A fetch on the null session must still fill in the outcome and empty the
// buffer, as the caller reads both.
TEST_F(PageFetchTest, WithoutAUsableLibraryEveryPageIsEmpty) {
    EXPECT_EQ(OpenInternet(nullptr), nullptr);
    platform::LibraryHandle other = platform::LoadLibraryByName("libm.so.6");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(OpenInternet(other), nullptr);
    platform::FreeLibraryHandle(other);

    Soil();
    FetchOutcome outcome;
    RequestHandle* request = FetchPage(nullptr, kYahooFirst, &outcome);
    EXPECT_EQ(PageBuffer()[0], '\0');
    EXPECT_EQ(outcome.error, FetchError::Other);
    EXPECT_FALSE(outcome.reason.empty());
    EXPECT_EQ(outcome.length, 0u);
    CloseRequest(request);
    CloseInternet(nullptr);
}

// Guards the fake engine itself, since other cases rely on its paging. Each entry carries its rank
// in its name, so a page that starts one result off shows at once.
TEST_F(PageFetchTest, TheEngineServesResultsByPageOffset) {
    std::string entries;
    for (int i = 1; i <= 35; ++i) entries += (i > 1 ? ", " : "") + J("www.site" + std::to_string(i) + ".example/");
    ASSERT_TRUE(engine.Start(R"({"engines": {"yahoo": {"total": 35, "entries": [)" + entries +
                             R"(]}, "google": {"total": 35, "entries": [)" + entries + "]}}}"));
    // The entries a page shows, in order, between the engine's entry markers.
    auto shown = [](const std::string& page, const std::string& open, const std::string& close) {
        std::vector<std::string> out;
        // Collects the text between each pair of markers, searching on from just after the start
        // of the last hit.
        for (std::size_t at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
            const std::size_t start = at + open.size();
            out.push_back(page.substr(start, page.find(close, start) - start));
        }
        return out;
    };
    auto sites = [](int first, int last) {
        std::vector<std::string> out;
        for (int i = first; i <= last; ++i) out.push_back("www.site" + std::to_string(i) + ".example/");
        return out;
    };
    Open();
    FetchOutcome outcome;
    // Google's offset counts from zero with ten results a page, so start=20 shows results 21 to
    // 30.
    std::string page = Fetch("http://www.google.co.jp/search?hl=ja&q=%61&start=20&sa=N", &outcome);
    EXPECT_EQ(shown(page, "<cite>", "</cite>"), sites(21, 30));
    EXPECT_NE(page.find("の検索結果 約 <b>35</b> 件"), std::string::npos);
    page = Fetch("http://www.google.co.jp/search?hl=ja&q=%61", &outcome);
    EXPECT_EQ(shown(page, "<cite>", "</cite>"), sites(1, 10));
    // Yahoo! JAPAN is asked for a hundred results a page.
    page = Fetch("http://search.yahoo.co.jp/search?p=%61&b=11&n=100", &outcome);
    // Yahoo's `b` counts from one, so b=11 starts at result 11; a hundred are asked for, but the
    // total of 35 ends the page after 25.
    EXPECT_EQ(shown(page, "<em class=\"yschurl\">", "</em>"), sites(11, 35));
    EXPECT_NE(page.find("で検索した結果"), std::string::npos);
    EXPECT_NE(page.find("約<strong>35</strong>件"), std::string::npos);
}

}  // namespace
