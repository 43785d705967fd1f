// What an automatic run tells the user at its end: over its items and their
// engines, how many ranks went up and down against the previous run of the
// same engine and keywords, and how many ended in an error; and how many of
// its items were searched.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// A fall worth naming in the notice: a sure place before and a sure outcome
// now (a failed, unsure or first run is never one).
struct RankDrop {
    enum Kind {
        LeftTopTen,  // from the top ten to a place below it
        OutOfRange,  // from a place to 「-」
        Fell,        // down by `places`, within or below the top ten
    } kind = Fell;
    int before = 0;    // the place before
    int places = 0;    // how far it fell; for OutOfRange, 0
    std::string name;  // the item's title (Shift-JIS)
};

// The drop of one engine's outcome, if it is one: `previous` as for
// CountRankMove.
std::optional<RankDrop> RankDropOf(const RankValue* previous, const RankValue& current, std::string_view name);

// Which of two drops is the larger: whatever leaves the top ten first (to
// 「-」 before to a place), then any other fall to 「-」 (from the better place
// first), then by the places lost. Equal drops keep their order.
bool LargerDrop(const RankDrop& a, const RankDrop& b);

// The notice keeps this many of the largest drops.
constexpr std::size_t kNoticeDrops = 3;

// What an automatic run counts as its items end.
struct AutomaticTally {
    int queued = 0;    // the items it was to search
    int searched = 0;  // the items whose search ended
    RankMoves moves;
    std::vector<std::int32_t> failed;  // the numbers of the items that met a problem
    std::vector<RankDrop> drops;       // the largest drops so far, largest first, at most kNoticeDrops

    // Adds an item's end: `previous` is its run before (its engines not found
    // when there was none); `name` names the item in the notice.
    void Add(std::int32_t itemNumber, const RankSearchOutcome& outcome, const LastRunCells& previous,
             std::string_view name = {});
};

// The notice's first line and the tray icon's tip (Shift-JIS); a stopped run
// says how far it got. `start` is the run's start, as the tip shows it.
std::string AutomaticSummaryText(const AutomaticTally& tally, bool stopped);
// The notice's lines of the largest drops, largest first: every fall out of
// the top ten or to 「-」, and any other of at least `minPlaces` places.
std::vector<std::string> AutomaticDropLines(const AutomaticTally& tally, int minPlaces);
std::string AutomaticTipText(const AutomaticTally& tally, bool stopped, std::int64_t start);
