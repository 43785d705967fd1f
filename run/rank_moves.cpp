#include "run/rank_moves.h"

#include <cstdio>

#include "platform/base/clock.h"
#include "res/run_texts.h"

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

void AutomaticTally::Add(std::int32_t itemNumber, const RankSearchOutcome& outcome, const LastRunCells& previous) {
    for (int e = 0; e < kEngineCount; ++e) {
        const EngineOutcome& engine = outcome.engines[e];
        if (engine.stopped) continue;
        // A first run of the engine and keywords has nothing to move from,
        // but an error is one all the same: a failed first run never reads as clean.
        CountRankMove(moves, previous.found[e] ? &previous.rank[e] : nullptr, engine.rank);
    }
    if (outcome.stopped) return;
    ++searched;
    if (!outcome.problems.empty()) failed.push_back(itemNumber);
}

std::string AutomaticSummaryText(const AutomaticTally& tally, bool stopped) {
    char text[256];
    if (stopped)
        std::snprintf(text, sizeof text, RunText(RunTextId::AutoRunStoppedSummary), tally.queued, tally.searched,
                      tally.moves.up, tally.moves.down, tally.moves.errors);
    else
        std::snprintf(text, sizeof text, RunText(RunTextId::AutoRunSummary), tally.queued, tally.moves.up,
                      tally.moves.down, tally.moves.errors);
    return text;
}

std::string AutomaticTipText(const AutomaticTally& tally, bool stopped, std::int64_t start) {
    const platform::LocalDateTime t = platform::LocalDateTimeOf(start);
    char text[256];
    if (stopped)
        std::snprintf(text, sizeof text, RunText(RunTextId::AutoRunStoppedTip), t.month, t.day, t.hour, t.minute,
                      tally.queued, tally.searched, tally.moves.errors);
    else
        std::snprintf(text, sizeof text, RunText(RunTextId::AutoRunTip), t.month, t.day, t.hour, t.minute, tally.queued,
                      tally.moves.errors);
    return text;
}
