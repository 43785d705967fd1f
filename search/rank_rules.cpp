/*
 * Pure decisions and texts for one engine's search; nothing here keeps state between calls. The
 * search loop classifies a page with KindOfPage, folds it into a RankState through AfterPage, then
 * asks ContinuePaging or ContinueApiPaging whether to go on. RankValueOf turns the final state
 * into a RankValue, which RankCellText and MoveOf read later for display.
 */
#include "search/rank_rules.h"

#include <climits>
#include <cstdio>

#include "res/run_texts.h"
#include "res/screen_texts.h"

bool ContinuePaging(int pageOffset, std::int32_t totalHits, const RankSearchOptions& options) {
    // The offset counts entries already asked for, so with a range of 25 the pages at 0, 10 and 20
    // are fetched and 30 stops.
    return pageOffset < totalHits && pageOffset < kMaxResults &&
           (options.searchToMax || pageOffset < options.searchRange);
}

bool ContinueApiPaging(int pageOffset, bool totalFound, std::int32_t totalHits, std::int32_t lastPageEntries,
                       const RankSearchOptions& options) {
    // INT32_MAX stands in for a total not read, leaving the range, the cap and an empty page to
    // end the paging.
    return lastPageEntries > 0 && ContinuePaging(pageOffset, totalFound ? totalHits : INT32_MAX, options);
}

int ProgressPosition(int pageOffset, const RankSearchOptions& options) {
    const int divisor = options.searchToMax ? kMaxResults : options.searchRange;
    if (divisor == 0) return 0;
    const double p = static_cast<double>(pageOffset) * 100.0 / static_cast<double>(divisor);
    // Clamped before the cast, because converting a double outside int's range is undefined.
    // Offset 10 of a range of 3 gives 333.
    return p > INT_MAX ? INT_MAX : (p < INT_MIN ? INT_MIN : static_cast<int>(p));
}

bool PageFailed(const FetchOutcome& outcome) {
    if (outcome.error != FetchError::None) return true;
    return outcome.httpStatus != 0 && (outcome.httpStatus < 200 || outcome.httpStatus > 299);
}

RankState AfterPage(const RankState& before, std::int32_t rankNow, bool pageFailed) {
    RankState after = before;
    after.rank = rankNow;
    // An entry read from the body of a page that failed is no sure place either:
    // the engine said the page was not its answer.
    if (before.rank == 0 && rankNow != 0) after.unsure = before.pageFailedSoFar || pageFailed;
    // A failure after the item was found leaves `unsure` alone, since its place was already
    // counted.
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
    // A failed page counts as ResultPage so that the caller keeps the failure's own cause instead
    // of replacing it with NotAResultPage.
    if (failed || entries > 0) return PageKind::ResultPage;
    if (pageOffset > 0) return PageKind::NoEntries;
    return totalFound || saysNothingFound ? PageKind::ResultPage : PageKind::NotAResultPage;
}

int ResultsAtOnce(const RankSearchOptions& options) {
    if (options.searchToMax || options.searchRange >= kMaxResults) return kMaxResults;
    if (options.searchRange <= kPageStep) return kPageStep;
    // Integer division rounds up to whole pages: 25 becomes 34 / 10 * 10 = 30.
    return (options.searchRange + kPageStep - 1) / kPageStep * kPageStep;
}

OutcomeCells CellsOf(const ShownOutcome& outcome) {
    if (!outcome.known) return {};
    return {outcome.total.value_or(std::string()), RankCellText(outcome.rank)};
}

RankMove MoveOf(const ShownOutcome& previous, const ShownOutcome& last) {
    const auto sure = [](const RankValue& r) { return r.kind == RankValue::Number || r.kind == RankValue::NotFound; };
    // Tested before First, so a failed or unsure first run shows nothing rather than counting as
    // new.
    if (!last.known || !sure(last.rank)) return {};
    if (!previous.known) return {RankMove::First, 0};
    if (!sure(previous.rank)) return {};
    const bool was = previous.rank.kind == RankValue::Number, is = last.rank.kind == RankValue::Number;
    // A smaller number is a better place: from 8 to 5 is a rise of 3.
    if (was && is) return {RankMove::Places, previous.rank.number - last.rank.number};
    if (was) return {RankMove::Dropped, 0};
    if (is) return {RankMove::Entered, 0};
    return {};
}

std::string MoveText(const RankMove& move) {
    switch (move.kind) {
        case RankMove::None:
            break;
        case RankMove::Places:
            if (move.rise == 0) return ScreenTextSjis(ScreenText::RankSame);
            // The arrow carries the direction, so the number is written without its sign.
            return std::string(ScreenTextSjis(move.rise > 0 ? ScreenText::RankUp : ScreenText::RankDown)) +
                   std::to_string(move.rise > 0 ? move.rise : -move.rise);
        case RankMove::First:
            return ScreenTextSjis(ScreenText::RankNew);
        case RankMove::Dropped:
            return ScreenTextSjis(ScreenText::RankDropped);
        case RankMove::Entered:
            return ScreenTextSjis(ScreenText::RankEntered);
    }
    return {};
}
