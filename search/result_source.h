// Where an engine's pages come from: the engine's result pages, or a search
// API. Each source turns (engine, keywords, offset) into one page outcome;
// the paging, the rank, the cells, the files and the history stay above it.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/file_streams.h"
#include "search/engines.h"
#include "search/page_fetch.h"
#include "search/query_builder.h"
#include "search/rival_places.h"
#include "search/run_problem.h"
#include "search/service_spend.h"
#include "search/source_settings.h"

// The entries of an engine's pages so far: counted across the pages, and the
// item's place once it is met.
struct EntryTally {
    std::int32_t resultCounter = 0;
    std::int32_t foundRank = 0;
    // The rivals' places, noted from the same entries; null: no rival is looked for.
    search::RivalTally* rivals = nullptr;
};

// What one page came to.
struct SourcePage {
    bool failed = false;
    PageCause cause;  // why it failed, when it did
    bool totalFound = false;
    std::string totalText;  // the total's digits as read
    std::int32_t totalHits = 0;
    std::int32_t entries = 0;       // the entries counted from it
    bool saysNothingFound = false;  // it says plainly that nothing was found
    // The item's entry was counted on this page, but its count may not be
    // its place (a link before it could not be told, or the service placed it
    // elsewhere).
    bool rankUnsure = false;
    // What makes it so (UnreadableLink, PlaceDisagrees); each gives the page a line.
    std::vector<ProblemKind> notes;
    // The results the answer stood for when it covers the whole range at once
    // (no page follows it); 0 for a page of ten.
    int resultsCovered = 0;
};

// The keys of the services for one run, looked up before it starts.
struct ApiKeys {
    std::optional<std::string> serpApi;
    std::optional<std::string> searchApi;
    std::optional<std::string> dataForSeo;  // the password; both or neither of it and the login
    std::optional<std::string> dataForSeoLogin;

    template <typename Keys>
    static auto& KeyOf(Keys& keys, search::ApiService service) {
        switch (service) {
            case search::ApiService::SerpApi:
                return keys.serpApi;
            case search::ApiService::SearchApi:
                break;
            case search::ApiService::DataForSeo:
                return keys.dataForSeo;
        }
        return keys.searchApi;
    }
    std::optional<std::string>& Of(search::ApiService service) { return KeyOf(*this, service); }
    const std::optional<std::string>& Of(search::ApiService service) const { return KeyOf(*this, service); }
};

class PageSource {
public:
    virtual ~PageSource() = default;
    // The page after `pageOffset` entries: its total (read from the first
    // page), its entries counted into `tally` and written to `csv` (which may
    // be null) in order.
    virtual SourcePage Page(int pageOffset, platform::CStream* csv, EntryTally& tally) = 0;
    // The service the pages come through, for the problem lines and the
    // history; null for the engine's own result pages.
    virtual const char* ServiceName() const { return nullptr; }
    // Whether no further page is asked once the item is found (a paid
    // service's 打ち切り); the result pages are always asked in full.
    virtual bool StopsAtFound() const { return false; }
};

// What a source of one engine works with for the length of an item's search.
struct PageSourceContext {
    InternetHandle* internet;
    Engine engine;
    const PreparedKeywords& keywords;
    const char* itemUrl;
    // The results a service that answers the whole range at once is asked for.
    int resultsAtOnce = 0;
    // What the run has spent of the services and may no longer ask; null: nothing watched.
    search::ServiceSpend* spend = nullptr;
};

// The engine's source as the settings name it.
std::unique_ptr<PageSource> MakePageSource(const PageSourceContext& context, const search::SourceSettings& sources,
                                           const ApiKeys& keys);

// One entry of an API page: counted and written as its result line; the
// first one that `namesItem` gives the rank.
void RecordEntry(const std::string& text, bool namesItem, platform::CStream* csv, EntryTally& tally);
