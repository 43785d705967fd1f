/*
 * Asks a search service's account endpoint what a key has left and turns the answer into a line of
 * text or a cause. CheckAccount turns down unusable settings before any request goes out, builds
 * the address with AccountUrl, fetches it and gives the page buffer to ReadAccountAnswer. That
 * function works on bytes and a status alone, so it needs no connection. Each problem met on the
 * way ends in an AccountAnswer.
 */
#include "search/account_check.h"

#include <rapidjson/document.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "res/run_texts.h"
#include "search/api_page.h"
#include "search/problem_lines.h"

namespace search {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

std::string Encoded(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Unsigned, because a byte from 0x80 up may be negative as a char and would then index
        // outside kHex.
        const auto b = static_cast<unsigned char>(c);
        const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                           b == '.' || b == '_' || b == '~';
        if (plain) {
            out.push_back(c);
        } else {
            out.push_back('%');
            // '&' is 0x26, so it becomes "%26" and can't end the api_key parameter early.
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0x0F]);
        }
    }
    return out;
}

AccountAnswer Failed(std::string cause) { return AccountAnswer{AccountAnswer::Kind::Failed, std::move(cause)}; }
AccountAnswer KeyInvalid() { return AccountAnswer{AccountAnswer::Kind::KeyInvalid, RunText(RunTextId::ApiKeyInvalid)}; }

// Reads a member as a whole number: 250 and 250.0 both give 250, and 12.9 gives 12. A missing
// member or a text gives false and leaves *out as it was.
template <typename Value>
bool Whole(const Value& object, const char* name, long long* out) {
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd()) return false;
    if (member->value.IsInt64()) {
        *out = member->value.GetInt64();
        return true;
    }
    if (member->value.IsDouble() && std::isfinite(member->value.GetDouble())) {
        *out = static_cast<long long>(member->value.GetDouble());
        return true;
    }
    return false;
}

}  // namespace

bool HasAccountCheck(ApiService service) { return service == ApiService::SerpApi || service == ApiService::DataForSeo; }

std::string AccountUrl(ApiService service, const std::string& serviceUrl) {
    std::string url = serviceUrl.substr(0, serviceUrl.find_first_of("?#"));
    const std::size_t scheme = url.find("://");
    // The search starts behind "://", or the scheme's own slashes would pass for the path; npos
    // means the address is a bare host.
    const std::size_t pathStart = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (service == ApiService::DataForSeo) {
        const std::size_t v3 = pathStart == std::string::npos ? std::string::npos : url.find("/v3/", pathStart);
        const std::size_t cut = v3 != std::string::npos ? v3 : pathStart;
        return (cut == std::string::npos ? url : url.substr(0, cut)) + "/v3/appendix/user_data";
    }
    // A bare host must be handled first: rfind below would find the slash of "://" and drop the
    // host.
    if (pathStart == std::string::npos) return url + "/account.json";
    return url.substr(0, url.rfind('/') + 1) + "account.json";
}

