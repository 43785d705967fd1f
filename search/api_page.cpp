#include "search/api_page.h"

// Every x86-64 processor has SSE2: the parser skips spaces and scans strings 16 bytes at a time.
#if defined(__x86_64__) || defined(_M_X64)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/document.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/base/codepage932.h"

using search::ApiService;

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Every byte outside the unreserved set as "%XX": a key or query stays one
// parameter whatever it holds.
std::string PercentEncoded(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                           b == '.' || b == '_' || b == '~';
        if (plain) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0x0F]);
        }
    }
    return out;
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool Names(const std::string& lowered, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (lowered.find(w) != std::string::npos) return true;
    return false;
}

// The kind an `error` text gives, or Page when it names neither the key nor
// the quota (a service's "no results for this query").
ApiPage::Kind KindOfError(std::string_view error) {
    const std::string lowered = LowerAscii(error);
    // Quota first: "your API key has run out of searches" is about the quota.
    if (Names(lowered, {"quota", "plan", "searches", "run out", "exhausted", "credit", "limit"}))
        return ApiPage::Kind::QuotaReached;
    if (Names(lowered, {"key", "unauthori", "forbidden"})) return ApiPage::Kind::KeyInvalid;
    return ApiPage::Kind::Page;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits of the first number in a text such as "About 4,560,000 results
// (0.35 seconds)": a thousands separator counts only between digits, and the
// number ends at anything else, so a fraction and every later figure are left out.
std::string FirstNumberDigits(std::string_view text) {
    static constexpr std::string_view kSeparators[] = {",", "\xEF\xBC\x8C"};  // "," and the full-width comma
    std::string digits;
    std::size_t i = 0;
    while (i < text.size() && !IsDigit(text[i])) ++i;
    while (i < text.size()) {
        if (IsDigit(text[i])) {
            digits.push_back(text[i++]);
            continue;
        }
        std::size_t next = i;
        for (std::string_view separator : kSeparators)
            if (text.substr(i, separator.size()) == separator) next = i + separator.size();
        if (next == i || next >= text.size() || !IsDigit(text[next])) break;
        i = next;
    }
    return digits;
}

// The total as its digits, from a number or from a text of one.
template <typename Value>
bool TotalDigits(const Value& value, std::string* digits) {
    digits->clear();
    if (value.IsUint64()) {
        *digits = std::to_string(value.GetUint64());
    } else if (value.IsInt64()) {
        return false;  // negative
    } else if (value.IsDouble()) {
        const double d = value.GetDouble();
        if (!std::isfinite(d) || d < 0 || d >= 1e20) return false;
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", std::floor(d));
        *digits = text;
    } else if (value.IsString()) {
        *digits = FirstNumberDigits(std::string_view(value.GetString(), value.GetStringLength()));
    } else {
        return false;
    }
    // Leading zeros say nothing; "0" stays.
    const std::size_t first = digits->find_first_not_of('0');
    digits->erase(0, first == std::string::npos ? (digits->empty() ? 0 : digits->size() - 1) : first);
    return !digits->empty();
}

std::int32_t ClampedValue(const std::string& digits) {
    std::int64_t value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) return INT32_MAX;
    }
    return static_cast<std::int32_t>(value);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string ApiQuery(const PreparedKeywords& keywords) {
    std::string query;
    for (int k = 0; k < 3; ++k) {
        if (!KeywordGoesOut(keywords, k)) continue;
        if (!query.empty()) query += "%20";
        query += keywords.keyword[k].encoded;
    }
    return query;
}

bool ApiKeyUsable(std::string_view key) {
    if (key.empty()) return false;
    for (char c : key) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return false;
    }
    return true;
}

ApiRequest BuildApiRequest(ApiService service, Engine engine, const std::string& serviceUrl,
                           const PreparedKeywords& keywords, int pageOffset, const std::string& key) {
    ApiRequest request;
    request.url = serviceUrl;
    request.url += serviceUrl.find('?') == std::string::npos ? '?' : '&';
    const std::string query = ApiQuery(keywords);
    if (service == ApiService::SerpApi) {
        request.url += "engine=google&q=" + query +
                       "&google_domain=google.co.jp&gl=jp&hl=ja&start=" + std::to_string(pageOffset) +
                       "&api_key=" + PercentEncoded(key);
        return request;
    }
    const std::string page = std::to_string(pageOffset / 10 + 1);
    if (engine == EngineYahoo)
        request.url += "engine=yahoo&yahoo_domain=search.yahoo.co.jp&q=" + query + "&page=" + page;
    else
        request.url += "engine=google&q=" + query + "&gl=jp&hl=ja&page=" + page;
    request.header = "Authorization: Bearer " + key;
    return request;
}

