#include "search/rank_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/base/codepage932.h"

namespace {

using platform::cp932::ToUtf8;

constexpr RankSearchOptions kToMax{true, 0};
constexpr RankSearchOptions Range(int entries) { return {false, entries}; }

TEST(RankRulesTest, ContinuePaging) {
    struct Case {
        int line;
        int pageOffset;
        std::int32_t totalHits;
        RankSearchOptions options;
        bool expected;
    };
    const Case cases[] = {
        {__LINE__, 10, 1000, kToMax, true},        // to the maximum, more hits
        {__LINE__, 90, 1000, kToMax, true},        // the tenth page is still asked for
        {__LINE__, 100, 1000, kToMax, false},      // never past the 100th entry
        {__LINE__, 10, 10, kToMax, false},         // every hit seen
        {__LINE__, 10, 11, kToMax, true},          // one hit left
        {__LINE__, 10, 0, kToMax, false},          // no total read
        {__LINE__, 10, 1000, Range(20), true},     // inside the range
        {__LINE__, 20, 1000, Range(20), false},    // the range reached
        {__LINE__, 20, 1000, Range(21), true},     // a range ending inside a page takes the page
        {__LINE__, 10, 1000, Range(0), false},     // a range of 0: the first page only
        {__LINE__, 10, 1000, Range(-5), false},    // a negative range likewise
        {__LINE__, 100, 1000, Range(500), false},  // a range past 100 stops at 100
        {__LINE__, 50, 40, Range(500), false},     // fewer hits than the range
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContinuePaging(c.pageOffset, c.totalHits, c.options), c.expected) << "line " << c.line;
    }
}

