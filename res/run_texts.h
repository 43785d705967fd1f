// The texts a rank search shows: why a page failed, the lines it adds to the
// end message, and the rank cell's word for a search that could not tell. In
// one table; call sites name an entry. Entries marked as a format are printf
// formats the caller completes.
#pragma once

enum class RunTextId {
    CannotConnect,                // a page's cause: the host was not reached
    NoResponse,                   // a page's cause: a time limit ran out
    CommunicationError,           // a page's cause: any other transport failure
    HttpStatus,                   // a format: the status of a page the engine refused
    NotAResultPage,               // a page's cause: it holds no total, no entry and no "nothing found"
    FailedPage,                   // a format: engine, first and last entry of the page, cause
    TimeUp,                       // a format: engine, the first entry not asked for
    ResultFileNotCreated,         // the file's path follows
    PreviousResultKept,           // a format: the day's file, the file this run's lines went to
    PreviousResultKeptLinesLost,  // a format: the day's file, kept; this run's lines went nowhere
    RankError,                    // the error word: the rank of a search that could not tell, an error's count
    RankNotFound,                 // the rank when every page searched was checked and the item is not there
    HistoryNotWritten,            // the history file's path follows
    MoreProblems,                 // a format: how many lines of the end message were left out
    ApiKeyInvalid,                // a page's cause: the service refused the key
    ApiQuotaReached,              // a page's cause: the key's searches are used up
    ApiUnreadable,                // a page's cause: the answer was not JSON
    ApiKeyMissing,                // an engine's cause: no key for its service
    ApiUrlNotHttps,               // an engine's cause: the service's address is not https
    CertificateFailed,            // a page's cause: the server's certificate was not verified
    EngineWithService,            // a format: engine, the service it was asked through
    StateNormalWithService,       // a format: the history's state after a clean run through a service
    // The end message's hints: what the user can do about a kind of cause.
    HintNetwork,            // the host was not reached
    HintTryLater,           // the engine did not answer, or refused for now
    HintConsiderApi,        // the engine sent something other than its result page
    HintCheckApiKey,        // a search API's key is wrong or missing
    HintCheckApiPlan,       // a search API's allowance is used up
    HintCheckFolder,        // a result file or the history file could not be written
    AutoRunSummary,         // a format: items, ranks up, ranks down, errors of an automatic run
    AutoRunTip,             // a format: month, day, items, errors of the last automatic run
    AutoRunTimeInvalidTip,  // the tray tip while the automatic mode waits for a valid hour and minute
    HintCheckApiAddress,    // a search API's address answered that it has no such page
    HintApiUnreadable,      // a search API's answer could not be read
    // Formats of an automatic run that was stopped: items queued, items searched, then as above.
    AutoRunStoppedSummary,
    AutoRunStoppedTip,     // month, day, items queued, items searched, errors
    StateNormal,           // the history's state after a clean run of the result pages
    ApiResultsUnreadable,  // a page's cause: a total above zero without results, or results without links
    UnreadableLink,        // a page's note: a wrapped link without its target
    PlaceDisagrees,        // a page's note: the service placed the item's entry elsewhere than it was counted
    ApiServiceCode,        // a format: a page's cause: the service's own status code
    SerpApiSearchesLeft,   // a format: the searches left this month and in all (long long)
    DataForSeoBalance,     // a format: the account's balance in dollars (double)
    ApiMonthLimit,         // a format: a page's cause: the service's limit this month (long)
    // Formats of the automatic run's notice naming an item that fell: the item's name.
    AlertLeftTopTen,
    AlertOutOfRange,
    AlertFell,  // the places it fell, then the name
    // The tray icon's tip: the program's name, a run under way (item, items),
    // the next automatic run (month, day, hour, minute), and between the
    // next run and the last.
    TrayTipName,
    TrayTipRunning,
    TrayTipNextRun,
    TrayTipSeparator,
    // The short causes of a run of many items' end message, with no path.
    ShortTimeUp,
    ShortResultFileNotCreated,
    ShortPreviousResultKept,
    ShortHistoryNotWritten,
    ShortProblemSeparator,  // between the item and engine and the cause
    DepthNote,              // a format: the depth a run of many items looked to, below the full one
};

// The entry's text as written in the table (UTF-8).
const char* RunTextUtf8(RunTextId id);

// The entry's text in Shift-JIS, as the run shows it.
const char* RunText(RunTextId id);
