// A search API's side of one page: the request for (engine, keywords, offset)
// and its JSON answer read into the total and the entries' texts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/engines.h"
#include "search/link_match.h"
#include "search/query_builder.h"
#include "search/source_settings.h"

// The longest entry text a result line holds (the page scan's bound).
constexpr std::size_t kApiEntryTextMax = 511;

struct ApiRequest {
    std::string url;     // carries the key for a service that takes it there: never shown
    std::string header;  // "Authorization: Bearer <key>", or empty
    std::string body;    // the JSON posted, or empty for a GET
};

// The keywords as the result pages join them (a space between, keyword 3 only
// behind keyword 2), UTF-8 percent-encoded.
std::string ApiQuery(const PreparedKeywords& keywords);

// Whether a key can go into a request as it is: not empty, no control byte
// (a line break would end the header it is sent in).
bool ApiKeyUsable(std::string_view key);

// The request for the page that starts after `pageOffset` entries.
ApiRequest BuildApiRequest(search::ApiService service, Engine engine, const std::string& serviceUrl,
                           const PreparedKeywords& keywords, int pageOffset, const std::string& key);

// One result of an answer.
struct ApiEntry {
    std::string link;          // as the service gave it, a redirect wrapper taken off
    std::string text;          // the entry text (Shift-JIS) of that link
    bool linkUnknown = false;  // a wrapper without its target: where it leads cannot be told
    std::int64_t place = 0;    // the service's own place field; 0 when absent
};

// SearchApi's Google rank tracking: `depth` results in one request.
ApiRequest BuildRankTrackingRequest(const std::string& serviceUrl, const PreparedKeywords& keywords, int depth,
                                    const std::string& key);

// DataForSEO's live Google organic task for `depth` results (its login goes
// with the request as Basic authentication, not in it).
// With `stopAtHost`, the crawl stops at the first page whose organic results
// hold a link on that host or a subdomain of it (the service's own matching).
ApiRequest BuildDataForSeoRequest(const std::string& serviceUrl, const PreparedKeywords& keywords, int depth,
                                  std::string_view stopAtHost = {});

// What an answer came to.
struct ApiPage {
    enum class Kind {
        Page,           // a page of results, possibly with no entry
        KeyInvalid,     // 401/403, or an error naming the key
        QuotaReached,   // 429, or an error naming the quota, plan or searches left
        Unreadable,     // not a JSON object
        RefusedStatus,  // any other status outside 2xx
        ServiceCode,    // the service's own status code says it failed (serviceCode)
    };
    Kind kind = Kind::Page;
    bool totalFound = false;
    std::string totalText;  // the total's digits
    std::int32_t totalHits = 0;
    std::int32_t results = 0;       // the organic results the answer held, with a link or not
    std::vector<ApiEntry> entries;  // the results with a link, in the answer's order
    long serviceCode = 0;           // for ServiceCode
};

// One result's link read into an entry; `place` is the service's place field.
ApiEntry EntryOfLink(std::string_view link, std::int64_t place);

ApiPage ReadApiPage(const char* body, std::size_t length, long httpStatus);

// DataForSEO's answer: the answer's and the task's status_code, the total
// (se_results_count), the items of type "organic" with their rank_group.
ApiPage ReadDataForSeoAnswer(const char* body, std::size_t length, long httpStatus);

// A result's link as its entry text: percent-decoded as UTF-8, in Shift-JIS,
// without its scheme and "://", at most kApiEntryTextMax bytes (cut at a
// whole character). Bytes that would break a result line stay encoded.
std::string EntryTextOfLink(std::string_view link);
