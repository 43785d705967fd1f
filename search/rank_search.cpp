#include "search/rank_search.h"

#include <cstring>
#include <utility>
#include <vector>

#include "search/page_fetch.h"
#include "search/problem_lines.h"
#include "search/query_builder.h"
#include "search/result_files.h"
#include "search/result_source.h"

namespace {

// What one engine's search runs with and reports to.
struct EngineRun {
    InternetHandle* internet;
    const PreparedKeywords& keywords;
    const char* itemUrl;
    const RankSearchOptions& options;
    RankSearchObserver& observer;
    RankSearchOutcome& outcome;
    const ResultFileNames& names;
    const search::SourceSettings& sources;
    const ApiKeys& keys;
    const std::atomic<bool>* stop;
    search::ServiceSpend* spend;
    const std::vector<std::string>& rivals;
    bool Stopped() const { return stop != nullptr && stop->load(); }
};

// One engine's search: page after page while the paging rule allows and the
// engine's time lasts, then its rank and its result file.
void SearchEngine(const EngineRun& run, Engine engine) {
    EngineOutcome& result = run.outcome.engines[engine];
    const std::unique_ptr<PageSource> source = MakePageSource(
        PageSourceContext{run.internet, engine, run.keywords, run.itemUrl, ResultsAtOnce(run.options), run.spend},
        run.sources, run.keys);
    result.source = engine == EngineYahoo ? run.sources.yahoo : run.sources.google;
    // A service's pages say so in every problem about them.
    const char* service = source->ServiceName();
    if (service != nullptr) result.serviceName = service;
    auto report = [&](RunProblem problem) {
        problem.engine = engine;
        problem.service = result.serviceName;
        result.problems.push_back(problem);
        run.observer.OnProblem(problem);
        run.outcome.problems.push_back(std::move(problem));
    };
    // `count` results from the one after `pageOffset` on: a page, or an answer for the range.
    auto pageFailed = [&](int pageOffset, int count, const PageCause& cause) {
        RunProblem problem;
        problem.kind = cause.kind;
        problem.httpStatus = cause.httpStatus;
        problem.code = cause.code;
        problem.first = pageOffset + 1;
        problem.last = pageOffset + count;
        report(std::move(problem));
    };
    auto fileProblem = [&](ProblemKind kind, const std::string& path, const std::string& writtenTo = {}) {
        RunProblem problem;
        problem.kind = kind;
        problem.path = path;
        problem.writtenTo = writtenTo;
        report(std::move(problem));
    };
    run.observer.OnProgress(0);
    StartEngineTime(run.internet);
    ResultCsv csv = OpenResultCsv(run.names, engine);
    if (csv.stream == nullptr) fileProblem(ProblemKind::ResultFileNotCreated, csv.dayPath);

    std::int32_t totalHits = 0;
    bool hadFailedPage = false;
    bool firstPageFailed = false;
    EntryTally tally;
    search::RivalTally rivals(run.rivals);
    if (rivals.Count() > 0) tally.rivals = &rivals;
    RankState rank;
    std::vector<int> emptyPagesBeforeFound;  // later pages with no entry, while the item is not found
    for (int pageOffset = 0;;) {
        // Checked before a page is asked for and once it is back (a page cut
        // short by the stop counts for nothing).
        SourcePage page;
        if (!run.Stopped()) page = source->Page(pageOffset, csv.stream, tally);
        if (run.Stopped()) {
            // What the engine found so far is incomplete and not the user's to keep.
            result.stopped = true;
            run.outcome.stopped = true;
            AbandonResultCsv(csv);
            return;
        }
        const PageKind kind = KindOfPage(pageOffset, page.failed, page.totalFound, page.entries, page.saysNothingFound);
        if (kind == PageKind::NotAResultPage) {
            page.failed = true;
            page.cause = {ProblemKind::NotAResultPage};
        }
        // A service's answer may stand for the whole range at once.
        const int covered = page.resultsCovered > 0 ? page.resultsCovered : kPageStep;
        if (page.failed) {
            hadFailedPage = true;
            if (pageOffset == 0) firstPageFailed = true;
            pageFailed(pageOffset, covered, page.cause);
        }
        if (page.totalFound) {
            totalHits = page.totalHits;
            result.total = page.totalText;
            run.observer.OnTotalHits(engine, page.totalText);
        }
        const bool foundBefore = rank.rank != 0;
        rank = AfterPage(rank, tally.foundRank, page.failed);
        if (page.rankUnsure && !foundBefore && rank.rank != 0) rank.unsure = true;
        for (const ProblemKind note : page.notes) pageFailed(pageOffset, covered, {note});
        if (kind == PageKind::NoEntries && !foundBefore) emptyPagesBeforeFound.push_back(pageOffset);
        if (!foundBefore && rank.rank != 0 && !emptyPagesBeforeFound.empty()) {
            // Entries the empty pages should have held were never counted: the
            // rank may be short, and those pages were no result pages after all.
            rank.unsure = true;
            hadFailedPage = true;
            for (int emptyOffset : emptyPagesBeforeFound)
                pageFailed(emptyOffset, kPageStep, {ProblemKind::NotAResultPage});
        }

        pageOffset += covered;
        result.depth = pageOffset;
        run.observer.OnProgress(ProgressPosition(pageOffset, run.options));
        run.observer.PumpPaint();
        if (page.resultsCovered > 0) break;
        // Once found, a paid service is asked no further page, as the user chose.
        if (rank.rank != 0 && source->StopsAtFound()) break;
        // A service's answer may lack the total: its pages go on while they hold entries.
        if (service != nullptr
                ? !ContinueApiPaging(pageOffset, result.total.has_value(), totalHits, page.entries, run.options)
                : !ContinuePaging(pageOffset, totalHits, run.options))
            break;
        if (EngineTimeIsUp(run.internet)) {
            // The pages left out may hold the item: "-" would claim it is not there.
            hadFailedPage = true;
            RunProblem problem;
            problem.kind = ProblemKind::TimeUp;
            problem.first = pageOffset + 1;
            report(std::move(problem));
            break;
        }
    }

    result.rank = RankValueOf(rank.rank, rank.unsure, hadFailedPage);
    for (int i = 0; i < rivals.Count(); ++i) result.rivals.push_back({rivals.Host(i), rivals.Place(i)});
    // A first page that failed searched nothing.
    if (firstPageFailed) result.depth = 0;

    // A file that could not be opened is already reported.
    if (csv.stream != nullptr) {
        const ResultCsvEnd end = CloseResultCsv(csv, hadFailedPage);
        if (end.lost) {
            fileProblem(ProblemKind::PreviousResultKeptLinesLost, csv.dayPath);
        } else if (!end.written) {
            fileProblem(ProblemKind::ResultFileNotCreated, end.path);
        } else if (end.keptPrevious) {
            fileProblem(ProblemKind::PreviousResultKept, csv.dayPath, end.path);
        }
    }
    // Its file is where it goes: the engine's outcome is complete.
    run.observer.OnEngineEnd(engine, result);
}

}  // namespace

