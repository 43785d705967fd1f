/*
 * Turns a message number into a message box. A compile-time table holds a UTF-8 text, a UTF-8
 * caption and the box's button and icon flags for each number, and the number itself is the index,
 * so a lookup is one array access. Compile-time checks keep table and enumeration in step, because
 * nothing is checked at run time. Strings become Shift-JIS only on the way out. A caller either
 * shows an entry as it stands, or fetches its text, completes it and hands the result back with
 * the same number.
 */
#include "res/messages.h"

#include <cstddef>

#include "platform/base/codepage932.h"

namespace {

// A question defaults to キャンセル, so that Enter never confirms a deletion.
constexpr UINT kAsk = MB_OKCANCEL | MB_DEFBUTTON2;

// One row of the table. A lookup goes by position and doesn't read `id`, which is there so that
// InOrder can prove the row sits where its number points. Placeholders in a text go out unfilled,
// and the caller's arguments must match them in type and order: ConfirmDeleteItem takes an int and
// then two strings, and its %07d turns 12 into 0000012.
struct Entry {
    MessageId id;
    UserMessage message;
};

// clang-format off
constexpr Entry kMessages[] = {
    {MessageId::InternetLibraryMissing,        {"が見つかりませんでした。", "エラー", MB_OK | MB_ICONERROR}},
    {MessageId::ManagementFileCannotOpen,      {"管理ファイルをオープンできません。", "システムエラー", MB_OK | MB_ICONERROR}},
    {MessageId::SecondInstance,                {"Kovantisを既に起動済です。", "二重起動エラー", MB_OK | MB_ICONERROR}},
    {MessageId::DataFolderCannotBeLocked,
     {"データフォルダーをロックできません。同じフォルダーで二つ同時に起動しないでください。", "エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::ManagementFileLoadFailed,      {"管理ファイルをオープンできませんでした。", "システムエラー", MB_OK | MB_ICONERROR}},
    {MessageId::ManagementFileWriteOpenFailed, {"管理ファイルをライトオープンできませんでした。", "システムエラー", MB_OK | MB_ICONERROR}},
    {MessageId::ItemNotWritten,                {"管理ファイルに書き込めませんでした。", "システムエラー", MB_OK | MB_ICONERROR}},
    {MessageId::ConfirmDeleteItem,
     {" 管理No.：［%07d］\r\n 項目名  ：［%s］\r\n URL     ：［%s］\r\nを削除してよろしいでしょうか？", "確認", kAsk | MB_ICONQUESTION}},
    {MessageId::ConfirmDeleteAll,              {"項目とデータを全て削除します。\r\n全て削除してよろしいでしょうか？", "確認", kAsk | MB_ICONQUESTION}},
    {MessageId::ConfirmDeleteAllAgain,         {"項目ファイル（KOVANTIS.bin）と、番号の付いたデータファイル（0000001.csv など）を削除します。\r\n検索結果のファイル（日付の付いた .csv）と順位の履歴（KOVANTIS_history.csv）は残ります。\r\n実行してよろしいでしょうか？", "再確認", kAsk | MB_ICONWARNING}},
    {MessageId::DeletedAll,                    {"全て削除しました。", "確認", MB_OK | MB_ICONINFORMATION}},
    {MessageId::DeletedAllButFiles,            {"全て削除しましたが、次のファイルは削除できませんでした。", "確認", MB_OK | MB_ICONWARNING}},
    {MessageId::ItemsNotDeleted,               {"項目を削除できませんでした。", "エラー", MB_OK | MB_ICONERROR}},
    {MessageId::ItemNameEmpty,                 {"項目名が入力されていません。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::ItemNameTooLong,               {"項目名は１２７文字以内で入力して下さい。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::UrlEmpty,                      {"ＵＲＬが入力されていません。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::UrlTooLong,                    {"ＵＲＬは１２７文字以内で入力して下さい。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::Keyword1Empty,                 {"キーワード１が入力されていません。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::Keyword1TooLong,               {"キーワード１は１２７文字以内で入力して下さい。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::Keyword2TooLong,               {"キーワード２は１２７文字以内で入力して下さい。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::Keyword3TooLong,               {"キーワード３は１２７文字以内で入力して下さい。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::NoItemToSearch,                {"検索する項目が登録されていません。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::RunStopped,                    {"検索処理を停止しました。", "確認", MB_OK | MB_ICONINFORMATION}},
    {MessageId::RunFinished,                   {"検索処理は正常に終了しました。", "確認", MB_OK | MB_ICONINFORMATION}},
    {MessageId::RunFinishedWithProblems,       {"検索処理は終了しましたが、次の問題がありました。", "エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::ItemNameLineBreak,             {"項目名に改行が含まれています。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::ItemNameBadCharacter,          {"項目名に使えない文字が含まれています。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::UrlLineBreak,                  {"ＵＲＬに改行が含まれています。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::UrlBadCharacter,               {"ＵＲＬに使えない文字が含まれています。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::Keyword1LineBreak,             {"キーワード１に改行が含まれています。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::Keyword1BadCharacter,          {"キーワード１に使えない文字が含まれています。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::Keyword2LineBreak,             {"キーワード２に改行が含まれています。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::Keyword2BadCharacter,          {"キーワード２に使えない文字が含まれています。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::Keyword3LineBreak,             {"キーワード３に改行が含まれています。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::Keyword3BadCharacter,          {"キーワード３に使えない文字が含まれています。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::ConfirmImportItems,
     {"%sのファイルです。\r\n%d件を登録します。%d件は登録済みのため飛ばします。%d件は登録できません。", "確認", kAsk | MB_ICONQUESTION}},
    {MessageId::ItemsFileNotRead,              {"次のファイルを読み込めませんでした。", "エラー", MB_OK | MB_ICONERROR}},
    {MessageId::ItemsFileNotWritten,           {"次のファイルに書き込めませんでした。", "エラー", MB_OK | MB_ICONERROR}},
    {MessageId::StartAtLoginNotChanged,        {"ログイン時に起動する設定を変更できませんでした。", "エラー", MB_OK | MB_ICONERROR}},
    {MessageId::StartAtLoginFolderNameUnusable,
     {"ログイン時に起動する設定を変更できませんでした。\r\nフォルダー名に使えない文字が含まれています。別のフォルダーに移して下さい。", "エラー", MB_OK | MB_ICONERROR}},
    {MessageId::ApiUrlNotHttps,                {"APIのURLはhttpsで指定してください", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::ApiKeyInvalid,                 {"APIキーは半角の英数字と記号で、1000文字以内で入力して下さい。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::ApiKeyKeptForSession,
     {"APIキーを秘密情報の保管場所に保存できませんでした。\r\nこのセッションの間だけ保持します。", "エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::ApiKeyNotRemoved,              {"APIキーを秘密情報の保管場所から削除できませんでした。", "エラー", MB_OK | MB_ICONERROR}},
    {MessageId::SettingsNotWritten,            {"設定ファイルに書き込めませんでした。", "システムエラー", MB_OK | MB_ICONERROR}},
    {MessageId::HourInvalid,                   {"時は0～23の数字で入力して下さい。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::MinuteInvalid,                 {"分は0～59の数字で入力して下さい。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::HistoryCsvNotWritten,          {"CSVファイルに書き込めませんでした。\r\n保存先のフォルダーと空き容量を確認してください。", "エラー", MB_OK | MB_ICONERROR}},
    {MessageId::ApiLoginKeyIncomplete,         {"ログインとパスワードは両方とも入力して下さい。ログインに「:」は使えません。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::ConnectionTestLeft,            {"%s：OK（%s）", "確認", MB_OK | MB_ICONINFORMATION}},
    {MessageId::ConnectionTestFailed,          {"%s：%s", "エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::MonthLimitInvalid,             {"%sの月の上限は0～99999999の数字で入力するか、空欄にして下さい。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::ManyItemsSearched,             {"%d項目を検索しました（正常%d・エラー%d）", "確認", MB_OK | MB_ICONINFORMATION}},
    {MessageId::ManyItemsSearchedWithProblems, {"%d項目を検索しました（正常%d・エラー%d）", "確認", MB_OK | MB_ICONWARNING}},
    {MessageId::ManyItemsSearchedNoRank,       {"%d項目を検索しました（正常%d・エラー%d）", "エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::ManyItemsStopped,              {"検索処理を停止しました（%d項目中%d項目）。", "確認", MB_OK | MB_ICONINFORMATION}},
    {MessageId::ItemIntervalInvalid,           {"項目間隔は0～600の数字で入力して下さい。", "入力エラー", MB_OK | MB_ICONWARNING}},
    {MessageId::RivalHostInvalid,              {"競合%dはホスト名（例：example.jp）で入力するか、空欄にして下さい。", "入力エラー", MB_OK | MB_ICONWARNING}},
};
// clang-format on

// The table is indexed by the entry's number: every entry sits at its place.
constexpr bool InOrder() {
    // Runs in the compiler. Swapping two rows, repeating one or leaving one out in the middle puts
    // some row at a wrong position. ManagementFileCannotOpen has number 1, for example, so another
    // id in the second row ends the loop at k = 1 and the build fails.
    for (std::size_t k = 0; k < std::size(kMessages); ++k) {
        // A scoped enumeration doesn't convert to a number by itself, hence the cast. The
        // enumerators have no explicit values, so they count up from 0 without gaps, just as
        // positions do; giving one a value of its own would break this.
        if (static_cast<std::size_t>(kMessages[k].id) != k) return false;
    }
    // Also reached when rows are missing at the end: without the last row, the 57 that remain
    // would still match 0 to 56. The size check covers that case.
    return true;
}
static_assert(InOrder(), "kMessages lists every MessageId in its order");
// RivalHostInvalid is 57, so the table needs 58 rows. When a message is added behind it, the new
// last name belongs here: otherwise a forgotten row would pass both checks, and looking it up
// would read past the table.
static_assert(std::size(kMessages) == static_cast<std::size_t>(MessageId::RivalHostInvalid) + 1);

}  // namespace

// There is no range check, so `id` has to be a real enumerator and not a number cast from
// elsewhere. The reference points into the constant table: it stays valid for the whole run and
// nobody frees it.
const UserMessage& UserMessageOf(MessageId id) { return kMessages[static_cast<std::size_t>(id)].message; }

// Leaves %d and %s in place for the caller's printf-style call. The conversion can't add a false
// placeholder: in code page 932 the second byte of a character is 0x40 or above, while '%' is
// 0x25.
const char* MessageText(MessageId id) { return platform::Sjis(UserMessageOf(id).text); }

// For entries that are complete as they stand. Nothing on this path fills in a format, so those
// entries have to be completed from MessageText first and passed to the other overload.
int ShowMessage(CDialog& owner, MessageId id) { return ShowMessage(owner, id, MessageText(id)); }

// The id decides caption, buttons and icon, while `text` takes the place of the entry's own text;
// nothing checks that the two belong together. The confirmations offer a Cancel button, so their
// result has to be compared with IDOK before acting on it.
int ShowMessage(CDialog& owner, MessageId id, const char* text) {
    const UserMessage& m = UserMessageOf(id);
    // `text` is passed on unchanged because it is Shift-JIS already, and a second conversion would
    // garble it. The caption is converted while `text` is still needed, so a text that came from
    // platform::Sjis has to outlast one more call to it.
    return owner.MessageBox(text, platform::Sjis(m.caption), m.type);
}
