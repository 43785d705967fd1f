#include "search/result_source.h"

#include <cstring>

#include "search/api_page.h"
#include "search/entry_scan.h"
#include "search/no_results_page.h"
#include "search/page_decoder.h"
#include "search/problem_lines.h"
#include "search/rank_match.h"
#include "search/rank_rules.h"
#include "search/result_line.h"
#include "search/total_hits.h"

namespace {

// The engine's own result pages: fetched, decoded, the total read from the
// first one, the entries cut out by the engine's markers.
class ResultPages : public PageSource {
public:
    explicit ResultPages(const PageSourceContext& context) : c_(context) {}

    SourcePage Page(int pageOffset, platform::CStream* csv, EntryTally& tally) override {
        SourcePage page;
        const std::string url = BuildQueryUrl(c_.engine, pageOffset, c_.keywords);
        FetchOutcome fetched;
        // The page's texts and request are let go before the step returns.
        const Request request(FetchPage(c_.internet, url.c_str(), &fetched));
        page.failed = PageFailed(fetched);
        if (page.failed) page.cause = FailureCause(fetched);

        int length = 0;
        const SjisText pageText(PageToShiftJis(PageBuffer(), kPageBufferSize, &length));
        const char* text = pageText ? pageText.get() : "";
        if (!pageText) length = 0;

        if (pageOffset == 0) {
            const TotalHitsResult total = ExtractTotalHits(c_.engine, text, length);
            if (total.found) {
                page.totalFound = true;
                page.totalText = total.digits;
                page.totalHits = total.number;
            }
        }
        const std::int32_t before = tally.resultCounter;
        ScanResultHosts(c_.engine, text, length, csv, c_.itemUrl, tally.resultCounter, tally.foundRank);
        page.entries = tally.resultCounter - before;
        if (page.entries == 0) page.saysNothingFound = CarriesNoResultsSentence(c_.engine, text, length);
        return page;
    }

private:
    PageSourceContext c_;
};

// A search API: one JSON answer per page, asked with the service's key.
class ApiResults : public PageSource {
public:
    ApiResults(const PageSourceContext& context, search::ApiService service, std::string url,
               std::optional<std::string> key)
        : c_(context), service_(service), url_(std::move(url)), key_(std::move(key)) {}

    const char* ServiceName() const override { return search::ServiceName(service_); }

    SourcePage Page(int pageOffset, platform::CStream* csv, EntryTally& tally) override {
        SourcePage page;
        // Nothing is asked of an address that is refused, or without a key.
        if (!search::ApiUrlAllowed(url_)) return Failed({ProblemKind::ApiUrlNotHttps});
        if (!key_ || !ApiKeyUsable(*key_)) return Failed({ProblemKind::ApiKeyMissing});

        const ApiRequest request = BuildApiRequest(service_, c_.engine, url_, c_.keywords, pageOffset, *key_);
        platform::InternetRequestOptions options;
        options.extraHeader = request.header.empty() ? nullptr : request.header.c_str();
        options.followRedirects = false;
        FetchOutcome fetched;
        { const Request handle(FetchPage(c_.internet, request.url.c_str(), options, &fetched)); }
        if (fetched.error != FetchError::None) return Failed(FailureCause(fetched));

        const ApiPage answer = ReadApiPage(PageBuffer(), fetched.length, fetched.httpStatus);
        switch (answer.kind) {
            case ApiPage::Kind::KeyInvalid:
                return Failed({ProblemKind::ApiKeyInvalid});
            case ApiPage::Kind::QuotaReached:
                return Failed({ProblemKind::ApiQuotaReached});
            case ApiPage::Kind::Unreadable:
                return Failed({ProblemKind::ApiUnreadable});
            case ApiPage::Kind::RefusedStatus:
                return Failed(FailureCause(fetched));
            case ApiPage::Kind::Page:
                break;
        }
        if (pageOffset == 0 && answer.totalFound) {
            page.totalFound = true;
            page.totalText = answer.totalText;
            page.totalHits = answer.totalHits;
        }
        for (const std::string& text : answer.entries) RecordEntry(text, csv, c_.itemUrl, tally);
        page.entries = static_cast<std::int32_t>(answer.entries.size());
        // An answer read with no entry is the service's "nothing found".
        page.saysNothingFound = page.entries == 0;
        return page;
    }

private:
    static SourcePage Failed(PageCause cause) {
        SourcePage page;
        page.failed = true;
        page.cause = cause;
        return page;
    }

    PageSourceContext c_;
    search::ApiService service_;
    std::string url_;
    std::optional<std::string> key_;
};

}  // namespace

std::unique_ptr<PageSource> MakePageSource(const PageSourceContext& context, const search::SourceSettings& sources,
                                           const ApiKeys& keys) {
    const search::ResultSource source = context.engine == EngineYahoo ? sources.yahoo : sources.google;
    const std::optional<search::ApiService> service = search::ServiceOf(source);
    if (!service) return std::make_unique<ResultPages>(context);
    return std::make_unique<ApiResults>(context, *service, search::ServiceUrl(sources, *service), keys.Of(*service));
}

void RecordEntry(const std::string& text, platform::CStream* csv, const char* itemUrl, EntryTally& tally) {
    ++tally.resultCounter;
    if (csv != nullptr) WriteResultLine(csv, tally.resultCounter, text.c_str());
    if (tally.foundRank == 0 && EntryNamesItem(text.c_str(), text.size(), itemUrl))
        tally.foundRank = tally.resultCounter;
}