RankSearch::RankSearch(platform::LibraryHandle internetLibrary, std::string folder, std::int64_t runDate)
    : RankSearch(internetLibrary, DayResultFiles(folder.c_str(), runDate)) {}

RankSearch::RankSearch(platform::LibraryHandle internetLibrary, ResultFileNames names)
    : internetLibrary_(internetLibrary), names_(std::move(names)) {}

RankSearchOutcome RankSearch::Run(const ItemRecord& item, const RankSearchOptions& options,
                                  RankSearchObserver& observer) {
    RankSearchOutcome outcome;
    const PreparedKeywords keywords = PrepareKeywords(item);
    char itemUrl[kItemTextSize];
    CopyField(itemUrl, sizeof itemUrl, item.url);
    {
        // The run's own session when it has one (its connections and cookies
        // go on from item to item); else one for this search alone.
        const Internet own(shared_ == nullptr ? OpenInternet(internetLibrary_) : nullptr);
        InternetHandle* const internet = shared_ != nullptr ? shared_ : own.get();
        search::ServiceSpend ownSpend;
        EngineRun run{internet,
                      keywords,
                      itemUrl,
                      options,
                      observer,
                      outcome,
                      names_,
                      sources_,
                      keys_,
                      stop_,
                      spend_ != nullptr ? spend_ : &ownSpend,
                      rivals_};
        // While a page transfers the observer is given its turn and a stop
        // request abandons the page.
        SetFetchWaitHook(
            internet,
            [](void* r) {
                const auto* self = static_cast<const EngineRun*>(r);
                self->observer.PumpPaint();
                return !self->Stopped();
            },
            &run);
        bool ended[kEngineCount] = {};
        for (int e = 0; e < kEngineCount && !run.Stopped(); ++e) {
            SearchEngine(run, static_cast<Engine>(e));
            ended[e] = !outcome.engines[e].stopped;
        }
        // The hook's context ends with this search.
        if (shared_ != nullptr) SetFetchWaitHook(shared_, nullptr, nullptr);
        if (run.Stopped()) {
            outcome.stopped = true;
            // The engines not reached are stopped too; one that ended keeps its outcome.
            for (int e = 0; e < kEngineCount; ++e)
                if (!ended[e]) outcome.engines[e].stopped = true;
        }
    }
    if (!outcome.stopped) observer.OnProgress(100);
    return outcome;
}
