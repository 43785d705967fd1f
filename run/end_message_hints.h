// The hints at the foot of a run's end message: what the user can do about
// the kinds of cause among the run's problems.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "search/run_problem.h"

// What the user can do about a kind of cause.
enum class Hint {
    Network,          // the host was not reached
    TryLater,         // the engine did not answer, or refused for now
    ConsiderApi,      // the engine sent something other than its result page
    CheckApiKey,      // a search API's key is wrong or missing
    CheckApiAddress,  // a search API's address has no such page, or is not https
    ApiUnreadable,    // a search API's answer could not be read
    CheckApiPlan,     // a search API's allowance is used up
    CheckFolder,      // a file could not be written
};

// The hint a problem calls for; none for a problem the user need do nothing
// about (an engine's time ran out, the day's file kept beside this run's).
std::optional<Hint> HintFor(const RunProblem& problem);

// One hint (Shift-JIS) per kind present in `problems`, in the order above.
std::vector<std::string> EndMessageHints(const std::vector<RunProblem>& problems);

// The lines under the first of a run of many items' end message: at most
// `limit` short problem lines (item, engine, cause; no path), 「ほか%d件」 for
// the rest, then one hint per kind of cause (Shift-JIS).
std::vector<std::string> ManyItemsEndLines(const std::vector<RunProblem>& problems, std::size_t limit = 5);
