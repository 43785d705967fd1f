#include "run/rank_moves.h"

#include <cstdio>

#include "platform/base/clock.h"
#include "platform/base/codepage932.h"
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
        if (engine.rank.HasNumber()) ++ranksFound;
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
    if (f.runPosition > 0) {
        std::snprintf(text, sizeof text, RunText(RunTextId::TrayTipRunning), f.runPosition, f.runItems);
        tip = text;
    } else if (f.automatic && f.waitingForTime) {
        tip = RunText(RunTextId::AutoRunTimeInvalidTip);
    } else {
        tip = RunText(RunTextId::TrayTipName);
        const bool next = f.automatic && f.hasNextRun;
        if (next) {
            std::snprintf(text, sizeof text, RunText(RunTextId::TrayTipNextRun), f.nextMonth, f.nextDay,
                          f.nextMinute / 60, f.nextMinute % 60);
            tip += std::string(" ") + text;
        }
        if (f.hasLastRun) tip += (next ? RunText(RunTextId::TrayTipSeparator) : " ") + LastRunText(f);
    }
    tip.resize(platform::cp932::WholeCharPrefix(tip, maxBytes));
    return tip;
}
