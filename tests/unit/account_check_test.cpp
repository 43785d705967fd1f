// 接続テスト's endpoints beside the configured addresses, and their answers.
#include "search/account_check.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/codepage932.h"

using search::AccountAnswer;
using search::ApiService;

namespace {

// Checks how the account endpoint is derived from the search address a user configured, so that a
// proxy or a sandbox in front of the service is kept.
TEST(AccountCheckTest, TheEndpointIsFoundBesideTheConfiguredAddress) {
    struct Case {
        ApiService service;
        const char* url;
        const char* account;
    };
    // For SerpApi the last segment of the path is replaced and the query and fragment go:
    // "/proxy/search" becomes "/proxy/account.json", and a bare host gets "/account.json". For
    // DataForSeo what stands before "/v3/" is kept, as "/sandbox" is, and the rest is replaced; an
    // address without "/v3/" gets the path at the root of its host.
    const Case cases[] = {
        {ApiService::SerpApi, "https://serpapi.com/search", "https://serpapi.com/account.json"},
        {ApiService::SerpApi, "https://serpapi.com/search.json?x=1#f", "https://serpapi.com/account.json"},
        {ApiService::SerpApi, "http://127.0.0.1:8080/proxy/search", "http://127.0.0.1:8080/proxy/account.json"},
        {ApiService::SerpApi, "https://serpapi.example", "https://serpapi.example/account.json"},
        {ApiService::DataForSeo, "https://api.dataforseo.com/v3/serp/google/organic/live/advanced",
         "https://api.dataforseo.com/v3/appendix/user_data"},
        {ApiService::DataForSeo, "http://127.0.0.1:9/sandbox/v3/serp/google/organic/live/advanced",
         "http://127.0.0.1:9/sandbox/v3/appendix/user_data"},
        {ApiService::DataForSeo, "https://dfs.example/other", "https://dfs.example/v3/appendix/user_data"},
    };
    for (const Case& c : cases) EXPECT_EQ(search::AccountUrl(c.service, c.url), c.account) << c.url;
    // SearchApi is the one service of these three for which no check is offered.
    EXPECT_TRUE(search::HasAccountCheck(ApiService::SerpApi));
    EXPECT_TRUE(search::HasAccountCheck(ApiService::DataForSeo));
    EXPECT_FALSE(search::HasAccountCheck(ApiService::SearchApi));
}

// Each row pairs an HTTP status and a body with the kind and the message expected. The status
// alone can decide, as with 401, 402 and 503, but a 200 may still carry an error in its body.
TEST(AccountCheckTest, AnswersRead) {
    struct Case {
        const char* name;
        ApiService service;
        long status;
        std::string body;
        AccountAnswer::Kind kind;
        const char* text;  // UTF-8
    };
    using K = AccountAnswer::Kind;
    // A full success has 20000 twice, for the whole answer and for its task. The balance lies
    // under the first result's "money".
    const std::string user = R"({"status_code":20000,"tasks":[{"status_code":20000,"result":[{"login":"me",)"
                             R"("money":{"total":50,"balance":12.5,"limits":{}}}]}]})";
    // Left needs the figures themselves: SerpApi's answer with only one of its two counts is
    // Failed, and so is a "money" without a balance. The balance is shown with two decimals, 12.5
    // as 12.50. A 40100 in the body means the same as a 401 status, while a task's 50000 is quoted
    // in the message. The last rows hold bodies of the wrong shape, which must end in the
    // unreadable message.
    const Case cases[] = {
        {"SerpApi's searches left", ApiService::SerpApi, 200,
         R"({"account_email":"a@b","api_key":"k","plan_searches_left":5958,"total_searches_left":6000})", K::Left,
         "今月の残り 5958回・全体の残り 6000回"},
        {"SerpApi refuses the key", ApiService::SerpApi, 401, R"({"error":"Invalid API key."})", K::KeyInvalid,
         "APIキーが無効です"},
        {"SerpApi names an error", ApiService::SerpApi, 200, R"({"error":"Invalid API key."})", K::KeyInvalid,
         "APIキーが無効です"},
        {"SerpApi without the figures", ApiService::SerpApi, 200, R"({"plan_searches_left":1})", K::Failed,
         "APIの応答を読み取れません"},
        {"SerpApi's server fails", ApiService::SerpApi, 503, "<html>busy</html>", K::Failed, "HTTP 503"},
        {"DataForSEO's balance", ApiService::DataForSeo, 200, user, K::Left, "残高 12.50 USD"},
        {"DataForSEO refuses the login", ApiService::DataForSeo, 401, "", K::KeyInvalid, "APIキーが無効です"},
        {"DataForSEO's code for it", ApiService::DataForSeo, 200, R"({"status_code":40100,"tasks":[]})", K::KeyInvalid,
         "APIキーが無効です"},
        {"DataForSEO's payment", ApiService::DataForSeo, 402, "", K::Failed, "APIの利用上限に達しました"},
        {"DataForSEO's other code", ApiService::DataForSeo, 200,
         R"({"status_code":20000,"tasks":[{"status_code":50000}]})", K::Failed, "APIのエラー（50000）"},
        {"DataForSEO without a balance", ApiService::DataForSeo, 200,
         R"({"status_code":20000,"tasks":[{"status_code":20000,"result":[{"money":{}}]}]})", K::Failed,
         "APIの応答を読み取れません"},
        {"not JSON", ApiService::DataForSeo, 200, "<html/>", K::Failed, "APIの応答を読み取れません"},
        {"Ok without a task", ApiService::DataForSeo, 200, R"({"status_code":20000})", K::Failed,
         "APIの応答を読み取れません"},
        {"Ok with a task that is no object", ApiService::DataForSeo, 200, R"({"status_code":20000,"tasks":[1]})",
         K::Failed, "APIの応答を読み取れません"},
    };
    // The trace names the row in a failure, as the rows share the same expectations.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AccountAnswer answer = search::ReadAccountAnswer(c.service, c.body.data(), c.body.size(), c.status);
        EXPECT_EQ(answer.kind, c.kind);
        // The answer's text is Shift-JIS, so it is converted before it is compared with the UTF-8
        // of this source.
        EXPECT_EQ(platform::cp932::ToUtf8(answer.text), c.text);
    }
}

}  // namespace
