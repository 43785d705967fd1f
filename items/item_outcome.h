// What an item's last search found on one engine, as values: the store keeps
// it beside the record and the list shows it. Texts are made from it only
// where they are shown.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The engines an item has an outcome on, as ItemRecord::lastRank counts them.
constexpr int kOutcomeEngines = 2;

// An engine's rank for an item.
struct RankValue {
    enum Kind {
        Number,     // found at `number`
        Uncertain,  // found at `number`, but a page before it failed: it may stand higher
        NotFound,   // not within the entries searched, every page of them checked
        Failed,     // not found, and pages were left unchecked
    } kind = Failed;
    int number = 0;  // for Number and Uncertain
    // Number and Uncertain compare by their number ("13?" counts as 13).
    bool HasNumber() const { return kind == Number || kind == Uncertain; }
    bool operator==(const RankValue&) const = default;
};

// An engine's last outcome for an item as the list shows it.
struct ShownOutcome {
    bool known = false;                // false: no run of the engine is known
    std::optional<std::string> total;  // the total's digits; none when none was read
    RankValue rank;
    bool operator==(const ShownOutcome&) const = default;
};

struct ItemOutcomes {
    ShownOutcome engines[kOutcomeEngines];
    // The run before the last on each engine, of the same keywords (for 前回比);
    // not known when there was none.
    ShownOutcome previous[kOutcomeEngines];
    // When the item last ran on either engine, as the number YYYYMMDDHHMM of
    // the run's local start; 0 when it has not run.
    std::int64_t lastRun = 0;
};
