#include "search/result_source.h"

#include <algorithm>
#include <cstring>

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
        ScanResultHosts(c_.engine, text, length, csv, c_.itemUrl, tally.resultCounter, tally.foundRank, tally.rivals);
        page.entries = tally.resultCounter - before;
        if (page.entries == 0) page.saysNothingFound = CarriesNoResultsSentence(c_.engine, text, length);
        return page;
    }

private:
    PageSourceContext c_;
};

// A search API: one JSON answer per page of ten, or one for the whole range
// (DataForSEO, SearchApi's rank tracking), asked with the service's key.
class ApiResults : public PageSource {
public:
    ApiResults(const PageSourceContext& context, search::ResultSource source, std::string url,
               std::optional<std::string> key, std::optional<std::string> login, search::ServicePolicy policy)
        : c_(context),
          policy_(policy),
          source_(source),
          service_(*search::ServiceOf(source)),
          url_(std::move(url)),
          key_(std::move(key)),
          login_(std::move(login)),
          item_(search::ReadItemAddress(context.itemUrl != nullptr ? context.itemUrl : "")) {}

    const char* ServiceName() const override { return search::ServiceName(service_); }
    bool StopsAtFound() const override { return policy_.stopAtFound; }

    SourcePage Page(int pageOffset, platform::CStream* csv, EntryTally& tally) override {
        SourcePage page = Ask(pageOffset, csv, tally);
        // An answer for the whole range stands for it, failed or not; no page follows.
        if (search::AnswersAtOnce(source_) && page.resultsCovered == 0) page.resultsCovered = Depth();
        return page;
    }

private:
    int Depth() const { return c_.resultsAtOnce > 0 ? c_.resultsAtOnce : kMaxResults; }