AccountAnswer ReadAccountAnswer(ApiService service, const char* body, std::size_t length, long httpStatus) {
    if (httpStatus == 401 || (service == ApiService::SerpApi && httpStatus == 403)) return KeyInvalid();
    if (service == ApiService::DataForSeo && httpStatus == 402) return Failed(RunText(RunTextId::ApiQuotaReached));
    // ParseInsitu writes into its input and needs a closing zero, hence the copy; the document's
    // strings point into it, so it must outlive them.
    std::vector<char> text(body, body + length);
    text.push_back('\0');
    rapidjson::Document parsed;
    parsed.ParseInsitu(text.data());
    const rapidjson::Document& doc = parsed;
    const bool refused = httpStatus != 0 && (httpStatus < 200 || httpStatus > 299);
    // The parser stops at a zero byte and would accept the part before it as the whole answer.
    if (std::memchr(body, 0, length) != nullptr || doc.HasParseError() || !doc.IsObject()) {
        if (refused) {
            FetchOutcome outcome;
            outcome.httpStatus = httpStatus;
            return Failed(CauseText(FailureCause(outcome)));
        }
        return Failed(RunText(RunTextId::ApiUnreadable));
    }
    char left[256];
    if (service == ApiService::SerpApi) {
        const auto error = doc.FindMember("error");
        // Tested before the status, so a text here counts as an invalid key even with a 200.
        if (error != doc.MemberEnd() && error->value.IsString()) return KeyInvalid();
        long long month = 0, all = 0;
        if (refused || !Whole(doc, "plan_searches_left", &month) || !Whole(doc, "total_searches_left", &all))
            return Failed(RunText(RunTextId::ApiUnreadable));
        // The text is the format and must take two long long values, in this order.
        std::snprintf(left, sizeof left, RunText(RunTextId::SerpApiSearchesLeft), month, all);
        return AccountAnswer{AccountAnswer::Kind::Left, left};
    }
    // DataForSEO: the answer's and the task's status_code, then the balance.
    long long code = 0;
    if (!Whole(doc, "status_code", &code)) return Failed(RunText(RunTextId::ApiUnreadable));
    const auto tasks = doc.FindMember("tasks");
    const bool hasTask =
        tasks != doc.MemberEnd() && tasks->value.IsArray() && !tasks->value.Empty() && tasks->value[0].IsObject();
    if (code == 20000) {
        // The task's code replaces the answer's, so the tests below judge either: 20000 outside
        // with 40100 in the task is still an invalid key.
        if (!hasTask || !Whole(tasks->value[0], "status_code", &code)) return Failed(RunText(RunTextId::ApiUnreadable));
    }
    if (code == 40100) return KeyInvalid();
    if (code != 20000) return Failed(CauseText({ProblemKind::ApiServiceCode, 0, static_cast<long>(code)}));
    // A code of 20000 here means hasTask held, so tasks->value[0] exists.
    const auto result = tasks->value[0].FindMember("result");
    if (result == tasks->value[0].MemberEnd() || !result->value.IsArray() || result->value.Empty() ||
        !result->value[0].IsObject())
        return Failed(RunText(RunTextId::ApiUnreadable));
    const auto money = result->value[0].FindMember("money");
    if (money == result->value[0].MemberEnd() || !money->value.IsObject())
        return Failed(RunText(RunTextId::ApiUnreadable));
    const auto balance = money->value.FindMember("balance");
    if (balance == money->value.MemberEnd() || !balance->value.IsNumber() || !std::isfinite(balance->value.GetDouble()))
        return Failed(RunText(RunTextId::ApiUnreadable));
    std::snprintf(left, sizeof left, RunText(RunTextId::DataForSeoBalance), balance->value.GetDouble());
    return AccountAnswer{AccountAnswer::Kind::Left, left};
}

AccountAnswer CheckAccount(InternetHandle* internet, ApiService service, const std::string& serviceUrl,
                           const std::string& login, const std::string& key) {
    if (!HasAccountCheck(service)) return Failed(RunText(RunTextId::ApiUnreadable));
    if (!ApiUrlAllowed(serviceUrl)) return Failed(RunText(RunTextId::ApiUrlNotHttps));
    const bool dataForSeo = service == ApiService::DataForSeo;
    // Basic authentication joins login and password with ':', so a colon in the login would move
    // the split.
    if (!ApiKeyUsable(key) || (dataForSeo && (!ApiKeyUsable(login) || login.find(':') != std::string::npos)))
        return Failed(RunText(RunTextId::ApiKeyMissing));
    std::string url = AccountUrl(service, serviceUrl);
    if (!dataForSeo) url += "?api_key=" + Encoded(key);
    platform::InternetRequestOptions options;
    // A redirect would take the request on to an address other than the one built here.
    options.followRedirects = false;
    options.carriesSecret = true;
    options.direct = ApiUrlIsLoopback(url);
    if (dataForSeo) {
        // Only pointers are stored: login and key must stay unchanged until the fetch is over.
        options.basicUser = login.c_str();
        options.basicPassword = key.c_str();
    }
    FetchOutcome fetched;
    { const Request handle(FetchPage(internet, url.c_str(), options, &fetched)); }
    for (char& c : url) c = '\0';
    if (fetched.error != FetchError::None) return Failed(CauseText(FailureCause(fetched)));
    return ReadAccountAnswer(service, PageBuffer(), fetched.length, fetched.httpStatus);
}

}  // namespace search
