#include "run/rank_moves.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/codepage932.h"

namespace {

using platform::cp932::ToUtf8;

constexpr RankValue kFailed{RankValue::Failed, 0};
constexpr RankValue kNotFound{RankValue::NotFound, 0};
RankValue N(int n) { return {RankValue::Number, n}; }
RankValue Unsure(int n) { return {RankValue::Uncertain, n}; }

// One engine's move against its run before (none: a first run).
TEST(RankMovesTest, EachEnginesMove) {
    struct Case {
        int line;
        std::optional<RankValue> before;
        RankValue now;
        RankMoves expected;
    };
    const Case cases[] = {
        {__LINE__, N(5), N(2), {1, 0, 0}},
        {__LINE__, N(2), N(5), {0, 1, 0}},
        {__LINE__, N(3), N(3), {0, 0, 0}},
        {__LINE__, kNotFound, N(9), {1, 0, 0}},
        {__LINE__, N(9), kNotFound, {0, 1, 0}},
        {__LINE__, kNotFound, kNotFound, {0, 0, 0}},
        // An unsure rank counts by its number.
        {__LINE__, Unsure(13), N(12), {1, 0, 0}},
        {__LINE__, N(12), Unsure(13), {0, 1, 0}},
        // A failed search is an error whatever came before, even on a first run.
        {__LINE__, N(1), kFailed, {0, 0, 1}},
        {__LINE__, std::nullopt, kFailed, {0, 0, 1}},
        // Nothing to move from: a failed run before, or none.
        {__LINE__, kFailed, N(4), {0, 0, 0}},
        {__LINE__, std::nullopt, N(4), {0, 0, 0}},
    };
    for (const Case& c : cases) {
        RankMoves moves;
        CountRankMove(moves, c.before ? &*c.before : nullptr, c.now);
        EXPECT_EQ(moves.up, c.expected.up) << "line " << c.line;
        EXPECT_EQ(moves.down, c.expected.down) << "line " << c.line;
        EXPECT_EQ(moves.errors, c.expected.errors) << "line " << c.line;
    }
}

RankSearchOutcome Outcome(RankValue yahoo, RankValue google, bool problem = false) {
    RankSearchOutcome o;
    o.engines[EngineYahoo].rank = yahoo;
    o.engines[EngineGoogle].rank = google;
    if (problem) o.problems.push_back(RunProblem{});
    return o;
}

LastRunCells Before(std::optional<RankValue> yahoo, std::optional<RankValue> google) {
    LastRunCells cells;
    if (yahoo) cells.found[EngineYahoo] = true, cells.rank[EngineYahoo] = *yahoo;
    if (google) cells.found[EngineGoogle] = true, cells.rank[EngineGoogle] = *google;
    return cells;
}

class AutomaticTallyTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    static constexpr std::int64_t kStart = 1797292800 + 9 * 3600;  // 2026-12-15 09:00
};

// The outcomes of a run, item by item, as the notice's counts and words.
TEST_F(AutomaticTallyTest, TheOutcomesOfARunAsTheNoticesCounts) {
    AutomaticTally tally;
    tally.queued = 3;
    tally.Add(1, Outcome(N(2), N(2)), Before(N(5), N(1)));
    tally.Add(2, Outcome(N(1), kFailed, true), Before(kNotFound, std::nullopt));
    tally.Add(3, Outcome(kNotFound, N(7)), Before(N(4), std::nullopt));
    EXPECT_EQ(tally.searched, 3);
    EXPECT_EQ(tally.moves.up, 2);
    EXPECT_EQ(tally.moves.down, 2);
    EXPECT_EQ(tally.moves.errors, 1);
    EXPECT_EQ(tally.failed, std::vector<std::int32_t>{2});
    EXPECT_EQ(ToUtf8(AutomaticSummaryText(tally, false)), "順位を確認しました：3項目（上昇2・下降2・エラー1）");
}