    // The host DataForSEO may stop its crawl at: only for an item without a
    // path or query, whose match is the service's "host or a subdomain"; an
    // item with a path could be passed over for another page of its host.
    std::string StopHost() const {
        if (!policy_.stopAtFound || !item_.valid || !item_.path.empty() || item_.hasQuery) return {};
        for (char ch : item_.host)
            if (!((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '.' || ch == '-')) return {};
        return item_.host;
    }

    SourcePage Ask(int pageOffset, platform::CStream* csv, EntryTally& tally) {
        SourcePage page;
        // Nothing is asked of an address that is refused, or without a key.
        if (!search::ApiUrlAllowed(url_)) return Failed({ProblemKind::ApiUrlNotHttps});
        if (!key_ || !ApiKeyUsable(*key_)) return Failed({ProblemKind::ApiKeyMissing});
        const bool dataForSeo = service_ == search::ApiService::DataForSeo;
        // Basic authentication cannot carry a login with a colon.
        if (dataForSeo && (!login_ || !ApiKeyUsable(*login_) || login_->find(':') != std::string::npos))
            return Failed({ProblemKind::ApiKeyMissing});

        const int depth = Depth();
        const bool atOnce = search::AnswersAtOnce(source_);
        // What the service bills the request as: a request, or DataForSEO's pages of ten.
        const int cost = dataForSeo ? search::BilledPagesOfTen(depth) : 1;
        if (c_.spend != nullptr)
            if (const std::optional<PageCause> refusal = c_.spend->Refusal(service_, cost)) return Failed(*refusal);
        const std::string stopHost = dataForSeo ? StopHost() : std::string();
        const ApiRequest request = dataForSeo ? BuildDataForSeoRequest(url_, c_.keywords, depth, stopHost)
                                   : atOnce
                                       ? BuildRankTrackingRequest(url_, c_.keywords, depth, *key_)
                                       : BuildApiRequest(service_, c_.engine, url_, c_.keywords, pageOffset, *key_);
        platform::InternetRequestOptions options;
        options.extraHeader = request.header.empty() ? nullptr : request.header.c_str();
        if (dataForSeo) {
            options.postJson = request.body.c_str();
            options.basicUser = login_->c_str();
            options.basicPassword = key_->c_str();
        }
        options.followRedirects = false;
        // The key never crosses a proxy in the clear; this machine is asked directly.
        options.carriesSecret = true;
        options.direct = search::ApiUrlIsLoopback(request.url);
        FetchOutcome fetched;
        { const Request handle(FetchPage(c_.internet, request.url.c_str(), options, &fetched)); }
        if (fetched.error != FetchError::None) return Failed(FailureCause(fetched));

        ApiPage answer = dataForSeo ? ReadDataForSeoAnswer(PageBuffer(), fetched.length, fetched.httpStatus)
                                    : ReadApiPage(PageBuffer(), fetched.length, fetched.httpStatus);
        // No more of an answer for the range counts than was asked for.
        if (atOnce && answer.entries.size() > static_cast<std::size_t>(depth)) answer.entries.resize(depth);
        switch (answer.kind) {
            case ApiPage::Kind::KeyInvalid:
                return Refused({ProblemKind::ApiKeyInvalid});
            case ApiPage::Kind::QuotaReached:
                return Refused({ProblemKind::ApiQuotaReached});
            case ApiPage::Kind::Unreadable:
                return Failed({ProblemKind::ApiUnreadable});
            case ApiPage::Kind::RefusedStatus:
                return Failed(FailureCause(fetched));
            case ApiPage::Kind::ServiceCode:
                return Failed({ProblemKind::ApiServiceCode, 0, answer.serviceCode});
            case ApiPage::Kind::Page:
                break;
        }
        // A first answer that claims results but gives none to read is no
        // answer: "-" would claim the item is not there.
        if (pageOffset == 0 && ((answer.totalFound && answer.totalHits > 0 && answer.results == 0) ||
                                (answer.results > 0 && answer.entries.empty()))) {
            Bill(cost);
            return Failed({ProblemKind::ApiResultsUnreadable});
        }
        if (pageOffset == 0 && answer.totalFound) {
            page.totalFound = true;
            page.totalText = answer.totalText;
            page.totalHits = answer.totalHits;
        }
        CountEntries(answer, csv, tally, page);
        page.entries = static_cast<std::int32_t>(answer.entries.size());
        if (!stopHost.empty() && tally.foundRank != 0) {
            // The crawl stopped at the item's page: the pages of ten up to it
            // are what was searched and billed.
            page.resultsCovered =
                std::min(depth, std::max(kPageStep, (page.entries + kPageStep - 1) / kPageStep * kPageStep));
            Bill(search::BilledPagesOfTen(page.resultsCovered));
        } else {
            Bill(cost);
        }
        // An answer read with no entry is the service's "nothing found".
        page.saysNothingFound = page.entries == 0;
        return page;
    }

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
            if (tally.rivals != nullptr && !entry.linkUnknown) tally.rivals->NoteLink(entry.link, tally.resultCounter);
            if (foundBefore || tally.foundRank == 0) continue;
            if (linkUnknownBefore_) page.rankUnsure = true;
            if (entry.place != 0 && entry.place != tally.foundRank && entry.place != onPage) {
                page.rankUnsure = true;
                page.notes.push_back(ProblemKind::PlaceDisagrees);
            }
        }
        if (unknownHere) page.notes.insert(page.notes.begin(), ProblemKind::UnreadableLink);
    }

    // An answer with results (or the service's "none") is what the services bill.
    void Bill(int cost) {
        if (c_.spend != nullptr) c_.spend->Billed(service_, cost);
    }

    // The service refused the key or its quota is used up: no later engine of
    // the run asks it again.
    SourcePage Refused(PageCause cause) {
        if (c_.spend != nullptr) c_.spend->End(service_, cause);
        return Failed(cause);
    }

    static SourcePage Failed(PageCause cause) {
        SourcePage page;
        page.failed = true;
        page.cause = cause;
        return page;
    }

    PageSourceContext c_;
    search::ServicePolicy policy_;
    search::ResultSource source_;
    search::ApiService service_;
    std::string url_;
    std::optional<std::string> key_;
    std::optional<std::string> login_;  // DataForSEO's, beside its password in key_
    search::ItemAddress item_;
    bool linkUnknownBefore_ = false;  // a link that could not be told came before the item, on any page so far
};

}  // namespace

std::unique_ptr<PageSource> MakePageSource(const PageSourceContext& context, const search::SourceSettings& sources,
                                           const ApiKeys& keys) {
    const search::ResultSource source = context.engine == EngineYahoo ? sources.yahoo : sources.google;
    const std::optional<search::ApiService> service = search::ServiceOf(source);
    if (!service) return std::make_unique<ResultPages>(context);
    return std::make_unique<ApiResults>(
        context, source, search::ServiceUrl(sources, *service), keys.Of(*service),
        *service == search::ApiService::DataForSeo ? keys.dataForSeoLogin : std::nullopt, sources.PolicyOf(*service));
}

void RecordEntry(const std::string& text, bool namesItem, platform::CStream* csv, EntryTally& tally) {
    ++tally.resultCounter;
    if (csv != nullptr) WriteResultLine(csv, tally.resultCounter, text.c_str());
    if (tally.foundRank == 0 && namesItem) tally.foundRank = tally.resultCounter;
}
