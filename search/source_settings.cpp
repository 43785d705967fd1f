/*
 * Translates one section of the settings file into a SourceSettings and back, and answers what
 * follows from a chosen source: its service, that service's name and address, and whether an
 * address may be used. Reading is lenient: an unknown source becomes the result pages, an empty
 * address keeps the default and a malformed limit means none. ServiceName supplies both the values
 * and the beginnings of the keys, so reading and writing agree through it. Two sources share
 * SearchApi, and with it one address and one policy.
 */
#include "search/source_settings.h"

#include <cstddef>
#include <string>

#include "platform/base/codepage932.h"
#include "platform/base/settings_file.h"

using platform::Sjis;

namespace search {
namespace {

constexpr std::size_t kValueSize = 1024;

const char* Section() { return Sjis("検索元"); }
const char* PagesValue() { return Sjis("標準"); }

// Folds A to Z byte by byte, whatever the locale; other bytes must match exactly.
bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// A key that is absent and one that is empty both come back as "", so callers treat the two alike.
std::string ValueOf(const platform::PrivateProfile& settings, const char* key) {
    char value[kValueSize] = {};
    settings.GetString(Section(), key, "", value, sizeof value);
    return value;
}

const char* SearchApi100Value() { return "SearchApi100"; }

// SerpApi, DataForSEO and SearchApi's hundred in one request serve Google alone.
ResultSource SourceOf(std::string_view value, bool google) {
    // The `google` guard makes "SerpApi" under Yahoo fall through to the result pages, while
    // "searchapi" is accepted for both engines in any case.
    if (google && SameAscii(value, ServiceName(ApiService::SerpApi))) return ResultSource::SerpApi;
    if (SameAscii(value, ServiceName(ApiService::SearchApi))) return ResultSource::SearchApi;
    if (google && SameAscii(value, ServiceName(ApiService::DataForSeo))) return ResultSource::DataForSeo;
    if (google && SameAscii(value, SearchApi100Value())) return ResultSource::SearchApi100;
    return ResultSource::Pages;
}

const char* SourceValue(ResultSource source) {
    // Has to come before ServiceOf, which gives SearchApi for this source too: the plain name
    // would be written and the hundred at once lost on the next read.
    if (source == ResultSource::SearchApi100) return SearchApi100Value();
    const std::optional<ApiService> service = ServiceOf(source);
    return service ? ServiceName(*service) : PagesValue();
}

// A service absent from this list would have its stop and limit keys neither read nor written.
constexpr ApiService kServices[] = {ApiService::SerpApi, ApiService::SearchApi, ApiService::DataForSeo};

std::string StopKey(ApiService service) { return std::string(ServiceName(service)) + Sjis("打ち切り"); }
std::string LimitKey(ApiService service) { return std::string(ServiceName(service)) + Sjis("月上限"); }

std::optional<std::int32_t> LimitOf(std::string_view text) {
    // Eight digits reach 99,999,999, well within 32 bits. "0" is a limit of zero, not the absence
    // of one; "5,000" or "-1" gives none.
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::int32_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A key the file never named is written only once it says something.
void SetUnlessSilent(platform::PrivateProfile& settings, const std::string& key, const std::string& value,
                     bool isDefault) {
    // Two bytes are enough to tell an empty value from a filled one. A default is still written
    // over a filled value, or the old setting would come back on the next read.
    char present[2] = {};
    settings.GetString(Section(), key.c_str(), "", present, sizeof present);
    if (present[0] != '\0' || !isDefault) settings.SetString(Section(), key.c_str(), value.c_str());
}

}  // namespace

SourceSettings ReadSourceSettings(const platform::PrivateProfile& settings) {
    SourceSettings sources;
    sources.yahoo = SourceOf(ValueOf(settings, "Yahoo"), false);
    sources.google = SourceOf(ValueOf(settings, "Google"), true);
    std::string url = ValueOf(settings, "SerpApiURL");
    if (!url.empty()) sources.serpApiUrl = url;
    url = ValueOf(settings, "SearchApiURL");
    if (!url.empty()) sources.searchApiUrl = url;
    url = ValueOf(settings, "DataForSEOURL");
    if (!url.empty()) sources.dataForSeoUrl = url;
    for (ApiService service : kServices) {
        ServicePolicy& policy = sources.PolicyOf(service);
        // Only an exact "0" turns this off; a missing key leaves it on, which is the default
        // WriteSourceSettings assumes.
        policy.stopAtFound = ValueOf(settings, StopKey(service).c_str()) != "0";
        policy.monthLimit = LimitOf(ValueOf(settings, LimitKey(service).c_str()));
    }
    return sources;
}

void WriteSourceSettings(platform::PrivateProfile& settings, const SourceSettings& sources) {
    settings.SetString(Section(), "Yahoo", SourceValue(sources.yahoo));
    settings.SetString(Section(), "Google", SourceValue(sources.google));
    settings.SetString(Section(), "SerpApiURL", sources.serpApiUrl.c_str());
    settings.SetString(Section(), "SearchApiURL", sources.searchApiUrl.c_str());
    // Left out while it says nothing: a file that never named the service stays as it was.
    char present[2] = {};
    settings.GetString(Section(), "DataForSEOURL", "", present, sizeof present);
    // Any one of three reasons writes the key: the file already has a value, the address differs
    // from the default, or Google draws from the service.
    if (present[0] != '\0' || sources.dataForSeoUrl != kDataForSeoDefaultUrl ||
        sources.google == ResultSource::DataForSeo)
        settings.SetString(Section(), "DataForSEOURL", sources.dataForSeoUrl.c_str());
    for (ApiService service : kServices) {
        const ServicePolicy& policy = sources.PolicyOf(service);
        SetUnlessSilent(settings, StopKey(service), policy.stopAtFound ? "1" : "0", policy.stopAtFound);
        // Removing a limit the file holds writes an empty value, which LimitOf reads back as none.
        SetUnlessSilent(settings, LimitKey(service), policy.monthLimit ? std::to_string(*policy.monthLimit) : "",
                        !policy.monthLimit);
    }
}

// These spellings are part of the file formats: the source values, the policy keys and the lines
// of the usage counts carry them. With a changed name, existing settings and counts would no
// longer be found.
const char* ServiceName(ApiService service) {
    switch (service) {
        case ApiService::SerpApi:
            return "SerpApi";
        case ApiService::SearchApi:
            break;
        case ApiService::DataForSeo:
            return "DataForSEO";
    }
    return "SearchApi";
}

std::optional<ApiService> ServiceOf(ResultSource source) {
    switch (source) {
        case ResultSource::SerpApi:
            return ApiService::SerpApi;
        case ResultSource::SearchApi:
        case ResultSource::SearchApi100:
            return ApiService::SearchApi;
        case ResultSource::DataForSeo:
            return ApiService::DataForSeo;
        case ResultSource::Pages:
            break;
    }
    return std::nullopt;
}

// The result refers into `sources`, so it must not outlive that object; a temporary passed here
// would leave it dangling.
const std::string& ServiceUrl(const SourceSettings& sources, ApiService service) {
    switch (service) {
        case ApiService::SerpApi:
            return sources.serpApiUrl;
        case ApiService::SearchApi:
            break;
        case ApiService::DataForSeo:
            return sources.dataForSeoUrl;
    }
    return sources.searchApiUrl;
}

bool AnswersAtOnce(ResultSource source) {
    return source == ResultSource::DataForSeo || source == ResultSource::SearchApi100;
}

namespace {

bool StartsWithAscii(std::string_view url, std::string_view prefix) {
    return url.size() >= prefix.size() && SameAscii(url.substr(0, prefix.size()), prefix);
}

// Whether the address after the scheme names this machine: 127.0.0.1, [::1]
// or localhost, followed by nothing or by its port, path, query or fragment.
bool NamesThisMachine(std::string_view rest) {
    // A user part would make the host the one after the '@'.
    if (rest.substr(0, rest.find_first_of("/?#")).find('@') != std::string_view::npos) return false;
    std::string_view host;
    // An IPv6 address contains colons, so it is cut at the bracket instead of at the first ':'.
    // The brackets stay part of `host` for the comparison below.
    if (!rest.empty() && rest[0] == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) return false;
        host = rest.substr(0, close + 1);
        rest = rest.substr(close + 1);
    } else {
        const std::size_t end = rest.find_first_of(":/?#");
        host = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    // "localhost.example.com" or "127.0.0.1.example" are other hosts.
    if (!rest.empty() && rest[0] != ':' && rest[0] != '/' && rest[0] != '?' && rest[0] != '#') return false;
    return SameAscii(host, "localhost") || host == "127.0.0.1" || host == "[::1]";
}

}  // namespace

bool ApiUrlAllowed(std::string_view url) {
    if (StartsWithAscii(url, "https://")) return url.size() > 8;
    return StartsWithAscii(url, "http://") && NamesThisMachine(url.substr(7));
}

bool ApiUrlIsLoopback(std::string_view url) {
    if (StartsWithAscii(url, "https://")) return NamesThisMachine(url.substr(8));
    return StartsWithAscii(url, "http://") && NamesThisMachine(url.substr(7));
}

}  // namespace search
