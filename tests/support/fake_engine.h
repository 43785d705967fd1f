// The fake search engine (tests/fake_engine/fake_engine.py) started and stopped
// from a test. While it runs, http_proxy points at it, so every request the
// program makes for any http:// URL reaches it as a proxy request.
//
//   FakeEngine engine;
//   ASSERT_TRUE(engine.Start(R"({"engines": {"yahoo": {"total": 35, "entries": ["www.a.example/"]}}})"));
//   ... run the program ...
//   auto requests = engine.Requests();   // every request, in arrival order
//   EXPECT_EQ(requests[0].Param("b"), "1");
//   EXPECT_EQ(engine.ConnectionCount(), 1);
//   engine.Stop();                       // or let the destructor do it
//
// The configuration (engines, routes, misbehaviour) is described in
// tests/fake_engine/README.md.
#pragma once
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct FakeRequest {
    int connection = 0;       // 1 for the first TCP connection the engine accepted, and so on
    std::string requestLine;  // as received, e.g. "GET http://search.yahoo.co.jp/search?p=... HTTP/1.1"
    std::string method;
    std::string target;  // absolute form when it came through the proxy
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;  // in the order received
    std::string body;                                          // as received (a POST's), empty for none

    // First value of a header, compared without case; empty when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
    // Host of the target (lower-case), or of the Host header for an origin-form target.
    std::string Host() const;
    // Path of the target, without the query.
    std::string Path() const;
    // Value of a query parameter as sent (still percent-encoded); empty when absent.
    std::string Param(const std::string& name) const;
    bool HasParam(const std::string& name) const;
};

class FakeEngine {
public:
    FakeEngine() = default;
    ~FakeEngine();
    FakeEngine(const FakeEngine&) = delete;
    FakeEngine& operator=(const FakeEngine&) = delete;

    // Starts the engine on 127.0.0.1 with a free port. `config` is JSON text
    // (starting with "{") or the path of a JSON file. Points http_proxy at the
    // engine and clears no_proxy, https_proxy and all_proxy until Stop. Returns
    // false, after recording a test failure that shows the server's output,
    // when it did not come up.
    bool Start(const std::string& config = "{}");
    // Ends the engine and restores the proxy variables; safe to call twice.
    void Stop();

    bool Running() const { return pid_ > 0; }
    int Port() const { return port_; }
    std::string ProxyUrl() const;  // "http://127.0.0.1:PORT"

    // What the engine has seen so far. Each request is logged before it is
    // answered, so after a fetch returns its request is here.
    std::vector<FakeRequest> Requests() const;
    int ConnectionCount() const;
    std::string LogText() const;

    // The directory of the static fixture pages (for "file" body parts and for
    // tests that compare against them).
    static std::string FixtureDir();
    // A port on 127.0.0.1 where nothing listens: a proxy there refuses.
    static int UnusedPort();
    // `utf8` as a JSON string literal, quotes included, for building configs.
    static std::string JsonString(const std::string& utf8);

private:
    struct SavedVariable {
        const char* name;
        bool set;
        std::string value;
    };
    void SetProxyVariables();
    void RestoreProxyVariables();

    pid_t pid_ = -1;
    int port_ = 0;
    std::string dir_;
    std::vector<SavedVariable> saved_;
};

// The keyword each engine request carried, in order, a space between:
// "abc abc def def". The program sends every byte of it as %XX.
std::string KeywordsAsked(const FakeEngine& engine);

}  // namespace testing_support
