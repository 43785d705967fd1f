/*
 * Compares each engine's rank with the one from the item's previous run and words the result for
 * an automatic run's summary, its alert lines and the tray tip. AutomaticTally::Add takes one
 * item's outcome at a time, feeding the move counts and a short sorted list of the worst drops.
 * The text functions afterwards only read what was gathered. RankDropOf decides what counts as a
 * drop and LargerDrop which one matters more, so the list's order rests on both.
 */
#include "run/rank_moves.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <tuple>
#include <utility>

#include "platform/base/clock.h"
#include "platform/base/codepage932.h"
#include "res/run_texts.h"

// A failure is counted before the previous rank is looked at, so it needs none. Otherwise a
// smaller number is a move up: 8 to 5 adds to `up`, 5 to 8 to `down`, and 5 to 5 to neither.
// NotFound ranks below every number, and NotFound twice is no move.
void CountRankMove(RankMoves& moves, const RankValue* previous, const RankValue& now) {
    if (now.kind == RankValue::Failed) {
        ++moves.errors;
        return;
    }
    if (previous == nullptr) return;
    const RankValue& before = *previous;
    if (before.HasNumber() && now.HasNumber()) {
        if (now.number < before.number) ++moves.up;
        if (now.number > before.number) ++moves.down;
    } else if (before.kind == RankValue::NotFound && now.HasNumber()) {
        ++moves.up;
    } else if (before.HasNumber() && now.kind == RankValue::NotFound) {
        ++moves.down;
    }
}

std::optional<RankDrop> RankDropOf(const RankValue* previous, const RankValue& now, std::string_view name) {
    // Only a sure place before and a sure outcome now say the item fell.
    if (previous == nullptr || previous->kind != RankValue::Number) return std::nullopt;
    const int before = previous->number;
    // There is no number now to subtract from, so the places stay 0 and LargerDrop sorts this kind
    // by `before` instead.
    if (now.kind == RankValue::NotFound) return RankDrop{RankDrop::OutOfRange, before, 0, std::string(name)};
    if (now.kind != RankValue::Number || now.number <= before) return std::nullopt;
    // From 10 to 11 is LeftTopTen though it is one place; 3 to 9 and 11 to 30 are both Fell, by 6
    // and 19.
    const RankDrop::Kind kind = before <= 10 && now.number > 10 ? RankDrop::LeftTopTen : RankDrop::Fell;
    return RankDrop{kind, before, now.number - before, std::string(name)};
}

bool LargerDrop(const RankDrop& a, const RankDrop& b) {
    const auto key = [](const RankDrop& d) {
        const bool fromTopTen = d.kind == RankDrop::LeftTopTen || (d.kind == RankDrop::OutOfRange && d.before <= 10);
        // To 「-」, the better the place it had, the larger the fall.
        const int size = d.kind == RankDrop::OutOfRange ? -d.before : d.places;
        // Smaller tuples sort first: drops out of the top ten, then within each group those to no
        // place at all, then by size. Out of range from 4 gives (0, 0, 4), from 9 (0, 0, 9), 3 to
        // 12 gives (0, 1, -9), and 20 to 35 gives (1, 1, -15), which is their order in the list.
        return std::make_tuple(fromTopTen ? 0 : 1, d.kind == RankDrop::OutOfRange ? 0 : 1, -size);
    };
    return key(a) < key(b);
}

void AutomaticTally::Add(std::int32_t itemNumber, const RankSearchOutcome& outcome, const LastRunCells& previous,
                         std::string_view name) {
    for (int e = 0; e < kEngineCount; ++e) {
        const EngineOutcome& engine = outcome.engines[e];
        if (engine.stopped) continue;
        // A first run of the engine and keywords has nothing to move from,
        // but an error is one all the same: a failed first run never reads as clean.
        const RankValue* before = previous.found[e] ? &previous.rank[e] : nullptr;
        CountRankMove(moves, before, engine.rank);
        // Only the largest few are kept: a run of many items holds no list of them all.
        if (std::optional<RankDrop> drop = RankDropOf(before, engine.rank, name)) {
            // upper_bound puts a drop after its equals, so on a tie the one added earlier stays
            // when the list is full. The search needs `drops` sorted by LargerDrop at all times.
            const auto at = std::upper_bound(drops.begin(), drops.end(), *drop, LargerDrop);
            if (at - drops.begin() < static_cast<std::ptrdiff_t>(kNoticeDrops)) drops.insert(at, std::move(*drop));
            if (drops.size() > kNoticeDrops) drops.pop_back();
        }
        if (engine.rank.HasNumber()) ++ranksFound;
    }
    // The engines that finished before a stop have already been counted above; the item itself
    // counts neither as searched nor as failed.
    if (outcome.stopped) return;
    ++searched;
    // Once per item, however many problems it had.
    if (!outcome.problems.empty()) failed.push_back(itemNumber);
}

