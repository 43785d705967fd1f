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
    int ranksFound = 0;                // engines' ranks found (a number, sure or not)

    // Adds an item's end: `previous` is its run before (its engines not found
    // when there was none); `name` names the item in the notice.
    void Add(std::int32_t itemNumber, const RankSearchOutcome& outcome, const LastRunCells& previous,
             std::string_view name = {});
};

// The notice's first line (Shift-JIS); a stopped run says how far it got.
std::string AutomaticSummaryText(const AutomaticTally& tally, bool stopped);
// The notice's lines of the largest drops, largest first: every fall out of
// the top ten or to 「-」, and any other of at least `minPlaces` places.
std::vector<std::string> AutomaticDropLines(const AutomaticTally& tally, int minPlaces);

// What the tray icon's tip tells, as values.
struct TrayTipFacts {
    // A run under way: the item being searched (from 1) of `runItems`; 0: none.
    int runPosition = 0;
    int runItems = 0;
    bool automatic = false;       // 自動 is chosen
    bool waitingForTime = false;  // 自動 with an hour or minute that is not valid
    // The next automatic run on the local clock.
    bool hasNextRun = false;
    int nextMonth = 0, nextDay = 0, nextMinute = 0;  // minute of the day
    // The last automatic run since the program started, and its start.
    bool hasLastRun = false;
    AutomaticTally last;
    bool lastStopped = false;
    std::int64_t lastStart = 0;
};
// The tip in Shift-JIS, whole characters within `maxBytes`: a run under way;
// otherwise in 自動 the next run and the last one (or that the time wants
// looking at), in 手動 the last run only.
std::string TrayTipText(const TrayTipFacts& facts, std::size_t maxBytes);
