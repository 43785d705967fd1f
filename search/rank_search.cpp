#include "search/rank_search.h"

#include <cstring>
#include <utility>

#include "search/entry_scan.h"
#include "search/page_decoder.h"
#include "search/page_fetch.h"
#include "search/problem_lines.h"
#include "search/query_builder.h"
#include "search/result_files.h"
#include "search/total_hits.h"

namespace {

// What one engine's search runs with and reports to.
struct EngineRun {
    InternetHandle* internet;
    const PreparedKeywords& keywords;
    const char* itemUrl;
    const RankSearchOptions& options;
    RankSearchObserver& observer;
    RankSearchOutcome& outcome;
    const std::string& folder;
    std::int64_t runDate;
};

// The entries of an engine's pages so far: counted across the pages with the
// repeat rule, and the item's place once it is met.
struct EntryTally {
    std::int32_t resultCounter = 0;
    std::int32_t foundRank = 0;
};

// What one result page came to.
struct PageOutcome {
    bool failed = false;
    std::string cause;  // why it failed (Shift-JIS); empty when it did not
    bool totalFound = false;
    std::string totalText;  // the total's digits as read
    std::int32_t totalHits = 0;
};

// One result page: fetched, decoded, its total read (the first page only) and
// its entries counted and written to the result file. The page's texts and
// request are let go before the step returns.
PageOutcome SearchResultPage(const EngineRun& run, Engine engine, int pageOffset, platform::CStream* csv,
                             EntryTally& tally) {
    PageOutcome page;
    const std::string url = BuildQueryUrl(engine, pageOffset, run.keywords);
    FetchOutcome fetched;
    const Request request(FetchPage(run.internet, url.c_str(), &fetched));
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
        const TotalHitsResult total = ExtractTotalHits(engine, text, length);
        if (total.found) {
            page.totalFound = true;
            page.totalText = total.digits;
            page.totalHits = total.number;
        }
    }
    ScanResultHosts(engine, text, length, csv, run.itemUrl, tally.resultCounter, tally.foundRank);
    return page;
}

// One engine's search: page after page while the paging rule allows and the
// engine's time lasts, then its rank cell and its result file.
void SearchEngine(const EngineRun& run, Engine engine) {
    const EngineRow& row = EngineRowOf(engine);
    EngineOutcome& result = run.outcome.engines[engine];
    auto report = [&](std::string line) {
        result.problems.push_back(line);
        run.observer.OnProblem(engine, line);
        run.outcome.problems.push_back(std::move(line));
    };
    run.observer.OnProgress(0);
    StartEngineTime(run.internet);
    ResultCsv csv = OpenResultCsv(ResultCsvPath(run.folder.c_str(), run.runDate, engine),
                                  PartialResultCsvPath(run.folder.c_str(), run.runDate, engine));
    if (csv.stream == nullptr) report(ResultFileProblemLine(csv.dayPath));

    std::int32_t totalHits = 0;
    EntryTally tally;
    RankState rank;
    for (int pageOffset = 0;;) {
        const PageOutcome page = SearchResultPage(run, engine, pageOffset, csv.stream, tally);
        if (page.failed) {
            result.hadFailedPage = true;
            report(FailedPageLine(row.displayName, pageOffset, page.cause));
        }
        if (page.totalFound) {
            totalHits = page.totalHits;
            result.totalFound = true;
            result.totalText = page.totalText;
            run.observer.OnTotalHits(engine, result.totalText);
        }
        rank = AfterPage(rank, tally.foundRank, page.failed);

        pageOffset += kPageStep;
        run.observer.OnProgress(ProgressPosition(pageOffset, run.options));
        run.observer.PumpPaint();
        if (!ContinuePaging(pageOffset, totalHits, run.options)) break;
        if (EngineTimeIsUp(run.internet)) {
            // The pages left out may hold the item: "-" would claim it is not there.
            result.hadFailedPage = true;
            report(TimeUpLine(row.displayName, pageOffset));
            break;
        }
    }

    result.rank = rank.rank;
    result.rankText = RankCellText(rank.rank, rank.unsure, result.hadFailedPage);
    run.observer.OnRank(engine, result.rankText);

    if (csv.stream == nullptr) return;  // already reported
    const ResultCsvEnd end = CloseResultCsv(csv, result.hadFailedPage);
    if (end.lost) {
        report(PreviousResultKeptLinesLostLine(csv.dayPath));
    } else if (!end.written) {
        report(ResultFileProblemLine(end.path));
    } else if (end.keptPrevious) {
        report(PreviousResultKeptLine(csv.dayPath, end.path));
    }
}

}  // namespace

RankSearch::RankSearch(platform::LibraryHandle internetLibrary, std::string folder, std::int64_t runDate)
    : internetLibrary_(internetLibrary), folder_(std::move(folder)), runDate_(runDate) {}

RankSearchOutcome RankSearch::Run(const ItemRecord& item, const RankSearchOptions& options,
                                  RankSearchObserver& observer) {
    RankSearchOutcome outcome;
    const PreparedKeywords keywords = PrepareKeywords(item);
    char itemUrl[kItemTextSize];
    CopyField(itemUrl, sizeof itemUrl, item.url);
    {
        const Internet internet(OpenInternet(internetLibrary_));
        // The window keeps painting while a page transfers; input waits for the run's end.
        SetFetchWaitHook(
            internet.get(), [](void* o) { static_cast<RankSearchObserver*>(o)->PumpPaint(); }, &observer);
        const EngineRun run{internet.get(), keywords, itemUrl, options, observer, outcome, folder_, runDate_};
        for (int e = 0; e < kEngineCount; ++e) SearchEngine(run, static_cast<Engine>(e));
    }
    observer.OnProgress(100);
    return outcome;
}
