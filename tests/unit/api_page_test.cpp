/*
 * Feeds literal answer bodies, links and keywords to the code between the program and the search
 * services, so no network is involved. Two readers take a body and an HTTP status: one for an
 * object with organic_results at its top level, one for DataForSEO's nested tasks. Both yield an
 * ApiPage whose kind separates a usable page from a key, quota, status or format failure. The
 * other tests follow the rest of a search's path: the query and request sent out, the text a link
 * becomes on a result line, and the choice to ask for another page. Requests are compared as whole
 * strings, so the order of parameters matters.
 */
#include "search/api_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "items/item_record.h"
#include "platform/base/codepage932.h"
#include "search/rank_rules.h"

namespace {

using Kind = ApiPage::Kind;
using search::ApiService;

// Passes the body with its own length rather than as a C string, so a zero byte inside it reaches
// the reader instead of ending the text early.
ApiPage Read(const std::string& body, long status = 200) { return ReadApiPage(body.data(), body.size(), status); }

// An answer's kind comes from the status and the body together. A 500 is RefusedStatus in general,
// but QuotaReached when its error text names the quota; a 200 with an error can still be
// KeyInvalid or QuotaReached. An error saying that nothing was found is a Page with no entry, so a
// search without hits is not taken for a failure.
TEST(ApiPageTest, AnswersAndTheirKinds) {
    struct Case {
        const char* name;
        long status;
        std::string body;
        Kind kind;
        bool totalFound;
        const char* total;
        std::vector<std::string> entries;
    };
    // The zero byte case gives std::string its length because a literal alone would stop at the
    // zero: 22 bytes of JSON, the zero and 4 bytes of junk make 27. Cut at the zero, the body
    // would be a valid empty page and the case would test nothing.
    const Case cases[] = {
        {"two results and a total",
         200,
         R"({"search_information":{"total_results":1230000},"organic_results":[)"
         R"({"position":1,"link":"https://www.a.example/x"},{"position":2,"link":"http://b.example/"}]})",
         Kind::Page,
         true,
         "1230000",
         {"www.a.example/x", "b.example/"}},
        {"total as text, digits kept",
         200,
         R"({"search_information":{"total_results":"About 1,234 results"}})",
         Kind::Page,
         true,
         "1234",
         {}},
        {"total past int32 is kept as read",
         200,
         R"({"search_information":{"total_results":98765432101},"organic_results":[]})",
         Kind::Page,
         true,
         "98765432101",
         {}},
        {"negative total is none", 200, R"({"search_information":{"total_results":-5}})", Kind::Page, false, "", {}},
        {"no total, entries still read",
         200,
         R"({"organic_results":[{"link":"https://c.example/"}]})",
         Kind::Page,
         false,
         "",
         {"c.example/"}},
        {"more than ten on a page, all in order",
         200,
         R"({"organic_results":[{"link":"a/1"},{"link":"a/2"},{"link":"a/3"},{"link":"a/4"},{"link":"a/5"},)"
         R"({"link":"a/6"},{"link":"a/7"},{"link":"a/8"},{"link":"a/9"},{"link":"a/10"},{"link":"a/11"},{"link":"a/1"}]})",
         Kind::Page,
         false,
         "",
         {"a/1", "a/2", "a/3", "a/4", "a/5", "a/6", "a/7", "a/8", "a/9", "a/10", "a/11", "a/1"}},
        {"results without a link are passed over",
         200,
         R"({"organic_results":[{"title":"t"},5,{"link":7},{"link":"https://d.example/"}]})",
         Kind::Page,
         false,
         "",
         {"d.example/"}},
        {"organic_results not a list", 200, R"({"organic_results":{"link":"x"}})", Kind::Page, false, "", {}},
        {"empty object", 200, "{}", Kind::Page, false, "", {}},
        {"no results error is a page with no entry",
         200,
         R"({"error":"Google hasn't returned any results for this query."})",
         Kind::Page,
         false,
         "",
         {}},
        {"error naming the key",
         200,
         R"({"error":"Invalid API key. Your API key should be here"})",
         Kind::KeyInvalid,
         false,
         "",
         {}},
        {"error naming searches left",
         200,
         R"({"error":"Your account has run out of searches."})",
         Kind::QuotaReached,
         false,
         "",
         {}},
        {"error naming the plan",
         200,
         R"({"error":"Upgrade your plan to continue."})",
         Kind::QuotaReached,
         false,
         "",
         {}},
        {"401", 401, R"({"error":"whatever"})", Kind::KeyInvalid, false, "", {}},
        {"403 without a body", 403, "", Kind::KeyInvalid, false, "", {}},
        {"429", 429, "Too many", Kind::QuotaReached, false, "", {}},
        {"500 with JSON", 500, R"({"error":"Internal error"})", Kind::RefusedStatus, false, "", {}},
        {"500 naming the quota", 500, R"({"error":"Monthly quota exceeded"})", Kind::QuotaReached, false, "", {}},
        {"502 with HTML", 502, "<html>bad gateway</html>", Kind::RefusedStatus, false, "", {}},
        {"HTML page", 200, "<html><body>Please enable JavaScript</body></html>", Kind::Unreadable, false, "", {}},
        {"empty body", 200, "", Kind::Unreadable, false, "", {}},
        {"JSON cut short", 200, R"({"organic_results":[{"link":"https://a.exa)", Kind::Unreadable, false, "", {}},
        {"JSON that is no object", 200, R"(["https://a.example/"])", Kind::Unreadable, false, "", {}},
        {"zero byte inside", 200, std::string("{\"organic_results\":[]}\0junk", 27), Kind::Unreadable, false, "", {}},
    };
    // The cases that are no Page expect no total and no entries as well, so a failed answer must
    // leave nothing half read behind for a caller to use.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ApiPage page = Read(c.body, c.status);
        EXPECT_EQ(page.kind, c.kind);
        EXPECT_EQ(page.totalFound, c.totalFound);
        EXPECT_EQ(page.totalText, c.total);
        // The entries are reduced to their texts so that one comparison checks count, order and
        // content. A repeated link stays in: the long case expects "a/1" both first and twelfth.
        std::vector<std::string> texts;
        for (const ApiEntry& entry : page.entries) texts.push_back(entry.text);
        EXPECT_EQ(texts, c.entries);
    }
    // The number is clamped while the text keeps its digits: 98765432101 does not fit 32 bits, so
    // totalHits stops at INT32_MAX, 2147483647. A total that fits, such as 35, comes through
    // unchanged.
    EXPECT_EQ(Read(R"({"search_information":{"total_results":98765432101}})").totalHits, INT32_MAX);
    EXPECT_EQ(Read(R"({"search_information":{"total_results":35}})").totalHits, 35);
}

// A total given as text is its first number; what follows it says nothing.
TEST(ApiPageTest, TotalGivenAsText) {
    // The found flag is needed beside the number because zero is a real total: "0.35 seconds" is
    // found with 0 hits, while "no figure" also has 0 hits but is not found.
    struct Case {
        const char* text;  // UTF-8, as in the answer
        bool found;
        const char* digits;
        std::int32_t hits;
    };
    const Case cases[] = {
        {"About 4,560,000 results (0.35 seconds)", true, "4560000", 4560000},
        {"\u7d04 1,230 \u4ef6 (2 \u30da\u30fc\u30b8)", true, "1230", 1230},  // 約 1,230 件 (2 ページ)
        {"\u7d04 1\uff0c230\uff0c000 \u4ef6", true, "1230000", 1230000},     // full-width commas
        {"1234.56", true, "1234", 1234},                                     // a fraction keeps its whole part
        {"1,234.9 results", true, "1234", 1234},
        {"4,560 results, 2 pages", true, "4560", 4560},  // a comma after the number ends it
        {"12,34,5", true, "12345", 12345},               // separators are not checked for groups of three
        {"1,,000", true, "1", 1},                        // two separators in a row end the number
        {"0.35 seconds", true, "0", 0},
        {"007", true, "7", 7},
        {"98,765,432,101", true, "98765432101", INT32_MAX},
        {"results: 10\uff0c", true, "10", 10},  // a separator at the end
        {"no figure", false, "", 0},
        {"", false, "", 0},
    };
    // For "1,234.9 results" the comma stands between digits and is dropped, the point ends the
    // number, and 1234 is left. In "4,560 results, 2 pages" the number has ended before the second
    // comma, so the 2 is not joined on. Leading zeros go too: "007" gives "7".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The text goes into the JSON as it stands, without escaping, so a case may not contain a
        // quote or a backslash: either would change the JSON around it rather than the total under
        // test.
        const ApiPage page = Read(std::string(R"({"search_information":{"total_results":")") + c.text + "\"}}");
        EXPECT_EQ(page.kind, Kind::Page);
        EXPECT_EQ(page.totalFound, c.found);
        EXPECT_EQ(page.totalText, c.digits);
        EXPECT_EQ(page.totalHits, c.hits);
    }
}

// The scheme is dropped whatever its letter case, and the rest is kept with its query. Escapes
// that cannot be decoded, such as "%2" or "%zz", stay as typed rather than costing the whole link.
TEST(ApiPageTest, EntryTextOfLink) {
    using platform::Sjis;
    struct Case {
        const char* link;
        std::string text;
    };
    const Case cases[] = {
        {"https://www.example.co.jp/a/b?c=1", "www.example.co.jp/a/b?c=1"},
        {"HTTP://x.example/", "x.example/"},
        {"www.noscheme.example/", "www.noscheme.example/"},
        // Percent-encoded UTF-8 becomes Shift-JIS text.
        {"https://ja.example/%E6%A4%9C%E7%B4%A2", Sjis("ja.example/検索")},
        {"https://ja.example/%e6%a4%9c", Sjis("ja.example/検")},
        // A line break or zero byte would split or end the result line.
        {"https://a.example/%0D%0Ax%00", "a.example/%0D%0Ax%00"},
        {"https://a.example/%2", "a.example/%2"},
        {"https://a.example/%zz", "a.example/%zz"},
        // "://" further on is no scheme.
        {"a.example/go?to=https://b.example", "a.example/go?to=https://b.example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(EntryTextOfLink(c.link), c.text);
    }
    // A long link is cut to what a result line holds, at a whole character.
    std::string longLink = "https://a.example/";
    // Each round adds one character that takes 9 bytes escaped and 2 in Shift-JIS. Decoded, the
    // link would be 10 + 300 * 2 = 610 bytes, which has to be more than a result line holds for
    // the cut to happen.
    for (int i = 0; i < 300; ++i) longLink += "%E6%A4%9C";
    const std::string cut = EntryTextOfLink(longLink);
    EXPECT_LE(cut.size(), kApiEntryTextMax);
    // Asking for the longest prefix of whole characters and getting the full size back shows that
    // the text does not end on the first half of a two-byte character.
    EXPECT_EQ(platform::cp932::WholeCharPrefix(cut, cut.size()), cut.size());
    // Stopping at a whole character can cost one byte at most here, so the length must be the
    // limit or one less. A cut that gave up more would fail.
    EXPECT_GT(cut.size(), kApiEntryTextMax - 2);
}

// The item starts zeroed and strncpy is given one byte less than each field, so the last byte
// stays zero and a keyword that fills its field is still terminated.
ItemRecord Keywords(const char* k1, const char* k2, const char* k3) {
    ItemRecord item{};
    std::strncpy(item.keyword1, k1, sizeof item.keyword1 - 1);
    std::strncpy(item.keyword2, k2, sizeof item.keyword2 - 1);
    std::strncpy(item.keyword3, k3, sizeof item.keyword3 - 1);
    return item;
}

TEST(ApiPageTest, Requests) {
    // Keywords are held in Shift-JIS but go out as percent-encoded UTF-8, plain letters included:
    // "ab" becomes %61%62, the space between keywords %20, and the two Japanese characters three
    // escapes each. An empty third keyword adds no trailing space.
    const PreparedKeywords keywords = PrepareKeywords(Keywords("ab", platform::Sjis("検索"), ""));
    EXPECT_EQ(ApiQuery(keywords), "%61%62%20%E6%A4%9C%E7%B4%A2");
    // Keyword 3 goes out only behind keyword 2.
    EXPECT_EQ(ApiQuery(PrepareKeywords(Keywords("a", "", "c"))), "%61");

    // This service takes the offset itself, so 20 is sent as start=20, and its key travels in the
    // URL. The key must therefore be encoded: an "&" or "=" left bare in "k&y=1" would be read as
    // another parameter.
    const ApiRequest serp =
        BuildApiRequest(ApiService::SerpApi, EngineGoogle, "https://serpapi.com/search", keywords, 20, "k&y=1");
    EXPECT_EQ(serp.url,
              "https://serpapi.com/search?engine=google&q=%61%62%20%E6%A4%9C%E7%B4%A2&google_domain=google.co.jp"
              "&gl=jp&hl=ja&start=20&api_key=k%26y%3D1");
    EXPECT_TRUE(serp.header.empty());

    // Here the key goes in a header and not in the URL, and the position is a page counted from 1.
    // Offset 0 gives page=1; offset 30 in the Yahoo request below gives 30 / 10 + 1 = 4.
    const ApiRequest google = BuildApiRequest(ApiService::SearchApi, EngineGoogle,
                                              "https://www.searchapi.io/api/v1/search", keywords, 0, "KEY");
    EXPECT_EQ(google.url,
              "https://www.searchapi.io/api/v1/search?engine=google&q=%61%62%20%E6%A4%9C%E7%B4%A2&gl=jp&hl=ja&page=1");
    EXPECT_EQ(google.header, "Authorization: Bearer KEY");

    // The address already has a query, so the parameters are joined with "&" instead of a second
    // "?". The engine also changes what is sent: Yahoo gets its own domain parameter and no gl or
    // hl.
    const ApiRequest yahoo =
        BuildApiRequest(ApiService::SearchApi, EngineYahoo, "http://127.0.0.1:9/s?x=1", keywords, 30, "KEY");
    EXPECT_EQ(yahoo.url,
              "http://127.0.0.1:9/s?x=1&engine=yahoo&yahoo_domain=search.yahoo.co.jp&q=%61%62%20%E6%A4%9C%E7%B4%A2"
              "&page=4");

    // Rank tracking asks for the whole depth in one request: the 100 goes out as num, and there is
    // no page or start parameter.
    const ApiRequest tracking =
        BuildRankTrackingRequest("https://www.searchapi.io/api/v1/search", keywords, 100, "KEY");
    EXPECT_EQ(tracking.url,
              "https://www.searchapi.io/api/v1/search?engine=google_rank_tracking&q=%61%62%20%E6%A4%9C%E7%B4%A2"
              "&num=100&gl=jp&hl=ja&google_domain=google.co.jp");
    EXPECT_EQ(tracking.header, "Authorization: Bearer KEY");
    EXPECT_TRUE(tracking.body.empty());

    // A '%', '+' or quote typed goes out encoded: the service decodes %XX, and the JSON needs no escape.
    const ApiRequest task =
        BuildDataForSeoRequest(search::kDataForSeoDefaultUrl, PrepareKeywords(Keywords("a+b", "100%\"", "")), 30);
    EXPECT_EQ(task.url, search::kDataForSeoDefaultUrl);
    EXPECT_TRUE(task.header.empty());
    // The whole keyword is one encoded string: "a+b" gives %61%2B%62, the space %20, and 100%"
    // gives %31%30%30%25%22. The last argument, 30, is sent as the depth.
    EXPECT_EQ(task.body,
              "[{\"keyword\":\"%61%2B%62%20%31%30%30%25%22\",\"location_code\":2392,\"language_code\":\"ja\","
              "\"device\":\"desktop\",\"depth\":30}]");

    // A key is joined into a header line, where a line break would end that line and start
    // another. Such a key is turned down, as is an empty one.
    EXPECT_TRUE(ApiKeyUsable("abc123"));
    EXPECT_FALSE(ApiKeyUsable(""));
    EXPECT_FALSE(ApiKeyUsable("abc\r\nX-Other: 1"));
}

ApiPage ReadDataForSeo(const std::string& body, long status = 200) {
    return ReadDataForSeoAnswer(body.data(), body.size(), status);
}

// An answer as the service shapes it, with the two status codes and the items.
std::string DataForSeoBody(int answerCode, int taskCode, const std::string& items, const std::string& total = "") {
    // Empty items make the result null, as opposed to "[]", which is a result with an empty list.
    // The total is spliced in before "items", so a caller must pass it with its trailing comma.
    return R"({"version":"0.1","status_code":)" + std::to_string(answerCode) +
           R"(,"status_message":"x","tasks_count":1,"tasks":[{"id":"1","status_code":)" + std::to_string(taskCode) +
           R"(,"status_message":"y","result":)" +
           (items.empty() ? std::string("null")
                          : R"([{"keyword":"k","type":"organic",)" + total + R"("items":)" + items + "}]") +
           "}]}";
}

// Three codes are looked at, and the outermost one that fails decides. HTTP 500 gives
// RefusedStatus although the body says 50000; an answer code of 40100 gives KeyInvalid although
// the task beneath it reports 20000 and has items.
TEST(ApiPageTest, DataForSeoAnswers) {
    struct Case {
        const char* name;
        long status;
        std::string body;
        Kind kind;
        long code;
        const char* total;
        std::vector<std::string> entries;
    };
    const std::string items = R"([{"type":"featured_snippet","url":"https://f.example/"},)"
                              R"({"type":"organic","rank_group":1,"rank_absolute":2,"url":"https://www.a.example/x"},)"
                              R"({"type":"people_also_ask"},)"
                              R"({"type":"organic","rank_group":2,"rank_absolute":4,"url":"http://b.example/"}])";
    // A task code of 40102 is a search that found nothing and counts as a Page. The service's code
    // is kept in serviceCode only under ServiceCode, where no other kind describes the failure;
    // elsewhere it stays 0.
    const Case cases[] = {
        {"organic items in order, others left out",
         200,
         DataForSeoBody(20000, 20000, items, R"("se_results_count":4560000,)"),
         Kind::Page,
         0,
         "4560000",
         {"www.a.example/x", "b.example/"}},
        {"no total", 200, DataForSeoBody(20000, 20000, "[]"), Kind::Page, 0, "", {}},
        {"no search results", 200, DataForSeoBody(20000, 40102, ""), Kind::Page, 0, "", {}},
        {"HTTP 401", 401, R"({"status_code":40100})", Kind::KeyInvalid, 0, "", {}},
        {"HTTP 402", 402, "", Kind::QuotaReached, 0, "", {}},
        {"answer not authorised", 200, DataForSeoBody(40100, 20000, items), Kind::KeyInvalid, 0, "", {}},
        {"task payment", 200, DataForSeoBody(20000, 40200, ""), Kind::QuotaReached, 0, "", {}},
        {"task insufficient funds", 200, DataForSeoBody(20000, 40210, ""), Kind::QuotaReached, 0, "", {}},
        {"answer code named", 200, DataForSeoBody(50000, 20000, items), Kind::ServiceCode, 50000, "", {}},
        {"task code named", 200, DataForSeoBody(20000, 40501, ""), Kind::ServiceCode, 40501, "", {}},
        {"no task", 200, R"({"status_code":20000,"tasks":[]})", Kind::Unreadable, 0, "", {}},
        {"not JSON", 200, "<html></html>", Kind::Unreadable, 0, "", {}},
        {"HTTP 500", 500, R"({"status_code":50000})", Kind::RefusedStatus, 0, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ApiPage page = ReadDataForSeo(c.body, c.status);
        EXPECT_EQ(page.kind, c.kind);
        EXPECT_EQ(page.serviceCode, c.code);
        EXPECT_EQ(page.totalText, c.total);
        std::vector<std::string> texts;
        for (const ApiEntry& entry : page.entries) texts.push_back(entry.text);
        EXPECT_EQ(texts, c.entries);
    }
    // The place is the organic group's, not the place among all items; an organic item without a url counts
    // as a result without a link.
    const ApiPage page = ReadDataForSeo(DataForSeoBody(
        20000, 20000,
        R"([{"type":"organic","rank_group":1},{"type":"organic","rank_group":2,"url":"https://c.example/"}])"));
    // Both organic items count as results, but the first has no url and yields no entry. The
    // remaining entry keeps place 2 from its rank_group, so a missing link does not move later
    // results up.
    EXPECT_EQ(page.results, 2);
    ASSERT_EQ(page.entries.size(), 1u);
    EXPECT_EQ(page.entries[0].place, 2);
    EXPECT_EQ(page.entries[0].link, "https://c.example/");
}

// The offset is the number of places already covered, and so where the next page would begin.
TEST(ApiPageTest, PagingGoesOnWhileThePagesHoldEntries) {
    // With the first options paging may run up to the 100th entry; with the second it ends at 30.
    const RankSearchOptions toMax{true, 0};
    const RankSearchOptions range30{false, 30};
    struct Case {
        int offset;
        bool totalFound;
        std::int32_t total;
        std::int32_t lastEntries;
        RankSearchOptions options;
        bool goOn;
    };
    // A total is a bound only when it was found: offset 20 is past a total of 15, so paging stops
    // although the last page had 10 entries. The zero totals beside a false flag must not be read
    // as "nothing left".
    const Case cases[] = {
        {10, false, 0, 10, toMax, true},     // no total: the entries decide
        {10, false, 0, 0, toMax, false},     // an empty page ends it
        {100, false, 0, 10, toMax, false},   // never past the 100th entry
        {30, false, 0, 10, range30, false},  // nor the range
        {20, true, 15, 10, toMax, false},    // a total read still bounds it
        {20, true, 500, 12, toMax, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(ContinueApiPaging(c.offset, c.totalFound, c.total, c.lastEntries, c.options), c.goOn);
    }
}

}  // namespace