TEST(RankRulesTest, ResultsAtOnce) {
    struct Case {
        bool max;
        int range;
        int results;
    };
    const Case cases[] = {{true, 5, 100},   {false, 0, 10},    {false, -3, 10},   {false, 1, 10},
                          {false, 10, 10},  {false, 11, 20},   {false, 25, 30},   {false, 90, 90},
                          {false, 91, 100}, {false, 100, 100}, {false, 500, 100}, {false, INT32_MAX, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(ResultsAtOnce(RankSearchOptions{c.max, c.range}), c.results) << c.max << " " << c.range;
}

// How deep a run looks, as its end message tells it: the first page always,
// whole pages up to the range, never past the 100th entry.
TEST(RankRulesTest, DepthAskedFollowsThePaging) {
    const struct {
        RankSearchOptions options;
        int depth;
    } cases[] = {
        {{true, 0}, 100},   {{true, 30}, 100},   {{false, 0}, 10},     {{false, -5}, 10},
        {{false, 1}, 10},   {{false, 10}, 10},   {{false, 11}, 20},    {{false, 50}, 50},
        {{false, 99}, 100}, {{false, 100}, 100}, {{false, 5000}, 100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResultsAtOnce(c.options), c.depth) << c.options.searchToMax << " " << c.options.searchRange;
        // The pages asked for, counted as ContinuePaging asks them from a total far larger.
        int offset = kPageStep;
        while (ContinuePaging(offset, 1'000'000, c.options)) offset += kPageStep;
        EXPECT_EQ(offset, c.depth) << c.options.searchToMax << " " << c.options.searchRange;
    }
}

TEST(RankRulesTest, ProgressPosition) {
    struct Case {
        int line;
        int pageOffset;
        RankSearchOptions options;
        int expected;
    };
    const Case cases[] = {
        {__LINE__, 0, kToMax, 0},
        {__LINE__, 10, kToMax, 10},  // a share of 100 entries
        {__LINE__, 100, kToMax, 100},
        {__LINE__, 10, Range(30), 33},  // cut toward 0
        {__LINE__, 20, Range(30), 66},
        {__LINE__, 10, Range(25), 40},
        {__LINE__, 10, Range(0), 0},  // no range: the bar stays at 0
        {__LINE__, 0, Range(0), 0},
        {__LINE__, 10, Range(1), 1000},          // a small range runs past the end
        {__LINE__, 10, Range(-5), -200},         // a negative range below 0
        {__LINE__, 10, Range(-30), -33},         // cut toward 0 below 0 too
        {__LINE__, 10, {true, -5}, 10},          // to the maximum, the range does not count
        {__LINE__, INT_MAX, Range(1), INT_MAX},  // held to what an int can say
        {__LINE__, INT_MAX, Range(-1), INT_MIN},
        {__LINE__, INT_MIN, Range(1), INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressPosition(c.pageOffset, c.options), c.expected) << "line " << c.line;
    }
}

FetchOutcome Outcome(FetchError error, long status) {
    FetchOutcome o;
    o.error = error;
    o.httpStatus = status;
    return o;
}

TEST(RankRulesTest, PageFailed) {
    struct Case {
        int line;
        FetchOutcome outcome;
        bool expected;
    };
    const Case cases[] = {
        {__LINE__, Outcome(FetchError::None, 200), false},
        {__LINE__, Outcome(FetchError::None, 204), false},
        {__LINE__, Outcome(FetchError::None, 299), false},
        {__LINE__, Outcome(FetchError::None, 0), false},  // no status line, no error: nothing to call a failure
        {__LINE__, Outcome(FetchError::None, 199), true},
        {__LINE__, Outcome(FetchError::None, 300), true},
        {__LINE__, Outcome(FetchError::None, 302), true},
        {__LINE__, Outcome(FetchError::None, 404), true},
        {__LINE__, Outcome(FetchError::None, 503), true},
        {__LINE__, Outcome(FetchError::CannotConnect, 0), true},
        {__LINE__, Outcome(FetchError::Timeout, 200), true},  // a page cut short by time fails whatever its status
        {__LINE__, Outcome(FetchError::Other, 0), true},
    };
    for (const Case& c : cases) EXPECT_EQ(PageFailed(c.outcome), c.expected) << "line " << c.line;
}

TEST(RankRulesTest, AfterPage) {
    struct Case {
        int line;
        RankState before;
        std::int32_t rankNow;
        bool pageFailed;
        RankState expected;
    };
    const Case cases[] = {
        {__LINE__, {0, false, false}, 0, false, {0, false, false}},  // nothing yet
        {__LINE__, {0, false, false}, 0, true, {0, false, true}},    // a page failed
        {__LINE__, {0, false, false}, 7, false, {7, false, false}},  // found, nothing failed
        {__LINE__, {0, false, true}, 13, false, {13, true, true}},   // found after a failed page: unsure
        {__LINE__, {0, false, false}, 23, true, {23, true, true}},   // found in the failing page's body: unsure
        {__LINE__, {0, false, true}, 23, true, {23, true, true}},    // ... as after an earlier failure
        {__LINE__, {5, false, false}, 5, true, {5, false, true}},    // a failure after the find keeps it sure
        {__LINE__, {13, true, true}, 13, false, {13, true, true}},   // unsure stays unsure
        {__LINE__, {0, false, true}, 0, false, {0, false, true}},    // a failure is remembered
    };
    for (const Case& c : cases) {
        const RankState after = AfterPage(c.before, c.rankNow, c.pageFailed);
        EXPECT_EQ(after.rank, c.expected.rank) << "line " << c.line;
        EXPECT_EQ(after.unsure, c.expected.unsure) << "line " << c.line;
        EXPECT_EQ(after.pageFailedSoFar, c.expected.pageFailedSoFar) << "line " << c.line;
    }
}

TEST(RankRulesTest, RankCellText) {
    struct Case {
        int line;
        std::int32_t rank;
        bool unsure;
        bool pagesLeftUnchecked;
        const char* expected;  // UTF-8
    };
    const Case cases[] = {
        {__LINE__, 5, false, false, "5"},
        {__LINE__, 100, false, false, "100"},
        {__LINE__, 13, true, true, "13?"},     // counted after a failed page
        {__LINE__, 5, false, true, "5"},       // a later failure does not touch a sure rank
        {__LINE__, 0, false, false, "-"},      // every page checked: not there
        {__LINE__, 0, false, true, "エラー"},  // pages unchecked: cannot say
        {__LINE__, 2147483647, true, false, "2147483647?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToUtf8(RankCellText(RankValueOf(c.rank, c.unsure, c.pagesLeftUnchecked))), c.expected)
            << "line " << c.line;
    }
}

TEST(RankRulesTest, KindOfPage) {
    struct Case {
        int line;
        int pageOffset;
        bool failed, totalFound;
        std::int32_t entries;
        bool saysNothingFound;
        PageKind expected;
    };
    const Case cases[] = {
        {__LINE__, 0, false, true, 10, false, PageKind::ResultPage},
        {__LINE__, 0, false, true, 0, false, PageKind::ResultPage},       // a total alone
        {__LINE__, 0, false, false, 3, false, PageKind::ResultPage},      // entries alone
        {__LINE__, 0, false, false, 0, true, PageKind::ResultPage},       // the engine's "nothing found"
        {__LINE__, 0, false, false, 0, false, PageKind::NotAResultPage},  // JavaScript, consent, empty body
        {__LINE__, 0, true, false, 0, false, PageKind::ResultPage},       // failed: said already by its cause
        {__LINE__, 10, false, false, 0, false, PageKind::NoEntries},
        {__LINE__, 10, false, false, 0, true, PageKind::NoEntries},
        {__LINE__, 10, false, false, 1, false, PageKind::ResultPage},
        {__LINE__, 10, true, false, 0, false, PageKind::ResultPage},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KindOfPage(c.pageOffset, c.failed, c.totalFound, c.entries, c.saysNothingFound), c.expected)
            << "line " << c.line;
}

// What an engine's outcome shows in the row: nothing while none is known,
// and never a total the run did not read.
TEST(RankRulesTest, CellsOfAnOutcome) {
    struct Case {
        int line;
        ShownOutcome outcome;
        const char* total;  // UTF-8
        const char* rank;
    };
    const Case cases[] = {
        {__LINE__, {}, "", ""},
        {__LINE__, {false, "12300", {RankValue::Number, 4}}, "", ""},
        {__LINE__, {true, "12300", {RankValue::Number, 4}}, "12300", "4"},
        {__LINE__, {true, "98765432109876543210", {RankValue::Uncertain, 13}}, "98765432109876543210", "13?"},
        {__LINE__, {true, "0", {RankValue::NotFound, 0}}, "0", "-"},
        // A failed engine read no total: its cell is empty, not the previous run's figure.
        {__LINE__, {true, std::nullopt, {RankValue::Failed, 0}}, "", "エラー"},
        {__LINE__, {true, "12300", {RankValue::Failed, 0}}, "12300", "エラー"},
        {__LINE__, {true, std::nullopt, {RankValue::Number, 1}}, "", "1"},
    };
    for (const Case& c : cases) {
        const OutcomeCells cells = CellsOf(c.outcome);
        EXPECT_EQ(ToUtf8(cells.total), c.total) << "line " << c.line;
        EXPECT_EQ(ToUtf8(cells.rank), c.rank) << "line " << c.line;
    }
}

// 前回比 of the last run against the one before it of the same keywords: a
// move only between two sure runs, 新 for a first sure run, and nothing when
// either run failed or is unsure, or both were 「-」.
TEST(RankRulesTest, MoveFromTwoOutcomes) {
    const ShownOutcome none{};
    const auto at = [](int n) { return ShownOutcome{true, "100", {RankValue::Number, n}}; };
    const auto unsure = [](int n) { return ShownOutcome{true, "100", {RankValue::Uncertain, n}}; };
    const ShownOutcome notFound{true, "100", {RankValue::NotFound, 0}};
    const ShownOutcome failed{true, std::nullopt, {RankValue::Failed, 0}};
    struct Case {
        int line;
        ShownOutcome previous, last;
        RankMove move;
        const char* text;  // UTF-8
    };
    const Case cases[] = {
        {__LINE__, at(8), at(5), {RankMove::Places, 3}, "↑3"},
        {__LINE__, at(3), at(15), {RankMove::Places, -12}, "↓12"},
        {__LINE__, at(7), at(7), {RankMove::Places, 0}, "→"},
        {__LINE__, none, at(4), {RankMove::First, 0}, "新"},
        {__LINE__, none, notFound, {RankMove::First, 0}, "新"},
        {__LINE__, at(9), notFound, {RankMove::Dropped, 0}, "圏外"},
        {__LINE__, notFound, at(42), {RankMove::Entered, 0}, "圏内"},
        {__LINE__, notFound, notFound, {}, ""},
        // A failed or unsure run on either side shows nothing, the first one too.
        {__LINE__, failed, at(4), {}, ""},
        {__LINE__, at(4), failed, {}, ""},
        {__LINE__, unsure(13), at(4), {}, ""},
        {__LINE__, at(4), unsure(13), {}, ""},
        {__LINE__, notFound, unsure(2), {}, ""},
        {__LINE__, unsure(2), notFound, {}, ""},
        {__LINE__, none, failed, {}, ""},
        {__LINE__, none, unsure(1), {}, ""},
        // No run known yet.
        {__LINE__, at(4), none, {}, ""},
        {__LINE__, none, none, {}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MoveOf(c.previous, c.last), c.move) << "line " << c.line;
        EXPECT_EQ(ToUtf8(MoveText(MoveOf(c.previous, c.last))), c.text) << "line " << c.line;
    }
}

}  // namespace