std::string AutomaticSummaryText(const AutomaticTally& tally, bool stopped) {
    char text[256];
    // The stopped text takes one number more, the items searched, as its second; each format must
    // match its argument list in count and order.
    if (stopped)
        std::snprintf(text, sizeof text, RunText(RunTextId::AutoRunStoppedSummary), tally.queued, tally.searched,
                      tally.moves.up, tally.moves.down, tally.moves.errors);
    else
        std::snprintf(text, sizeof text, RunText(RunTextId::AutoRunSummary), tally.queued, tally.moves.up,
                      tally.moves.down, tally.moves.errors);
    return text;
}

std::vector<std::string> AutomaticDropLines(const AutomaticTally& tally, int minPlaces) {
    // The drops kept are the largest; those too small to name are the last of them.
    std::vector<std::string> lines;
    for (const RankDrop& drop : tally.drops) {
        // The minimum applies to plain falls alone: leaving the top ten or the range is told even
        // for a single place.
        if (drop.kind == RankDrop::Fell && drop.places < minPlaces) continue;
        // Room for the longest name a record holds, and the words around it.
        std::string text(drop.name.size() + 128, '\0');
        int length = 0;
        switch (drop.kind) {
            case RankDrop::LeftTopTen:
                length =
                    std::snprintf(text.data(), text.size(), RunText(RunTextId::AlertLeftTopTen), drop.name.c_str());
                break;
            case RankDrop::OutOfRange:
                length =
                    std::snprintf(text.data(), text.size(), RunText(RunTextId::AlertOutOfRange), drop.name.c_str());
                break;
            case RankDrop::Fell:
                length = std::snprintf(text.data(), text.size(), RunText(RunTextId::AlertFell), drop.places,
                                       drop.name.c_str());
                break;
        }
        // snprintf returns the length it wanted, which may exceed the buffer, or a negative number
        // on error. The clamp keeps the text within what was written, drops the zero padding, and
        // turns an error into an empty line.
        text.resize(static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(text.size()) - 1)));
        lines.push_back(std::move(text));
    }
    return lines;
}

namespace {

std::string LastRunText(const TrayTipFacts& f) {
    const platform::LocalDateTime t = platform::LocalDateTimeOf(f.lastStart);
    char text[256];
    if (f.lastStopped)
        std::snprintf(text, sizeof text, RunText(RunTextId::AutoRunStoppedTip), t.month, t.day, f.last.queued,
                      f.last.searched, f.last.moves.errors);
    else
        std::snprintf(text, sizeof text, RunText(RunTextId::AutoRunTip), t.month, t.day, f.last.queued,
                      f.last.moves.errors);
    return text;
}

}  // namespace

std::string TrayTipText(const TrayTipFacts& f, std::size_t maxBytes) {
    std::string tip;
    char text[256];
    // A run under way hides everything else, and an invalid time in automatic mode comes next;
    // only otherwise are the next and last runs told.
    if (f.runPosition > 0) {
        std::snprintf(text, sizeof text, RunText(RunTextId::TrayTipRunning), f.runPosition, f.runItems);
        tip = text;
    } else if (f.automatic && f.waitingForTime) {
        tip = RunText(RunTextId::AutoRunTimeInvalidTip);
    } else {
        tip = RunText(RunTextId::TrayTipName);
        const bool next = f.automatic && f.hasNextRun;
        if (next) {
            // The minute of the day is split for display: 545 gives 9 and 5.
            std::snprintf(text, sizeof text, RunText(RunTextId::TrayTipNextRun), f.nextMonth, f.nextDay,
                          f.nextMinute / 60, f.nextMinute % 60);
            tip += std::string(" ") + text;
        }
        // The separator is needed only between two parts; without a next run, a space follows the
        // name.
        if (f.hasLastRun) tip += (next ? RunText(RunTextId::TrayTipSeparator) : " ") + LastRunText(f);
    }
    // Code page 932 has two-byte characters, so the cut must fall between whole ones or the tip
    // could end in half a character.
    tip.resize(platform::cp932::WholeCharPrefix(tip, maxBytes));
    return tip;
}
