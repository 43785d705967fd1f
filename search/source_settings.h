// Where each engine's results come from: its result pages, or a search API
// reached with a key. Kept in the settings file's own section.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class PrivateProfile;
}

namespace search {

// SearchApi100 is SearchApi asked for the whole range in one request, DataForSEO
// always is (both for Google alone).
enum class ResultSource { Pages, SerpApi, SearchApi, DataForSeo, SearchApi100 };
enum class ApiService { SerpApi, SearchApi, DataForSeo };

constexpr const char* kDataForSeoDefaultUrl = "https://api.dataforseo.com/v3/serp/google/organic/live/advanced";

// How a paid service may be spent.
struct ServicePolicy {
    // Once the item is found no further page is asked (打ち切り).
    bool stopAtFound = true;
    // The most it may be asked in a month, counted as it bills (月上限); none: no limit.
    std::optional<std::int32_t> monthLimit;
    bool operator==(const ServicePolicy&) const = default;
};

struct SourceSettings {
    ResultSource yahoo = ResultSource::Pages;
    ResultSource google = ResultSource::Pages;
    std::string serpApiUrl = "https://serpapi.com/search";
    std::string searchApiUrl = "https://www.searchapi.io/api/v1/search";
    std::string dataForSeoUrl = kDataForSeoDefaultUrl;
    ServicePolicy policies[3];  // by ApiService

    ServicePolicy& PolicyOf(ApiService service) { return policies[static_cast<int>(service)]; }
    const ServicePolicy& PolicyOf(ApiService service) const { return policies[static_cast<int>(service)]; }
};

// A missing or unknown value reads as the result pages (SerpApi does not
// serve Yahoo! JAPAN, so it is unknown there); a missing or empty URL as the
// service's own address.
SourceSettings ReadSourceSettings(const platform::PrivateProfile& settings);
void WriteSourceSettings(platform::PrivateProfile& settings, const SourceSettings& sources);

// The service's name as the settings file, problem lines and history write it.
const char* ServiceName(ApiService service);
std::optional<ApiService> ServiceOf(ResultSource source);
// Whether the source gives the whole range in one answer.
bool AnswersAtOnce(ResultSource source);
// The address a service is asked at.
const std::string& ServiceUrl(const SourceSettings& sources, ApiService service);

// An API is asked over https only, except on this machine (a local fake):
// http is accepted for 127.0.0.1, [::1] and localhost alone.
bool ApiUrlAllowed(std::string_view url);
// Whether an http or https address names this machine (127.0.0.1, [::1],
// localhost): its requests go to it directly, never through a proxy.
bool ApiUrlIsLoopback(std::string_view url);

// The key of a service, or nullopt when none can be had. A run without
// anyone at the screen asks with mayPrompt false: nothing may pop up.
using ApiKeyLookup = std::function<std::optional<std::string>(ApiService service, bool mayPrompt)>;

}  // namespace search
