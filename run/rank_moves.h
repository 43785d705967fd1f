// What an automatic run tells the user at its end: over its items and their
// engines, how many ranks went up and down against the previous run of the
// same engine and keywords, and how many ended in an error; and how many of
// its items were searched.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "items/item_outcome.h"
#include "search/rank_history.h"
#include "search/rank_search.h"

struct RankMoves {
    int up = 0;
    int down = 0;
    int errors = 0;
};

// Adds one engine's outcome: `previous` is the rank of the run before
// (nullptr when there was none), `current` this run's. A number counts as up
// from not found, not found counts as down from a number, an unsure 13 counts
// as 13; a failed search counts as an error whatever came before.
void CountRankMove(RankMoves& moves, const RankValue* previous, const RankValue& current);

// What an automatic run counts as its items end.
struct AutomaticTally {
    int queued = 0;    // the items it was to search
    int searched = 0;  // the items whose search ended
    RankMoves moves;
    std::vector<std::int32_t> failed;  // the numbers of the items that met a problem

    // Adds an item's end: `previous` is its run before (its engines not found
    // when there was none).
    void Add(std::int32_t itemNumber, const RankSearchOutcome& outcome, const LastRunCells& previous);
};

// The notice's first line and the tray icon's tip (Shift-JIS); a stopped run
// says how far it got. `start` is the run's start, as the tip shows it.
std::string AutomaticSummaryText(const AutomaticTally& tally, bool stopped);
std::string AutomaticTipText(const AutomaticTally& tally, bool stopped, std::int64_t start);
