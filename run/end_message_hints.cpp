/*
 * Turns the problems of a run into the closing lines of its end message. HintFor maps one problem
 * to at most one kind of advice, EndMessageHints merges those over the whole list and looks up
 * their texts, and ManyItemsEndLines puts shortened problem lines in front of them. Nothing is
 * kept between calls.
 */
#include "run/end_message_hints.h"

#include <cstdio>
#include <iterator>

#include "res/run_texts.h"
#include "search/problem_lines.h"

namespace {

// In the order the hints are shown.
constexpr RunTextId kHintTexts[] = {
    RunTextId::HintNetwork,      RunTextId::HintTryLater,        RunTextId::HintConsiderApi,
    RunTextId::HintCheckApiKey,  RunTextId::HintCheckApiAddress, RunTextId::HintApiUnreadable,
    RunTextId::HintCheckApiPlan, RunTextId::HintCheckFolder,
};
// The texts are looked up by the hint's number, so both lists must keep the same order. This
// compares only their lengths, and relies on CheckFolder being the last hint.
static_assert(std::size(kHintTexts) == static_cast<std::size_t>(Hint::CheckFolder) + 1);

// A search API that answers "no such page" was asked at the wrong address.
constexpr long kNotFound = 404;

}  // namespace

std::optional<Hint> HintFor(const RunProblem& problem) {
    switch (problem.kind) {
        case ProblemKind::CannotConnect:
        case ProblemKind::CertificateFailed:
            return Hint::Network;
        case ProblemKind::HttpStatus:
            // A 404 with a service named gives CheckApiAddress; a 503 from that service, or a 404
            // with no service, gives TryLater.
            if (!problem.service.empty() && problem.httpStatus == kNotFound) return Hint::CheckApiAddress;
            return Hint::TryLater;
        case ProblemKind::NoResponse:
        case ProblemKind::CommunicationError:
            return Hint::TryLater;
        case ProblemKind::NotAResultPage:
            return Hint::ConsiderApi;
        case ProblemKind::ApiKeyInvalid:
        case ProblemKind::ApiKeyMissing:
            return Hint::CheckApiKey;
        case ProblemKind::ApiUrlNotHttps:
            return Hint::CheckApiAddress;
        case ProblemKind::ApiUnreadable:
        case ProblemKind::ApiResultsUnreadable:
            return Hint::ApiUnreadable;
        case ProblemKind::ApiServiceCode:
            return Hint::TryLater;
        case ProblemKind::ApiQuotaReached:
        case ProblemKind::ApiMonthLimit:
            return Hint::CheckApiPlan;
        case ProblemKind::ResultFileNotCreated:
        case ProblemKind::PreviousResultKeptLinesLost:
        case ProblemKind::HistoryNotWritten:
            return Hint::CheckFolder;
        // Listed by name instead of under a default, so a compiler that checks switches can point
        // out a kind added later.
        case ProblemKind::TimeUp:
        case ProblemKind::PreviousResultKept:
        case ProblemKind::UnreadableLink:
        case ProblemKind::PlaceDisagrees:
            break;
    }
    return std::nullopt;
}

std::vector<std::string> EndMessageHints(const std::vector<RunProblem>& problems) {
    // One flag per hint drops duplicates: three CannotConnect and one ApiKeyMissing give two
    // lines, in table order whatever order the problems came in.
    bool present[std::size(kHintTexts)] = {};
    for (const RunProblem& problem : problems)
        if (const std::optional<Hint> hint = HintFor(problem)) present[static_cast<std::size_t>(*hint)] = true;
    std::vector<std::string> hints;
    for (std::size_t k = 0; k < std::size(kHintTexts); ++k)
        if (present[k]) hints.emplace_back(RunText(kHintTexts[k]));
    return hints;
}

std::vector<std::string> ManyItemsEndLines(const std::vector<RunProblem>& problems, std::size_t limit) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < problems.size() && i < limit; ++i) lines.push_back(ShortProblemLine(problems[i]));
    // Eight problems with a limit of 5 give five lines and a count of 3; the hints below still
    // draw on all eight.
    if (problems.size() > limit) {
        char more[64];
        std::snprintf(more, sizeof more, RunText(RunTextId::MoreProblems), static_cast<int>(problems.size() - limit));
        lines.emplace_back(more);
    }
    for (std::string& hint : EndMessageHints(problems)) lines.push_back(std::move(hint));
    return lines;
}
