// The lines a rank search adds to the end message (Shift-JIS): a page that
// failed and why, the pages left out when an engine's time ran out, result
// files that could not be made or could not replace the day's file.
#pragma once
#include <string>

#include "search/page_fetch.h"
#include "search/result_source.h"

// Why a failed page failed, as the line shows it.
std::string FailureCause(const FetchOutcome& outcome);
// The cause of an answer whose service said it failed with its own `code`.
std::string ServiceCodeCause(long code);
// The cause of a page that came back but is no result page.
std::string NotAResultPageCause();

// The engine as the lines name it: with the service it was asked through, if
// any ("Google（SerpApi）").
std::string EngineLabel(const char* engineName, const char* serviceName);

// The page that holds the entries after `pageOffset` failed for `cause`.
std::string FailedPageLine(const char* engineName, int pageOffset, const std::string& cause);
// The same for an answer that stands for `count` results from there.
std::string FailedRangeLine(const char* engineName, int pageOffset, int count, const std::string& cause);

// What a note about a page that did not fail says, as its line shows it.
std::string PageNoteCause(PageNote note);

// The pages from the entry after `pageOffset` on were not asked for: the
// engine's time ran out.
std::string TimeUpLine(const char* engineName, int pageOffset);

// `path` (file-system bytes) could not be created or given its name.
std::string ResultFileProblemLine(const std::string& path);

// The day's file at `dayPath` kept its results; this run's went to `path`.
std::string PreviousResultKeptLine(const std::string& dayPath, const std::string& path);
// The day's file was kept and this run's lines could be written nowhere.
std::string PreviousResultKeptLinesLostLine(const std::string& dayPath);