namespace {

using Document =
    rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>, rapidjson::MemoryPoolAllocator<>>;

// Parses the answer and hands the document to `read`; an answer that is no
// JSON object is Unreadable, or RefusedStatus with a status outside 2xx.
template <typename Read>
ApiPage ParseAnswer(const char* body, std::size_t length, bool refused, Read&& read) {
    ApiPage page;
    // JSON text holds no zero byte; the parser would take one for the end.
    const bool zeroByte = std::memchr(body, 0, length) != nullptr;
    // Parsed in place in a copy of its own, the document's strings point into
    // it, and the document's nodes come from areas on the stack: an answer
    // costs no allocation beyond the copy, which is kept for the next one.
    thread_local std::vector<char> text;
    text.assign(body, body + (zeroByte ? 0 : length));
    text.push_back('\0');
    char valueArea[32 * 1024];
    char stackArea[4 * 1024];
    rapidjson::MemoryPoolAllocator<> values(valueArea, sizeof valueArea);
    rapidjson::MemoryPoolAllocator<> parseStack(stackArea, sizeof stackArea);
    Document doc(&values, sizeof stackArea, &parseStack);
    doc.ParseInsitu(text.data());
    if (zeroByte || doc.HasParseError() || !doc.IsObject()) {
        page.kind = refused ? ApiPage::Kind::RefusedStatus : ApiPage::Kind::Unreadable;
        return page;
    }
    read(doc, page);
    return page;
}

bool Refused(long httpStatus) { return httpStatus != 0 && (httpStatus < 200 || httpStatus > 299); }

// What a DataForSEO status code says, as its errors appendix gives them.
ApiPage::Kind KindOfDataForSeoCode(std::int64_t code) {
    switch (code) {
        case 20000:  // Ok.
        case 40102:  // No Search Results: a page with no entry (and billed)
            return ApiPage::Kind::Page;
        case 40100:  // not authorised
            return ApiPage::Kind::KeyInvalid;
        case 40200:  // Payment Required: the balance
        case 40210:  // insufficient funds
            return ApiPage::Kind::QuotaReached;
        default:
            return ApiPage::Kind::ServiceCode;
    }
}

// The status code of an object, or 0 when it has none.
template <typename Value>
std::int64_t StatusCodeOf(const Value& object) {
    const auto code = object.FindMember("status_code");
    return code != object.MemberEnd() && code->value.IsInt64() ? code->value.GetInt64() : 0;
}

}  // namespace

ApiRequest BuildRankTrackingRequest(const std::string& serviceUrl, const PreparedKeywords& keywords, int depth,
                                    const std::string& key) {
    ApiRequest request;
    request.url = serviceUrl;
    request.url += serviceUrl.find('?') == std::string::npos ? '?' : '&';
    request.url += "engine=google_rank_tracking&q=" + ApiQuery(keywords) + "&num=" + std::to_string(depth) +
                   "&gl=jp&hl=ja&google_domain=google.co.jp";
    request.header = "Authorization: Bearer " + key;
    return request;
}

ApiRequest BuildDataForSeoRequest(const std::string& serviceUrl, const PreparedKeywords& keywords, int depth,
                                  std::string_view stopAtHost) {
    ApiRequest request;
    request.url = serviceUrl;
    // The service decodes every %XX of the keyword (and '+' to a space): the
    // percent-encoded query says exactly what was typed, in ASCII that needs
    // no JSON escape.
    request.body =
        "[{\"keyword\":\"" + ApiQuery(keywords) +
        "\",\"location_code\":2392,\"language_code\":\"ja\",\"device\":\"desktop\",\"depth\":" + std::to_string(depth);
    // The caller gives a host of letters, digits, dots and hyphens alone: it needs no escape.
    if (!stopAtHost.empty())
        request.body += ",\"stop_crawl_on_match\":[{\"match_value\":\"" + std::string(stopAtHost) +
                        "\",\"match_type\":\"with_subdomains\"}],\"find_targets_in\":[\"organic\"]";
    request.body += "}]";
    return request;
}

ApiPage ReadApiPage(const char* body, std::size_t length, long httpStatus) {
    ApiPage page;
    if (httpStatus == 401 || httpStatus == 403) {
        page.kind = ApiPage::Kind::KeyInvalid;
        return page;
    }
    if (httpStatus == 429) {
        page.kind = ApiPage::Kind::QuotaReached;
        return page;
    }
    const bool refused = Refused(httpStatus);
    return ParseAnswer(body, length, refused, [refused](const Document& doc, ApiPage& page) {
        const auto error = doc.FindMember("error");
        if (error != doc.MemberEnd() && error->value.IsString()) {
            page.kind = KindOfError(std::string_view(error->value.GetString(), error->value.GetStringLength()));
            if (page.kind != ApiPage::Kind::Page) return;
        }
        if (refused) {
            page.kind = ApiPage::Kind::RefusedStatus;
            return;
        }
        const auto information = doc.FindMember("search_information");
        if (information != doc.MemberEnd() && information->value.IsObject()) {
            const auto total = information->value.FindMember("total_results");
            if (total != information->value.MemberEnd() && TotalDigits(total->value, &page.totalText)) {
                page.totalFound = true;
                page.totalHits = ClampedValue(page.totalText);
            }
        }
        const auto results = doc.FindMember("organic_results");
        if (results == doc.MemberEnd() || !results->value.IsArray()) return;
        page.entries.reserve(results->value.Size());
        for (const auto& result : results->value.GetArray()) {
            if (!result.IsObject()) continue;
            ++page.results;
            const auto link = result.FindMember("link");
            if (link == result.MemberEnd() || !link->value.IsString()) continue;
            const auto position = result.FindMember("position");
            const std::int64_t place =
                position != result.MemberEnd() && position->value.IsInt64() ? position->value.GetInt64() : 0;
            page.entries.push_back(
                EntryOfLink(std::string_view(link->value.GetString(), link->value.GetStringLength()), place));
        }
    });
}

