// The rank search of one item over both engines: pages fetched, totals read,
// entries written to the day's result files, the rank found. It knows no
// window; it reports to an observer as it goes and returns what happened.
#pragma once
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "items/item_outcome.h"
#include "items/item_record.h"
#include "platform/system/libraries.h"
#include "search/engines.h"
#include "search/page_fetch.h"
#include "search/rank_rules.h"
#include "search/result_files.h"
#include "search/result_source.h"
#include "search/run_problem.h"
#include "search/source_settings.h"

// A rival and the place of its first entry the engine counted (0: none).
struct RivalPlace {
    std::string host;
    std::int32_t place = 0;
    bool operator==(const RivalPlace&) const = default;
};

// What one engine's search came to, as values.
struct EngineOutcome {
    std::optional<std::string> total;  // the total's digits as read; none when none was read
    RankValue rank;                    // the rank, or why there is none
    int depth = 0;                     // the entries asked for
    search::ResultSource source = search::ResultSource::Pages;
    std::string serviceName;           // the API the pages came through; empty for the result pages
    std::vector<RunProblem> problems;  // this engine's, in the order met
    // Each rival looked for, in the order given, with its place in the entries counted.
    std::vector<RivalPlace> rivals;
    // Stopped before it ended: no rank, no file, no history line; its cells keep what they showed.
    bool stopped = false;
    // The plain rank kept in the record; 0 = not found.
    std::int32_t RecordRank() const { return rank.HasNumber() ? rank.number : 0; }
    // What the list shows of it.
    ShownOutcome Shown() const { return {true, total, rank}; }
};

struct RankSearchOutcome {
    EngineOutcome engines[kEngineCount];
    // Every problem in the order met, for the end message.
    std::vector<RunProblem> problems;
    // The stop request ended the search: the engines that had not ended are marked.
    bool stopped = false;
};

class RankSearchObserver {
public:
    virtual ~RankSearchObserver() = default;
    // The progress bar's position, 0 to 100 (or past it, as the range makes it).
    virtual void OnProgress(int position) = 0;
    // The engine's total hit count was read from its first page.
    virtual void OnTotalHits(Engine engine, const std::string& digits) = 0;
    // The engine's search ended with `outcome`: its rank known, its file
    // closed, its problems all met.
    virtual void OnEngineEnd(Engine engine, const EngineOutcome& outcome) = 0;
    // A problem, as soon as it is known.
    virtual void OnProblem(const RunProblem& problem) = 0;
    // Called now and then while a page transfers (a window run on this thread
    // repaints here).
    virtual void PumpPaint() = 0;
};

class RankSearch {
public:
    // `folder` is where the result files go (ends in the path separator);
    // `runDate` the run's start, which names the day's files.
    RankSearch(platform::LibraryHandle internetLibrary, std::string folder, std::int64_t runDate);
    // The lines go to the files `names` gives.
    RankSearch(platform::LibraryHandle internetLibrary, ResultFileNames names);
    // Once `stop` is set the page under way is abandoned and no further page
    // is asked for; the engine under way writes no file.
    void SetStopFlag(const std::atomic<bool>* stop) { stop_ = stop; }
    // The pages are fetched through `internet`, which the caller keeps open
    // (a run of many items: one session, one connection); null: a session of
    // the search's own.
    void SetInternet(InternetHandle* internet) { shared_ = internet; }
    // Where each engine's pages come from, and the keys of the services;
    // without a call, both engines' result pages.
    void SetSources(search::SourceSettings sources, ApiKeys keys) {
        sources_ = std::move(sources);
        keys_ = std::move(keys);
    }
    // What a run of many items has spent of the services, kept by the run;
    // without a call, the search watches its own (a service that refused
    // one engine is not asked for the other).
    void SetSpend(search::ServiceSpend* spend) { spend_ = spend; }
    // The rival hosts (as search::RivalHostName gives them) whose places each
    // engine notes from the entries it counts; none without a call.
    void SetRivals(std::vector<std::string> rivals) { rivals_ = std::move(rivals); }
    RankSearchOutcome Run(const ItemRecord& item, const RankSearchOptions& options, RankSearchObserver& observer);

private:
    platform::LibraryHandle internetLibrary_;
    ResultFileNames names_;
    search::SourceSettings sources_;
    ApiKeys keys_;
    const std::atomic<bool>* stop_ = nullptr;
    InternetHandle* shared_ = nullptr;
    search::ServiceSpend* spend_ = nullptr;
    std::vector<std::string> rivals_;
};
