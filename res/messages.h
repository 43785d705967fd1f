// Every message box the program shows: its text, caption and kind, in one
// table. Call sites name an entry; a few entries are the fixed part of a text
// the caller completes (a library's name, an item, the problems of a run).
#pragma once
#include "platform/ui/dialog.h"

enum class MessageId {
    InternetLibraryMissing,    // the library's name comes first
    ManagementFileCannotOpen,  // start-up: the item file cannot be had
    SecondInstance,
    DataFolderCannotBeLocked,  // start-up: the program runs without the folder's lock
    ManagementFileLoadFailed,  // loading the item list
    ManagementFileWriteOpenFailed,
    ItemNotWritten,
    ConfirmDeleteItem,  // a format: number, item name, URL
    ConfirmDeleteAll,
    ConfirmDeleteAllAgain,
    DeletedAll,
    DeletedAllButFiles,  // the item files left follow, a line each
    ItemsNotDeleted,
    ItemNameEmpty,
    ItemNameTooLong,
    UrlEmpty,
    UrlTooLong,
    Keyword1Empty,
    Keyword1TooLong,
    Keyword2TooLong,
    Keyword3TooLong,
    NoItemToSearch,
    RunStopped,
    RunFinished,
    RunFinishedWithProblems,  // the problems follow, a line each
    // A text that can be no item's: a line break in it, or a character that
    // code page 932 has no form for (an imported line's texts).
    ItemNameLineBreak,
    ItemNameBadCharacter,
    UrlLineBreak,
    UrlBadCharacter,
    Keyword1LineBreak,
    Keyword1BadCharacter,
    Keyword2LineBreak,
    Keyword2BadCharacter,
    Keyword3LineBreak,
    Keyword3BadCharacter,
    ConfirmImportItems,              // a format: encoding, counts; the refused lines follow, a line each
    ItemsFileNotRead,                // the file's path follows
    ItemsFileNotWritten,             // the file's path follows
    StartAtLoginNotChanged,          // the login start could not be written or removed
    StartAtLoginFolderNameUnusable,  // the desktop could not start the program from its folder
    ApiUrlNotHttps,
    ApiKeyInvalid,
    ApiKeyKeptForSession,
    ApiKeyNotRemoved,
    SettingsNotWritten,
    HourInvalid,    // the automatic mode's hour field
    MinuteInvalid,  // the automatic mode's minute field
    HistoryCsvNotWritten,
    ApiLoginKeyIncomplete,  // a login without its password, or the other way round
    ConnectionTestLeft,     // a format: the service, what its key has left
    ConnectionTestFailed,   // a format: the service, why
    MonthLimitInvalid,      // a format: the service
    // The end of a run of many items: formats of the items searched, clean,
    // with an error; the short problem lines and the hints follow. Captioned
    // 確認 unless problems came and no rank was found.
    ManyItemsSearched,
    ManyItemsSearchedWithProblems,
    ManyItemsSearchedNoRank,
    ManyItemsStopped,     // a format: items queued, items searched
    ItemIntervalInvalid,  // the settings dialog's 項目間隔
    RivalHostInvalid,     // a format: the field's number
};

struct UserMessage {
    const char* text;     // UTF-8
    const char* caption;  // UTF-8
    UINT type;            // buttons, icon and default button
};

const UserMessage& UserMessageOf(MessageId id);

// The entry's text in Shift-JIS, for a caller that completes it.
const char* MessageText(MessageId id);

// Shows the entry's message over `owner`; returns IDOK or IDCANCEL.
int ShowMessage(CDialog& owner, MessageId id);
// Shows `text` (Shift-JIS, built from the entry's text) with the entry's
// caption and kind.
int ShowMessage(CDialog& owner, MessageId id, const char* text);