ApiPage ReadDataForSeoAnswer(const char* body, std::size_t length, long httpStatus) {
    ApiPage page;
    if (httpStatus == 401) {
        page.kind = ApiPage::Kind::KeyInvalid;
        return page;
    }
    if (httpStatus == 402) {
        page.kind = ApiPage::Kind::QuotaReached;
        return page;
    }
    if (Refused(httpStatus)) {
        page.kind = ApiPage::Kind::RefusedStatus;
        return page;
    }
    return ParseAnswer(body, length, false, [](const Document& doc, ApiPage& page) {
        // The answer's own code first, then its one task's.
        std::int64_t code = StatusCodeOf(doc);
        const auto tasks = doc.FindMember("tasks");
        const bool hasTask =
            tasks != doc.MemberEnd() && tasks->value.IsArray() && !tasks->value.Empty() && tasks->value[0].IsObject();
        if (code == 20000) {
            if (!hasTask) {
                page.kind = ApiPage::Kind::Unreadable;
                return;
            }
            code = StatusCodeOf(tasks->value[0]);
        }
        page.kind = KindOfDataForSeoCode(code);
        if (page.kind == ApiPage::Kind::ServiceCode) page.serviceCode = static_cast<long>(code);
        if (page.kind != ApiPage::Kind::Page || code != 20000) return;

        const auto result = tasks->value[0].FindMember("result");
        if (result == tasks->value[0].MemberEnd() || !result->value.IsArray() || result->value.Empty() ||
            !result->value[0].IsObject())
            return;
        const auto& serp = result->value[0];
        const auto total = serp.FindMember("se_results_count");
        if (total != serp.MemberEnd() && TotalDigits(total->value, &page.totalText)) {
            page.totalFound = true;
            page.totalHits = ClampedValue(page.totalText);
        }
        const auto items = serp.FindMember("items");
        if (items == serp.MemberEnd() || !items->value.IsArray()) return;
        page.entries.reserve(items->value.Size());
        for (const auto& item : items->value.GetArray()) {
            if (!item.IsObject()) continue;
            const auto type = item.FindMember("type");
            if (type == item.MemberEnd() || !type->value.IsString() ||
                std::string_view(type->value.GetString(), type->value.GetStringLength()) != "organic")
                continue;
            ++page.results;
            const auto url = item.FindMember("url");
            if (url == item.MemberEnd() || !url->value.IsString()) continue;
            const auto group = item.FindMember("rank_group");
            const std::int64_t place =
                group != item.MemberEnd() && group->value.IsInt64() ? group->value.GetInt64() : 0;
            page.entries.push_back(
                EntryOfLink(std::string_view(url->value.GetString(), url->value.GetStringLength()), place));
        }
    });
}

ApiEntry EntryOfLink(std::string_view link, std::int64_t place) {
    ApiEntry entry;
    search::ResultLink read = search::UnwrapLink(link);
    entry.linkUnknown = read.kind == search::ResultLink::Kind::WrappedNoTarget;
    entry.link = std::move(read.link);
    entry.text = EntryTextOfLink(entry.link);
    entry.place = place;
    return entry;
}

std::string EntryTextOfLink(std::string_view link) {
    // Without the scheme: the entries of a result page show the address without it.
    const std::size_t separator = link.find("://");
    if (separator != std::string_view::npos && separator > 0 &&
        link.substr(0, separator).find_first_of("/?#") == std::string_view::npos)
        link.remove_prefix(separator + 3);

    std::string utf8;
    utf8.reserve(link.size());
    for (std::size_t i = 0; i < link.size(); ++i) {
        char c = link[i];
        if (c == '%' && i + 2 < link.size() && HexValue(link[i + 1]) >= 0 && HexValue(link[i + 2]) >= 0) {
            const int b = HexValue(link[i + 1]) * 16 + HexValue(link[i + 2]);
            // A control byte would end or split the result line: it stays as written.
            if (b >= 0x20 && b != 0x7F) {
                utf8.push_back(static_cast<char>(b));
                i += 2;
                continue;
            }
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
        utf8.push_back(c);
    }
    std::string text = platform::cp932::FromUtf8(utf8);
    text.resize(platform::cp932::WholeCharPrefix(text, kApiEntryTextMax));
    return text;
}
