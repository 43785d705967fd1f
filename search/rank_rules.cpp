#include "search/rank_rules.h"

#include <climits>
#include <cstdio>

#include "res/run_texts.h"

int DepthAsked(const RankSearchOptions& options) {
    if (options.searchToMax || options.searchRange >= kMaxResults) return kMaxResults;
    const int pages = options.searchRange <= kPageStep ? 1 : (options.searchRange + kPageStep - 1) / kPageStep;
    return pages * kPageStep;
}

bool ContinuePaging(int pageOffset, std::int32_t totalHits, const RankSearchOptions& options) {
    return pageOffset < totalHits && pageOffset < kMaxResults &&
           (options.searchToMax || pageOffset < options.searchRange);
}

bool ContinueApiPaging(int pageOffset, bool totalFound, std::int32_t totalHits, std::int32_t lastPageEntries,
                       const RankSearchOptions& options) {
    return lastPageEntries > 0 && ContinuePaging(pageOffset, totalFound ? totalHits : INT32_MAX, options);
}

int ProgressPosition(int pageOffset, const RankSearchOptions& options) {
    const int divisor = options.searchToMax ? kMaxResults : options.searchRange;
    if (divisor == 0) return 0;
    const double p = static_cast<double>(pageOffset) * 100.0 / static_cast<double>(divisor);
    return p > INT_MAX ? INT_MAX : (p < INT_MIN ? INT_MIN : static_cast<int>(p));
}

bool PageFailed(const FetchOutcome& outcome) {
    if (outcome.error != FetchError::None) return true;
    return outcome.httpStatus != 0 && (outcome.httpStatus < 200 || outcome.httpStatus > 299);
}

RankState AfterPage(const RankState& before, std::int32_t rankNow, bool pageFailed) {
    RankState after = before;
    after.rank = rankNow;
    if (before.rank == 0 && rankNow != 0) after.unsure = before.pageFailedSoFar;
    if (pageFailed) after.pageFailedSoFar = true;
    return after;
}

RankValue RankValueOf(std::int32_t rank, bool unsure, bool pagesLeftUnchecked) {
    if (rank == 0) return {pagesLeftUnchecked ? RankValue::Failed : RankValue::NotFound, 0};
    return {unsure ? RankValue::Uncertain : RankValue::Number, static_cast<int>(rank)};
}

std::string RankCellText(const RankValue& rank) {
    switch (rank.kind) {
        case RankValue::NotFound:
            return RunText(RunTextId::RankNotFound);
        case RankValue::Failed:
            return RunText(RunTextId::RankError);
        case RankValue::Number:
        case RankValue::Uncertain:
            break;
    }
    char text[32];
    std::snprintf(text, sizeof text, rank.kind == RankValue::Uncertain ? "%d?" : "%d", rank.number);
    return text;
}

PageKind KindOfPage(int pageOffset, bool failed, bool totalFound, std::int32_t entries, bool saysNothingFound) {
    if (failed || entries > 0) return PageKind::ResultPage;
    if (pageOffset > 0) return PageKind::NoEntries;
    return totalFound || saysNothingFound ? PageKind::ResultPage : PageKind::NotAResultPage;
}

OutcomeCells CellsOf(const ShownOutcome& outcome) {
    if (!outcome.known) return {};
    return {outcome.total.value_or(std::string()), RankCellText(outcome.rank)};
}
