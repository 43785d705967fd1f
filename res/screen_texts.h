// The words on the program's screens besides its dialog templates and
// message boxes: list headings, captions, the history's signs, and the words
// the platform shows for the program. Call sites name an entry.
#pragma once
#include "platform/ui/ui_texts.h"

enum class ScreenText {
    // The main window's item list.
    ItemColumnNumber,
    ItemColumnTitle,
    ItemColumnUrl,
    ItemColumnKeyword1,
    ItemColumnKeyword2,
    ItemColumnKeyword3,
    ItemColumnYahooTotal,
    ItemColumnYahooRank,
    ItemColumnGoogleTotal,
    ItemColumnGoogleRank,
    // The item dialog: its caption and its OK button in each mode.
    ItemDialogEditCaption,
    ItemDialogEditButton,
    ItemDialogDeleteCaption,
    ItemDialogDeleteButton,
    ItemDialogNewCaption,
    ItemDialogNewButton,
    // The history window: its heading's pieces and its list.
    HistoryHeadingNumber,  // before the item's number
    HistoryHeadingSeparator,
    HistoryColumnDateTime,
    HistoryColumnEngine,
    HistoryColumnKeywords,
    HistoryColumnTotal,
    HistoryColumnRank,
    HistoryColumnChange,
    HistoryColumnState,
    RankSame,  // the change from the previous run
    RankUp,    // the number of places follows
    RankDown,
    KeywordsOpen,  // around the keywords in the chart's legend
    KeywordsClose,
    HistoryTipSeparator,  // between a word and its value in a point's tip
    HistoryCsvHeader,     // the exported file's first line
    HistoryCsvCaption,    // the save dialog of 「CSV出力...」
    HistoryCsvFilter,
    // Shown by the platform.
    ChartEmpty,
    ChartOutOfRange,
    EditUndo,
    EditCut,
    EditCopy,
    EditPaste,
    EditDelete,
    EditSelectAll,
    CancelButton,
    // The sources dialog: what it says of each service's key.
    ApiKeySet,
    ApiKeyNotSet,
    ApiKeyFromEnvironment,  // a format: the variable's name
    ApiKeyForSession,
    ApiKeyToBeRemoved,
    // Where the keys are kept, with a store and without one.
    ApiKeysInStore,
    ApiKeysForSessionOnly,
    // What the desktop's key manager shows for each stored key.
    SerpApiKeyLabel,
    SearchApiKeyLabel,
    // A format: in place of the chart when the item's runs all lie before the
    // days shown; the newest run's date.
    ChartNoneInRange,
    DataForSeoKeyLabel,
    HistoryColumnDepth,  // the history table's column of the results each run's pages covered
    // A format: the main window's caption while the items after the first
    // screen are still being read; the window's own caption.
    ItemsLoadingCaption,
    // The label of the fewest places a fall the automatic run's notice names.
    MoveAlertPlacesLabel,
    // A format: a point's tip for 「-」 when the depth searched is known.
    HistoryNotWithinDepth,
    // A format: beside a service's monthly limit in the sources dialog, the
    // most a run of every item can be billed and this month's count so far.
    ServiceSpendLine,
    // The item list while it has no item: how to fill it.
    ItemListEmptyHelp,
    // The list of a run's problems: its headings.
    RunProblemColumnItem,
    RunProblemColumnEngine,
    RunProblemColumnCause,
    RunProblemColumnFile,
    // The item list's 前回比 and last-run columns.
    ItemColumnYahooChange,
    ItemColumnGoogleChange,
    ItemColumnLastRun,
    // 前回比: the engine's first sure run; a place became 「-」; 「-」 became a place.
    RankNew,
    RankDropped,
    RankEntered,
    // A format: the item's last run in the list, month, day, hour, minute.
    ItemLastRunFormat,
};

// The entry in UTF-8, as written here.
const char* ScreenTextUtf8(ScreenText id);
// The entry in Shift-JIS, as the screens take it.
const char* ScreenTextSjis(ScreenText id);

namespace res {
// The platform's own words, in Shift-JIS.
const platform::UiTexts& PlatformTexts();
}  // namespace res
