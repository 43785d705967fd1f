#include "search/result_source.h"

#include <cstring>

#include "res/run_texts.h"
#include "search/api_page.h"
#include "search/entry_scan.h"
#include "search/link_match.h"
#include "search/no_results_page.h"
#include "search/page_decoder.h"
#include "search/problem_lines.h"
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
        SjisText pageText;
        {
            int units = 0;
            const WideText wide(DecodeUtf8(PageBuffer(), &units));
            pageText.reset(WideToShiftJis(wide.get(), &length));
        }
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
        : c_(context),
          service_(service),
          url_(std::move(url)),
          key_(std::move(key)),
          item_(search::ReadItemAddress(context.itemUrl != nullptr ? context.itemUrl : "")) {}

    const char* ServiceName() const override { return search::ServiceName(service_); }

    SourcePage Page(int pageOffset, platform::CStream* csv, EntryTally& tally) override {
        SourcePage page;
        // Nothing is asked of an address that is refused, or without a key.
        if (!search::ApiUrlAllowed(url_)) return Failed(RunText(RunTextId::ApiUrlNotHttps));
        if (!key_ || !ApiKeyUsable(*key_)) return Failed(RunText(RunTextId::ApiKeyMissing));

        const ApiRequest request = BuildApiRequest(service_, c_.engine, url_, c_.keywords, pageOffset, *key_);
        platform::InternetRequestOptions options;
        options.extraHeader = request.header.empty() ? nullptr : request.header.c_str();
        options.followRedirects = false;
        // The key never crosses a proxy in the clear; this machine is asked directly.
        options.carriesSecret = true;
        options.direct = search::ApiUrlIsLoopback(request.url);
        FetchOutcome fetched;
        { const Request handle(FetchPage(c_.internet, request.url.c_str(), options, &fetched)); }
        if (fetched.error != FetchError::None) return Failed(FailureCause(fetched));

        const ApiPage answer = ReadApiPage(PageBuffer(), fetched.length, fetched.httpStatus);
        switch (answer.kind) {
            case ApiPage::Kind::KeyInvalid:
                return Failed(RunText(RunTextId::ApiKeyInvalid));
            case ApiPage::Kind::QuotaReached:
                return Failed(RunText(RunTextId::ApiQuotaReached));
            case ApiPage::Kind::Unreadable:
                return Failed(RunText(RunTextId::ApiUnreadable));
            case ApiPage::Kind::RefusedStatus:
                return Failed(FailureCause(fetched));
            case ApiPage::Kind::ServiceCode:
                return Failed(ServiceCodeCause(answer.serviceCode));
            case ApiPage::Kind::Page:
                break;
        }
        // A first answer that claims results but gives none to read is no
        // answer: "-" would claim the item is not there.
        if (pageOffset == 0 && ((answer.totalFound && answer.totalHits > 0 && answer.results == 0) ||
                                (answer.results > 0 && answer.entries.empty())))
            return Failed(RunText(RunTextId::ApiResultsUnreadable));
        if (pageOffset == 0 && answer.totalFound) {
            page.totalFound = true;
            page.totalText = answer.totalText;
            page.totalHits = answer.totalHits;
        }
        CountEntries(answer, csv, tally, page);
        page.entries = static_cast<std::int32_t>(answer.entries.size());
        // An answer read with no entry is the service's "nothing found".
        page.saysNothingFound = page.entries == 0;
        return page;
    }

private:
    // Counts the answer's entries into `tally`, matching each by host and
    // path; notes what makes the item's count uncertain.
    void CountEntries(const ApiPage& answer, platform::CStream* csv, EntryTally& tally, SourcePage& page) {
        bool unknownHere = false;
        std::int64_t onPage = 0;
        for (const ApiEntry& entry : answer.entries) {
            ++onPage;
            const bool foundBefore = tally.foundRank != 0;
            if (entry.linkUnknown && !foundBefore) {
                // It may be the item's: any place counted after it may be one short.
                linkUnknownBefore_ = true;
                unknownHere = true;
            }
            RecordEntry(entry.text, !entry.linkUnknown && search::LinkMatchesItem(entry.link, item_), csv, tally);
            if (foundBefore || tally.foundRank == 0) continue;
            if (linkUnknownBefore_) page.rankUnsure = true;
            if (entry.place != 0 && entry.place != tally.foundRank && entry.place != onPage) {
                page.rankUnsure = true;
                page.notes.push_back(PageNote::PlaceDisagrees);
            }
        }
        if (unknownHere) page.notes.insert(page.notes.begin(), PageNote::UnreadableLink);
    }

    static SourcePage Failed(std::string cause) {
        SourcePage page;
        page.failed = true;
        page.cause = std::move(cause);
        return page;
    }

    PageSourceContext c_;
    search::ApiService service_;
    std::string url_;
    std::optional<std::string> key_;
    search::ItemAddress item_;
    bool linkUnknownBefore_ = false;  // a link that could not be told came before the item, on any page so far
};

}  // namespace

std::unique_ptr<PageSource> MakePageSource(const PageSourceContext& context, const search::SourceSettings& sources,
                                           const ApiKeys& keys) {
    const search::ResultSource source = context.engine == EngineYahoo ? sources.yahoo : sources.google;
    const std::optional<search::ApiService> service = search::ServiceOf(source);
    if (!service) return std::make_unique<ResultPages>(context);
    return std::make_unique<ApiResults>(context, *service, search::ServiceUrl(sources, *service), keys.Of(*service));
}

void RecordEntry(const std::string& text, bool namesItem, platform::CStream* csv, EntryTally& tally) {
    ++tally.resultCounter;
    if (csv != nullptr) WriteResultLine(csv, tally.resultCounter, text.c_str());
    if (tally.foundRank == 0 && namesItem) tally.foundRank = tally.resultCounter;
}