// A stopped run counts the items it searched: an item stopped midway is not
// one of them, though its engines that ended count their moves.
TEST_F(AutomaticTallyTest, AStoppedRunCountsOnlyTheItemsSearched) {
    AutomaticTally tally;
    tally.queued = 51;
    tally.Add(1, Outcome(N(3), N(3)), Before(N(3), N(3)));
    RankSearchOutcome midway = Outcome(kFailed, N(1), true);
    midway.stopped = true;
    midway.engines[EngineGoogle].stopped = true;
    tally.Add(2, midway, Before(std::nullopt, std::nullopt));
    EXPECT_EQ(tally.searched, 1);
    EXPECT_TRUE(tally.failed.empty());
    EXPECT_EQ(ToUtf8(AutomaticSummaryText(tally, true)),
              "順位を確認しました：51項目中1項目で停止（上昇0・下降0・エラー1）");

    AutomaticTally none;
    none.queued = 51;
    EXPECT_EQ(ToUtf8(AutomaticSummaryText(none, true)),
              "順位を確認しました：51項目中0項目で停止（上昇0・下降0・エラー0）");
}

// The falls the notice names: a sure place before and a sure outcome now;
// failed, unsure and first runs never count.
TEST(RankMovesTest, WhatCountsAsADrop) {
    struct Case {
        int line;
        std::optional<RankValue> before;
        RankValue now;
        std::optional<RankDrop::Kind> kind;
        int places;
    };
    const Case cases[] = {
        {__LINE__, N(3), N(15), RankDrop::LeftTopTen, 12},
        {__LINE__, N(10), N(11), RankDrop::LeftTopTen, 1},
        {__LINE__, N(11), N(40), RankDrop::Fell, 29},
        {__LINE__, N(2), N(9), RankDrop::Fell, 7},
        {__LINE__, N(4), kNotFound, RankDrop::OutOfRange, 0},
        {__LINE__, N(60), kNotFound, RankDrop::OutOfRange, 0},
        {__LINE__, N(9), N(9), std::nullopt, 0},
        {__LINE__, N(20), N(3), std::nullopt, 0},
        {__LINE__, kNotFound, kNotFound, std::nullopt, 0},
        {__LINE__, kNotFound, N(50), std::nullopt, 0},
        // Failed or unsure on either side, or a first run: never a move.
        {__LINE__, N(3), kFailed, std::nullopt, 0},
        {__LINE__, kFailed, N(50), std::nullopt, 0},
        {__LINE__, N(3), Unsure(40), std::nullopt, 0},
        {__LINE__, Unsure(3), N(40), std::nullopt, 0},
        {__LINE__, Unsure(3), kNotFound, std::nullopt, 0},
        {__LINE__, std::nullopt, kNotFound, std::nullopt, 0},
        {__LINE__, std::nullopt, N(90), std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const std::optional<RankDrop> drop = RankDropOf(c.before ? &*c.before : nullptr, c.now, "x");
        ASSERT_EQ(drop.has_value(), c.kind.has_value()) << "line " << c.line;
        if (!drop) continue;
        EXPECT_EQ(drop->kind, *c.kind) << "line " << c.line;
        EXPECT_EQ(drop->places, c.places) << "line " << c.line;
    }
}

// The notice's lines: the three largest drops, leaving the top ten first (to
// 「-」 before to a place), then other falls to 「-」, then by places; a fall
// narrower than the threshold is not named.
TEST_F(AutomaticTallyTest, TheNoticeNamesTheThreeLargestDrops) {
    struct Case {
        int line;
        std::vector<std::pair<RankValue, RankValue>> moves;  // before, now: one item each, on Yahoo
        int minPlaces;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {__LINE__,
         {{N(1), N(30)}, {N(5), kNotFound}, {N(20), N(90)}, {N(8), N(12)}, {N(50), kNotFound}},
         10,
         {"圏外になりました：item2", "トップ10から外れました：item1", "トップ10から外れました：item4"}},
        {__LINE__,
         {{N(20), N(90)}, {N(50), kNotFound}, {N(11), N(25)}},
         10,
         {"圏外になりました：item2", "70位下がりました：item1", "14位下がりました：item3"}},
        // Narrower than the threshold: not named; at it: named.
        {__LINE__, {{N(11), N(20)}, {N(30), N(40)}, {N(2), N(9)}}, 10, {"10位下がりました：item2"}},
        {__LINE__, {{N(11), N(20)}, {N(2), N(9)}}, 5, {"9位下がりました：item1", "7位下がりました：item2"}},
        // Failed, unsure and first runs say nothing; a rise says nothing.
        {__LINE__, {{N(1), kFailed}, {Unsure(2), N(80)}, {N(2), Unsure(80)}, {N(40), N(1)}}, 10, {}},
        // The better place lost to 「-」 is the larger fall; equal falls keep the items' order.
        {__LINE__,
         {{N(70), kNotFound}, {N(30), kNotFound}, {N(40), N(60)}, {N(40), N(60)}},
         10,
         {"圏外になりました：item2", "圏外になりました：item1", "20位下がりました：item3"}},
    };
    for (const Case& c : cases) {
        AutomaticTally tally;
        int number = 0;
        for (const auto& [before, now] : c.moves) {
            ++number;
            const std::string name = "item" + std::to_string(number);
            tally.Add(number, Outcome(now, N(1)), Before(before, std::nullopt), name);
        }
        std::vector<std::string> lines;
        for (const std::string& line : AutomaticDropLines(tally, c.minPlaces)) lines.push_back(ToUtf8(line));
        EXPECT_EQ(lines, c.expected) << "line " << c.line;
    }
}

// Google's falls count as Yahoo's do, each engine a drop of its own.
TEST_F(AutomaticTallyTest, EachEnginesFallIsADropOfItsOwn) {
    AutomaticTally tally;
    tally.Add(7, Outcome(N(15), kNotFound), Before(N(2), N(3)), "shop");
    const std::vector<std::string> lines = AutomaticDropLines(tally, 10);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(ToUtf8(lines[0]), "圏外になりました：shop");
    EXPECT_EQ(ToUtf8(lines[1]), "トップ10から外れました：shop");
}

// The tray tip, from the facts the window holds: a run under way first; in
// 自動 the next run and the last, or that the time wants looking at; in 手動
// the last run only; always whole characters within the tip's 127 bytes.
TEST_F(AutomaticTallyTest, TheTrayTipSaysWhatTheProgramKnows) {
    TrayTipFacts none;
    TrayTipFacts next;
    next.automatic = true;
    next.hasNextRun = true;
    next.nextMonth = 12;
    next.nextDay = 19;
    next.nextMinute = 9 * 60;
    TrayTipFacts both = next;
    both.hasLastRun = true;
    both.last.queued = 20;
    both.last.searched = 20;
    both.last.moves.errors = 1;
    both.lastStart = kStart + 3 * 24 * 3600 + 11 * 3600;  // 12/18 20:00
    TrayTipFacts manual = both;
    manual.automatic = false;
    TrayTipFacts stopped = both;
    stopped.lastStopped = true;
    stopped.last.queued = 51;
    stopped.last.searched = 12;
    TrayTipFacts waiting = both;
    waiting.waitingForTime = true;
    TrayTipFacts running = waiting;
    running.runPosition = 12;
    running.runItems = 51;
    const struct {
        const TrayTipFacts* facts;
        const char* tip;
    } cases[] = {
        {&none, "Kovantis"},
        {&next, "Kovantis 次回 12/19 09:00"},
        {&both, "Kovantis 次回 12/19 09:00／前回 12/18 20項目 エラー1"},
        {&manual, "Kovantis 前回 12/18 20項目 エラー1"},
        {&stopped, "Kovantis 次回 12/19 09:00／前回 12/18 51項目中12項目で停止 エラー1"},
        {&waiting, "Kovantis 自動：時刻を確認して下さい"},
        {&running, "Kovantis 実行中 12/51"},
    };
    for (const auto& c : cases) {
        const std::string tip = TrayTipText(*c.facts, 127);
        EXPECT_EQ(ToUtf8(tip), c.tip);
        EXPECT_LE(tip.size(), 127u);
    }
    // Cut short, the tip ends on a whole character: 「次」 is two bytes.
    EXPECT_EQ(ToUtf8(TrayTipText(next, 10)), "Kovantis ");
    EXPECT_EQ(ToUtf8(TrayTipText(next, 11)), "Kovantis 次");
}

}  // namespace
