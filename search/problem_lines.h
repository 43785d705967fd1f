// The texts of a rank search's problems (Shift-JIS), made from their values
// where they are shown: the end message's lines and the history's state.
#pragma once
#include <string>

#include "search/page_fetch.h"
#include "search/run_problem.h"

// Why a failed fetch failed.
PageCause FailureCause(const FetchOutcome& outcome);
// The cause as a page's line shows it.
std::string CauseText(const PageCause& cause);

// The engine as the lines name it: with the service it was asked through, if
// any ("Google（SerpApi）").
std::string EngineLabel(const char* engineName, const char* serviceName);

// The problem's line, without its item's number.
std::string ProblemText(const RunProblem& problem);
// The cause alone, short and with no path; the file concerned as shown
// (empty for a page's problem); the engine as the lines name it.
std::string ProblemCauseShort(const RunProblem& problem);
std::string ProblemFileShown(const RunProblem& problem);
std::string ProblemEngineLabel(const RunProblem& problem);
// The short line of a run of many items' end message: the item's number, the
// engine and the cause, no path.
std::string ShortProblemLine(const RunProblem& problem);
// The problem's line as the end message shows it: in a run of several items,
// the item's number in front.
std::string ProblemLine(const RunProblem& problem);
