// A problem a rank search met, as a value: its kind of cause and what it
// concerns. The end message's lines, the history's state and the hints are
// made from it where they are shown; nothing reads them back.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "search/engines.h"

enum class ProblemKind {
    // Why a page failed.
    CannotConnect,         // the host was not reached
    NoResponse,            // a time limit ran out
    CertificateFailed,     // the server's certificate was not verified
    CommunicationError,    // any other transport failure
    HttpStatus,            // the server refused with `httpStatus`
    NotAResultPage,        // it holds no total, no entry and no "nothing found"
    ApiKeyInvalid,         // the service refused the key
    ApiQuotaReached,       // the key's searches are used up
    ApiUnreadable,         // the service's answer could not be read
    ApiKeyMissing,         // no key for the service
    ApiUrlNotHttps,        // the service's address is not https
    ApiResultsUnreadable,  // a total above zero without results, or results without links
    ApiServiceCode,        // the service failed with its own `code`
    ApiMonthLimit,         // the service's count this month would pass its limit, `code`
    // A page that did not fail, but makes the rank counted from it unsure.
    UnreadableLink,  // a result's link was a wrapper without its target
    PlaceDisagrees,  // the service placed the item's entry neither at its count nor at its place on the page
    // An engine's pages left out.
    TimeUp,  // the engine's time ran out before the page from `first` on
    // The files.
    ResultFileNotCreated,         // `path` could not be created or given its name
    PreviousResultKept,           // the day's file `path` kept; this run's lines went to `writtenTo`
    PreviousResultKeptLinesLost,  // the day's file `path` kept; this run's lines could be written nowhere
    HistoryNotWritten,            // the history file `path` took no line
};

// Why a page failed.
struct PageCause {
    ProblemKind kind = ProblemKind::CommunicationError;
    long httpStatus = 0;  // for HttpStatus
    long code = 0;        // for ApiServiceCode; the limit for ApiMonthLimit
};

struct RunProblem {
    ProblemKind kind = ProblemKind::CommunicationError;
    Engine engine = EngineYahoo;
    std::string service;  // the search API the pages came through; empty for the result pages
    int first = 0;        // the first result number of the page concerned
    int last = 0;         // and its last (a failed page)
    long httpStatus = 0;
    long code = 0;          // ApiServiceCode: the service's own code
    std::string path;       // the file concerned (file-system bytes), never a request's address
    std::string writtenTo;  // PreviousResultKept: where this run's lines went
    // In a run of several items, the item the line is about.
    std::optional<std::int32_t> itemNumber;
};
