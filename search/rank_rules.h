// The rules of one engine's rank search that hold whatever the pages come
// from: how far it pages, where the progress bar stands, when a rank may be
// counted short, and what the rank cell says.
#pragma once
#include <cstdint>
#include <string>

#include "items/item_outcome.h"
#include "search/page_fetch.h"

constexpr int kMaxResults = 100;  // no engine is asked past its 100th entry
constexpr int kPageStep = 10;     // entries on a result page

// How far a run goes.
struct RankSearchOptions {
    bool searchToMax = false;  // always to the 100th entry
    int searchRange = 0;       // otherwise up to this entry
};

// Whether the page at `pageOffset` (the entries already asked for) is to be
// fetched, given the engine's total hit count.
bool ContinuePaging(int pageOffset, std::int32_t totalHits, const RankSearchOptions& options);

// The same for a search API's pages, whose answer may lack the total: they go
// on while the last page held entries, up to the total when one was read.
bool ContinueApiPaging(int pageOffset, bool totalFound, std::int32_t totalHits, std::int32_t lastPageEntries,
                       const RankSearchOptions& options);

// How deep a search with `options` looks, and the results asked for in one
// request from a service that answers the whole range at once: what the
// result pages would cover, the range rounded up to a multiple of ten, 10 to
// 100 (100 with MAX).
int ResultsAtOnce(const RankSearchOptions& options);

// The progress bar's position once the entries up to `pageOffset` were asked
// for: a share of 100 entries, or of the range; 0 for a range of 0. Not held
// to 0..100: a small range runs past the end, a negative one below 0.
int ProgressPosition(int pageOffset, const RankSearchOptions& options);

// A page that failed: a transport error, or a status outside 2xx.
bool PageFailed(const FetchOutcome& outcome);

// What a page that did not fail is, for the rank: a result page, a later page
// with no entry (which matters only if the item turns up after it), or no
// result page at all: a first page without a total, an entry or the engine's
// "nothing found" sentence (a page asking for JavaScript, an empty body).
enum class PageKind { ResultPage, NoEntries, NotAResultPage };
PageKind KindOfPage(int pageOffset, bool failed, bool totalFound, std::int32_t entries, bool saysNothingFound);

// What the pages seen so far say of the item's rank.
struct RankState {
    std::int32_t rank = 0;  // the item's place, counted over the pages; 0 = not found
    bool unsure = false;    // found after a failed page, whose entries went uncounted
    bool pageFailedSoFar = false;
};

// The state once one more page is seen: `rankNow` is the rank counted after it.
// A page that failed before the item was found left entries uncounted, so the
// rank counted after it may be too small; one found on a page that failed
// (its body read all the same) is unsure too.
RankState AfterPage(const RankState& before, std::int32_t rankNow, bool pageFailed);

// What the pages came to: the rank, unsure or not; when not found, not found
// only if every page in the range was checked (`pagesLeftUnchecked` is
// false), else failed.
RankValue RankValueOf(std::int32_t rank, bool unsure, bool pagesLeftUnchecked);

// The rank as the list, the history and the tips show it (Shift-JIS): "5",
// "13?" when unsure, "-" when not found, the error word when failed.
std::string RankCellText(const RankValue& rank);

// An engine's two cells of an item's row (Shift-JIS): empty while no run is
// known; the total empty when the run read none, never an earlier run's.
struct OutcomeCells {
    std::string total;
    std::string rank;
    bool operator==(const OutcomeCells&) const = default;
};
OutcomeCells CellsOf(const ShownOutcome& outcome);

// 前回比 of an engine's last run against the run before it of the same
// keywords, as a value. A run that failed or is unsure, on either side,
// gives none, as do two runs that were both 「-」.
struct RankMove {
    enum Kind {
        None,     // nothing to show
        Places,   // `rise` places risen (below 0: fallen; 0: the same place)
        First,    // the engine's first sure run
        Dropped,  // a place became 「-」
        Entered,  // 「-」 became a place
    } kind = None;
    int rise = 0;
    bool operator==(const RankMove&) const = default;
};
RankMove MoveOf(const ShownOutcome& previous, const ShownOutcome& last);
// Its text (Shift-JIS): "↑3", "↓12", "→", "新", "圏外", "圏内"; empty for None.
std::string MoveText(const RankMove& move);
